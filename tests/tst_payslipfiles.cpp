/*
 * Runs the payslip export end to end into temporary folders and inspects what it leaves behind.
 * Pictures are checked by decoded size and permissions, rendered QImages by their pixels, and PDFs
 * through the pdfinfo, pdftotext and pdffonts tools. Shown messages are captured through
 * ScriptedMessages. exportPayslipFiles takes the fixture's inputs for a form type, the slots, a
 * folder and a format. It returns false after showing one error when a file cannot be written. The
 * dialog test routes savePayslipFiles through a FolderAsker whose empty answer cancels, and one
 * test copies sample files into the docs folder on request.
 */
#include "Codec.h"
#include "PayslipFiles.h"
#include "TfmInji.h"
#include "support/FileSizeLimit.h"
#include "support/PayslipFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include "support/CommandOutput.h"
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using namespace paydesk;
using paydesk::test::run;
using paydesk::test::withoutBlanks;
using paydesk::report::PayslipFileFormat;
using paydesk::test::PayslipFixture;
using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A field of pdfinfo's listing, without the padding.
std::string infoField(const std::string& info, const std::string& field) {
    // Returns an empty string when the field is missing. Otherwise the value runs from the first
    // non-space after the colon to the line's end; on a last line without a newline, substr clamps
    // the oversized length to the text's end.
    const std::size_t at = info.find(field + ":");
    if (at == std::string::npos)
        return {};
    const std::size_t from = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

// A file that cannot be opened reads as empty, so a missing file fails the comparisons instead of
// throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the path from UTF-8 bytes so the literals name the same files the export writes.
fs::path u8path(const std::string& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
}

// Lists every entry below the folder, subfolders and their contents included, as relative UTF-8
// paths sorted by bytes.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::u8string n = fs::relative(e.path(), folder).u8string();
        names.emplace_back(n.begin(), n.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string u8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

struct ExportFixture {
    TempDir dir;
    PayslipFixture data;
    ScriptedMessages messages;
    ExportFixture() { data.settings.prnRuikei = false; } // no yearly file here
};

} // namespace

TEST(PayslipFiles, TwoSalaryPayslipsAsPictures) {
    ExportFixture f;
    // A picture of an earlier run is replaced and made private.
    std::ofstream(f.dir.path() / u8path("給与08-03[鈴木　花子].jpg")) << "old";
    // The stale picture starts readable by everyone.
    fs::permissions(f.dir.path() / u8path("給与08-03[鈴木　花子].jpg"), fs::perms(0644));
    ASSERT_TRUE(exportPayslipFiles(f.data.inputs(3), {1, 2}, f.dir.path(), PayslipFileFormat::Jpeg,
                                   f.messages));
    EXPECT_EQ(filesIn(f.dir.path()),
              (std::vector<std::string>{"給与08-03[山田　太郎].jpg", "給与08-03[鈴木　花子].jpg"}));
    for (const std::string& name : filesIn(f.dir.path())) {
        const std::string jpeg = readAll(f.dir.path() / u8path(name));
        const report::JpegSize size = report::decodeJpegSize(jpeg);
        EXPECT_EQ(size.width, 840) << name;
        EXPECT_EQ(size.height, 592) << name;
        struct stat st {};
        ASSERT_EQ(::stat((f.dir.path() / u8path(name)).c_str(), &st), 0);
        // The replaced picture ends at 0600 as well, so the old file's mode is not kept.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    // One information message covers the whole run, not one per file.
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(f.messages.shown[0].text,
              "下記の場所に明細書をJPEG画像として保存しました。\r【" + u8(f.dir.path()) + "】");
}

TEST(PayslipFiles, PictureIsWhiteWithThePayslipDrawnOnIt) {
    PayslipFixture data;
    data.settings.prnRuikei = false;
    for (int formType : {3, 5}) {
        // Types 3 and 5 use different paper, yet both give an 840 × 592 picture with white
        // corners.
        const QImage image = renderPayslipPicture(data.inputs(formType), 1);
        ASSERT_EQ(image.size(), QSize(840, 592));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << formType;
        EXPECT_EQ(image.pixelColor(839, 591), QColor(Qt::white)) << formType;
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 96;
        EXPECT_GT(dark, 2000) << formType; // frames and text, not a blank sheet
    }
}

TEST(PayslipFiles, BonusAndExtraBonusNames) {
    ExportFixture f;
    f.data.settings.tokuSyoyo = sj("決算賞与");
    struct Row {
        int period;
        const char* expected;
    } rows[] = {{13, "夏期賞与[山田　太郎].jpg"},
                {14, "冬期賞与[山田　太郎].jpg"},
                {15, "決算賞与[山田　太郎].jpg"}};
    for (const Row& r : rows) {
        f.data.currentPeriod = r.period;
        // payslipFilePlan only computes paths, so this loop writes nothing and the export below
        // leaves a single file.
        const auto plan =
            payslipFilePlan(f.data.inputs(3), {1}, f.dir.path(), PayslipFileFormat::Jpeg);
        ASSERT_EQ(plan.size(), 1u);
        EXPECT_EQ(plan[0].path, f.dir.path() / u8path(r.expected));
    }
    f.data.currentPeriod = 13;
    ASSERT_TRUE(exportPayslipFiles(f.data.inputs(3), {1}, f.dir.path(), PayslipFileFormat::Jpeg,
                                   f.messages));
    EXPECT_EQ(filesIn(f.dir.path()), (std::vector<std::string>{"夏期賞与[山田　太郎].jpg"}));
}

TEST(PayslipFiles, PdfPayslipHasOnePageTheTextAndEmbeddedFonts) {
    ExportFixture f;
    for (int formType : {3, 5}) {
        // Each form type writes into its own subfolder, because both runs produce the same file
        // name.
        const fs::path folder = f.dir.path() / std::to_string(formType);
        fs::create_directory(folder);
        ASSERT_TRUE(exportPayslipFiles(f.data.inputs(formType), {1}, folder, PayslipFileFormat::Pdf,
                                       f.messages));
        const fs::path pdf = folder / u8path("給与08-03[山田　太郎].pdf");
        ASSERT_TRUE(fs::exists(pdf));
        const std::string info = run("pdfinfo '" + pdf.string() + "'");
        EXPECT_EQ(infoField(info, "Pages"), "1") << info;
        EXPECT_EQ(infoField(info, "Title"), "令和8年3月分給与 明細書 山田　太郎") << info;
        // A4 portrait, B5 landscape for type 5 (points).
        double width = 0, height = 0;
        // pdfinfo prints width, x and height; the middle token is read into x and dropped.
        std::istringstream size(infoField(info, "Page size"));
        std::string x;
        size >> width >> x >> height;
        // 257 × 182 mm and 210 × 297 mm at 72 / 25.4 points per mm give 728.5 × 515.9 and 595.3 ×
        // 841.9.
        EXPECT_NEAR(width, formType == 5 ? 728.5 : 595.3, 1.0) << info;
        EXPECT_NEAR(height, formType == 5 ? 515.9 : 841.9, 1.0) << info;
        const std::string text =
            withoutBlanks(run("pdftotext -enc UTF-8 '" + pdf.string() + "' -"));
        // The stored name has a full-width space, so the text is searched after withoutBlanks.
        EXPECT_NE(text.find("山田太郎"), std::string::npos) << text;
        EXPECT_NE(text.find("3月分"), std::string::npos) << text;
        EXPECT_NE(text.find("288,750"), std::string::npos) << text; // net pay
        const std::string fonts = run("pdffonts '" + pdf.string() + "'");
        std::size_t lines = 0, embedded = 0;
        std::istringstream in(fonts);
        for (std::string line; std::getline(in, line);) {
            // Header, separator and empty lines are skipped; font and type names may hold spaces,
            // so the emb column is counted from the line's end.
            if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty())
                continue;
            ++lines;
            std::istringstream cols(line);
            std::vector<std::string> words{std::istream_iterator<std::string>(cols), {}};
            // name type... emb sub uni object ID: emb is the fifth from the end
            if (words.size() >= 6 && words[words.size() - 5] == "yes")
                ++embedded;
        }
        EXPECT_GT(lines, 0u) << fonts;
        // Every listed font must be embedded.
        EXPECT_EQ(embedded, lines) << fonts;
    }
    // back() is the last run's message, whose folder is the type-5 subfolder.
    EXPECT_EQ(f.messages.shown.back().text,
              "下記の場所に明細書をPDFとして保存しました。\r【" + u8(f.dir.path() / "5") + "】");
}

TEST(PayslipFiles, SameNamesGetNumberedAndSlashesStayInside) {
    ExportFixture f;
    // Slot 2 is given slot 1's name and slot 3 a name with dots and slashes.
    f.data.period.employee(2).set(EmployeeRecord::Text::Name, sj("山田　太郎"));
    f.data.period.employee(3).set(EmployeeRecord::Text::Name, sj("../営業/部"));
    // A file of an earlier run is replaced.
    std::ofstream(f.dir.path() / u8path("給与08-03[山田　太郎].pdf")) << "old";
    ASSERT_TRUE(exportPayslipFiles(f.data.inputs(3), {1, 2, 3}, f.dir.path(),
                                   PayslipFileFormat::Pdf, f.messages));
    // The order is by bytes: a dot sorts before the kanji. Within the repeated name, the space
    // before (2) sorts before the dot of .pdf.
    EXPECT_EQ(filesIn(f.dir.path()), (std::vector<std::string>{"給与08-03[..＿営業＿部].pdf",
                                                               "給与08-03[山田　太郎] (2).pdf",
                                                               "給与08-03[山田　太郎].pdf"}));
    // Slot 1's file replaced the old one of the same name instead of being numbered around it.
    EXPECT_NE(readAll(f.dir.path() / u8path("給与08-03[山田　太郎].pdf")), "old");
    // No 営業 folder appears beside the output folder, so the ../ in the name climbed nowhere.
    EXPECT_FALSE(fs::exists(f.dir.path().parent_path() / u8path("営業")));
}

TEST(PayslipFiles, AFileThatCannotBeWrittenStopsTheExport) {
    ExportFixture f;
    // Root is not stopped by permissions: a folder whose parent is a regular
    // file, a directory in the second file's place, a file size limit.
    std::ofstream(f.dir.path() / "plain") << "x";
    const fs::path underFile = f.dir.path() / "plain" / "out";
    const fs::path blocked = f.dir.path() / "blocked";
    // This directory has exactly the name of slot 2's picture.
    fs::create_directories(blocked / u8path("給与08-03[鈴木　花子].jpg"));

    struct Row {
        const char* what;
        fs::path folder;
        std::string failing; // the file the message names
        std::vector<std::string> left;
    } rows[] = {
        {"parent is a file", underFile, "給与08-03[山田　太郎].jpg", {}},
        {"directory in the way",
         blocked,
         "給与08-03[鈴木　花子].jpg",
         {"給与08-03[山田　太郎].jpg", "給与08-03[鈴木　花子].jpg"}},
    };
    for (const Row& r : rows) {
        ScriptedMessages messages;
        EXPECT_FALSE(exportPayslipFiles(f.data.inputs(3), {1, 2, 3}, r.folder,
                                        PayslipFileFormat::Jpeg, messages))
            << r.what;
        ASSERT_EQ(messages.shown.size(), 1u) << r.what;
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(messages.shown[0].text.rfind("保存できませんでした。\r", 0), 0u)
            << messages.shown[0].text;
        EXPECT_NE(messages.shown[0].text.find(r.failing), std::string::npos)
            << messages.shown[0].text;
        // A folder below a regular file is no directory, so its listing is skipped.
        if (fs::is_directory(r.folder)) {
            EXPECT_EQ(filesIn(r.folder), r.left) << r.what;
        }
    }
    {
        const fs::path limited = f.dir.path() / "limited";
        fs::create_directory(limited);
        ScriptedMessages messages;
        bool ok = true;
        {
            // The limit is held only inside this block, so the checks below run without it.
            paydesk::test::FileSizeLimit limit(100);
            ok = exportPayslipFiles(f.data.inputs(3), {1, 2}, limited, PayslipFileFormat::Pdf,
                                    messages);
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
        // The message names slot 1's PDF, the first file of the run.
        EXPECT_NE(messages.shown[0].text.find("給与08-03[山田　太郎].pdf"), std::string::npos)
            << messages.shown[0].text;
    }
}

TEST(PayslipFiles, PrintDialogButtonsOfThePayslipJob) {
    TempDir dir;
    SettingsStore store{dir.path()};
    PayslipFixture data;
    data.settings.prnRuikei = false;
    int period = 3;
    fs::path yearFile = dir.path() / "令和8年給与･賞与.dat";
    ScriptedMessages messages;
    // Besides the period data, store, period and year file, PrintSource takes two callables. They
    // fix the date and the chosen slots, 1 and 3, so the dialog exports cover just those two
    // employees.
    TfmInji dialog{PrintSource{data.period, data.header, data.settings, data.layout, store, period,
                               yearFile,
                               [] {
                                   return Date{2026, 3, 20};
                               },
                               [] {
                                   return std::vector<int>{1, 3};
                               }},
                   messages};
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    std::vector<std::string> captions;
    std::optional<fs::path> answer = out;
    // The asker records each caption shown and returns answer, which the test changes between
    // clicks; an empty optional stands for a cancelled folder window.
    const FolderAsker ask = [&](const std::string& caption) {
        captions.push_back(caption);
        return answer;
    };
    // The image button's action is set for the payslip report kind and the PDF button's
    // separately, both through savePayslipFiles.
    dialog.setExportAction(report::ReportKind::Payslips,
                           [&](TfmInji& d) { savePayslipFiles(d, PayslipFileFormat::Jpeg, ask); });
    dialog.setPdfExportAction(
        [&](TfmInji& d) { savePayslipFiles(d, PayslipFileFormat::Pdf, ask); });

    // With tag 499 the PDF button stays hidden; with tag 299 it is shown and both buttons carry
    // the payslip captions.
    dialog.setTag(499);
    dialog.show();
    EXPECT_FALSE(dialog.btPdfFile->isVisible());
    dialog.hide();

    dialog.setWindowTitle(QStringLiteral("給与明細書"));
    dialog.setTag(299);
    dialog.show();
    EXPECT_TRUE(dialog.btPdfFile->isVisible());
    EXPECT_EQ(dialog.btCsvFile->text(), QStringLiteral("画像に保存"));
    EXPECT_EQ(dialog.btPdfFile->text(), QStringLiteral("PDFに保存"));

    // Not confirming the folder window writes nothing and keeps the dialog.
    answer.reset();
    dialog.btPdfFile->click();
    EXPECT_TRUE(filesIn(out).empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(messages.shown.empty());

    answer = out;
    dialog.btPdfFile->click();
    EXPECT_EQ(filesIn(out),
              (std::vector<std::string>{"給与08-03[佐藤　次郎].pdf", "給与08-03[山田　太郎].pdf"}));
    // A confirmed export accepts and closes the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    // The printer is still portrait before the picture export.
    EXPECT_EQ(dialog.printer().pageLayout().orientation(), QPageLayout::Portrait);
    dialog.btCsvFile->click();
    // Two pictures join the two PDFs.
    EXPECT_EQ(filesIn(out).size(), 4u);
    // The picture took its geometry from A5 landscape paper, which stays set.
    EXPECT_EQ(dialog.printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(dialog.printer().pageLayout().pageSize().id(), QPageSize::A5);
    // The cancelled attempt still asked for a folder, so the PDF caption appears twice.
    EXPECT_EQ(captions, (std::vector<std::string>{"明細書をPDFとして保存する場所を指定",
                                                  "明細書をPDFとして保存する場所を指定",
                                                  "明細書を画像として保存する場所を指定"}));
    // The cancelled attempt showed no message, so two remain: the PDF one, then this one.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text,
              "下記の場所に明細書をJPEG画像として保存しました。\r【" + u8(out) + "】");
}

// The sample payslips shown in the README: a picture on B5 paper's scale
// (form type 1) and a PDF on A4 (form type 2). PAYDESK_REGENERATE_DOCS=1
// copies them into docs/.
TEST(PayslipFiles, SampleFilesOfTheReadme) {
    ExportFixture f;
    const fs::path jpegDir = f.dir.path() / "jpeg", pdfDir = f.dir.path() / "pdf";
    fs::create_directory(jpegDir);
    fs::create_directory(pdfDir);
    // Form type 1 is used for the picture and form type 2 for the PDF.
    ASSERT_TRUE(
        exportPayslipFiles(f.data.inputs(1), {1}, jpegDir, PayslipFileFormat::Jpeg, f.messages));
    ASSERT_TRUE(
        exportPayslipFiles(f.data.inputs(2), {1}, pdfDir, PayslipFileFormat::Pdf, f.messages));
    const fs::path jpeg = jpegDir / u8path("給与08-03[山田　太郎].jpg");
    const fs::path pdf = pdfDir / u8path("給与08-03[山田　太郎].pdf");
    EXPECT_EQ(report::decodeJpegSize(readAll(jpeg)).width, 840);
    EXPECT_EQ(infoField(run("pdfinfo '" + pdf.string() + "'"), "Pages"), "1");
    // Only a value starting with 1 triggers the copy. The docs folder comes from the
    // PAYDESK_DOCS_DIR macro, and files already there are overwritten.
    if (const char* regenerate = std::getenv("PAYDESK_REGENERATE_DOCS");
        regenerate && *regenerate == '1') {
        const fs::path docs = PAYDESK_DOCS_DIR;
        fs::copy_file(jpeg, docs / "payslip-sample.jpg", fs::copy_options::overwrite_existing);
        fs::copy_file(pdf, docs / "payslip-sample.pdf", fs::copy_options::overwrite_existing);
        // With -singlefile, pdftoppm writes the first page at 60 dpi to this stem with .png
        // appended.
        const std::string png = (docs / "payslip-sample-pdf").string();
        EXPECT_EQ(
            std::system(
                ("pdftoppm -png -r 60 -singlefile '" + pdf.string() + "' '" + png + "'").c_str()),
            0);
    }
}
