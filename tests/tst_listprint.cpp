#include "Codec.h"
#include "CsvExport.h"
#include "TfmInji.h"
#include "TfmPreView.h"
#include "YearlyDataFile.h"
#include "support/ModalDriver.h"
#include "support/PayslipFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include "support/CommandOutput.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace paydesk;
using paydesk::test::run;
using paydesk::test::withoutBlanks;
using paydesk::test::onModal;
using paydesk::test::PayslipFixture;
using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;

namespace {

int pdfPages(const std::string& path) {
    const std::string info = run("pdfinfo '" + path + "'");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The print dialog over the three-employee March of the payslip tests, with
// that March stored in the yearly file for the ledger.
struct ListPrint {
    TempDir dir;
    SettingsStore store{dir.path()};
    PayslipFixture data;
    int period = 3;
    std::filesystem::path yearFile = dir.path() / "令和8年給与･賞与.dat";
    std::vector<int> selection{1, 3};
    ScriptedMessages messages;
    TfmInji dialog{PrintSource{data.period, data.header, data.settings, data.layout, store, period,
                               yearFile,
                               [] {
                                   return Date{2026, 3, 20};
                               },
                               [this] { return selection; }},
                   messages};

    ListPrint() {
        createYearlyFile(yearFile);
        FileHeader h;
        savePeriod(yearFile, h, 3, data.period);
    }

    // PAYDESK_DOC_DIR keeps the PDFs and preview pictures for the README.
    std::filesystem::path outDir() const {
        const char* doc = std::getenv("PAYDESK_DOC_DIR");
        return doc ? std::filesystem::path(doc) : dir.path();
    }

    // Opens the preview of the kind from the dialog; its first page as shown.
    QImage previewFirstPage(int tag) {
        TfmPreView preview;
        preview.resize(1000, 700);
        dialog.setPreviewAction([&preview](TfmInji& job) { return preview.preview(job); });
        dialog.setTag(tag);
        dialog.show();
        QImage image;
        onModal(QStringLiteral("TfmPreView"), [&](QDialog*) {
            image = QImage(preview.pbImage->size(), QImage::Format_RGB32);
            QPainter painter(&image);
            preview.paintPage(painter);
            painter.end();
            preview.reject();
        });
        dialog.btPreView->click();
        dialog.hide();
        return image;
    }

    // Prints the kind into a PDF; its page count and text.
    std::pair<int, std::string> print(int tag) {
        dialog.setTag(tag);
        dialog.show();
        const std::string pdf =
            (outDir() / ("list-" + std::to_string(tag / 100) + ".pdf")).string();
        dialog.printToFile(QString::fromStdString(pdf));
        EXPECT_TRUE(dialog.printWholeJob());
        dialog.hide();
        return {pdfPages(pdf), withoutBlanks(run("pdftotext -enc UTF-8 '" + pdf + "' -"))};
    }
};

TEST(ListPrint, EveryListKindPrintsItsSheetsToPdf) {
    struct Case {
        int tag;
        int pages;
        const char* title;
        const char* content;
    };
    const Case cases[] = {
        {100, 1, "社員名簿一覧表", "鈴木花子"},      {499, 2, "社員別給与台帳", "氏名:佐藤次郎"},
        {503, 1, "3月分給与一覧", "合計"},           {600, 1, "給与/賞与振込一覧", "山田太郎"},
        {700, 1, "給与/賞与支払金種表", "鈴木花子"},
    };
    ListPrint f;
    for (const Case& c : cases) {
        const auto [pages, text] = f.print(c.tag);
        EXPECT_EQ(pages, c.pages) << c.tag;
        EXPECT_NE(text.find(c.title), std::string::npos) << c.tag << "\n" << text;
        EXPECT_NE(text.find(c.content), std::string::npos) << c.tag;
    }
}

// Pixels that are neither white nor the preview's grey background.
int inkedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                ++n;
        }
    return n;
}

TEST(ListPrint, EveryListKindPreviews) {
    ListPrint f;
    for (int tag : {100, 499, 503, 600, 700}) {
        const QImage page = f.previewFirstPage(tag);
        ASSERT_FALSE(page.isNull()) << tag;
        EXPECT_GT(inkedPixels(page), 500) << tag << ": the page shows text and lines";
        if (std::getenv("PAYDESK_DOC_DIR"))
            page.save(QString::fromStdString(
                (f.outDir() / ("list-" + std::to_string(tag / 100) + "-preview.png")).string()));
    }
}

TEST(ListPrint, MonthlyListCsvButtonWritesTheChosenFile) {
    ListPrint f;
    std::vector<CsvSaveRequest> asked;
    const auto target = f.dir.path() / "out.csv";
    f.dialog.setCsvFileChooser(
        [&](QWidget*, const CsvSaveRequest& r) -> std::optional<std::filesystem::path> {
            asked.push_back(r);
            return target;
        });
    f.dialog.setTag(503);
    f.dialog.show();
    f.dialog.rbBusyo->setChecked(true);
    ASSERT_TRUE(f.dialog.btCsvFile->isEnabled());
    EXPECT_EQ(f.dialog.btCsvFile->text(), QStringLiteral("CSV書き出し"));
    f.dialog.btCsvFile->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("CSVファイルの出力先を指定"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("CSVﾌｧｲﾙ (*.csv)"));
    EXPECT_EQ(asked[0].defaultSuffix, QStringLiteral("csv"));
    EXPECT_EQ(asked[0].defaultPath, f.store.folder() / "月別給与･賞与一覧.csv");
    EXPECT_EQ(readAll(target), report::monthlyListCsv(f.data.period, f.data.settings,
                                                      report::ListMode::ByDepartment));

    // A cancelled dialog writes nothing.
    f.dialog.setCsvFileChooser(
        [](QWidget*, const CsvSaveRequest&) { return std::optional<std::filesystem::path>(); });
    std::filesystem::remove(target);
    f.dialog.btCsvFile->click();
    EXPECT_FALSE(std::filesystem::exists(target));
    f.dialog.hide();
}

TEST(ListPrint, LedgerCsvButtonWritesOneFilePerChosenEmployee) {
    ListPrint f;
    std::filesystem::path asked;
    f.dialog.setCsvFileChooser(
        [&](QWidget*, const CsvSaveRequest& r) -> std::optional<std::filesystem::path> {
            asked = r.defaultPath;
            return f.dir.path() / "給与台帳.csv";
        });
    f.dialog.setTag(499);
    f.dialog.show();
    f.dialog.btCsvFile->click();
    EXPECT_EQ(asked, f.store.folder() / "給与台帳.csv");
    EXPECT_TRUE(std::filesystem::exists(f.dir.path() / "  1山田　太郎_給与台帳.csv"));
    EXPECT_TRUE(std::filesystem::exists(f.dir.path() / "  3佐藤　次郎_給与台帳.csv"));
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "  2鈴木　花子_給与台帳.csv"));
    EXPECT_TRUE(f.messages.shown.empty());
    f.dialog.hide();
}

} // namespace
