#include "AppContext.h"
#include "AppForms.h"
#include "Codec.h"
#include "FileIo.h"
#include "PeriodText.h"
#include "QtText.h"
#include "TfmMain.h"
#include "TfmInji.h"
#include "TfmMembList.h"
#include "TfmPreView.h"
#include "TfmSelData.h"
#include "YearlyDataFile.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;

namespace {

void writeSized(const std::filesystem::path& path, std::size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, '\0');
}

// A settings folder, the three table files and a fixed "today" in a
// temporary folder; the forms are created on demand, as the program does.
class MainWindow : public ::testing::Test {
protected:
    MainWindow() : ctx(SettingsStore(dir.path() / "Tesmar" / "Paydesk3")) {
        std::filesystem::create_directories(ctx.settings.folder());
        std::filesystem::create_directories(dir / "tables");
        for (const auto* t : {&kSalaryTaxTable, &kBonusTaxTable, &kHealthGradeTable})
            writeSized(dir / "tables" / t->name, t->size);
        ctx.tableDirs = {dir / "tables"};
        ctx.today = [] { return Date{2026, 12, 12}; };
        writeSettings("");
    }

    // Settings as after a first run (daily hours set), plus the given text.
    void writeSettings(const std::string& text) {
        std::ofstream(ctx.settings.file(), std::ios::binary) << "[Option]\r\nDefJikanD=8.00\r\n" << text;
    }

    AppForms& create() {
        forms = std::make_unique<AppForms>(ctx, messages);
        return *forms;
    }

    // A saved month with a company, for a new period to carry over from.
    void saveMonth(int month) {
        FileHeader header = readHeader(ctx.currentYearFile);
        PeriodBlock block;
        block.basicInfo().setCompanyName(toCp932("株式会社テスト"));
        savePeriod(ctx.currentYearFile, header, month, block);
    }

    // Chooses a period in the period selection as the operator does.
    void chooseNext(int period) {
        onNextModal([period](QDialog* d) {
            auto* sel = static_cast<TfmSelData*>(d);
            sel->ListBox()->setCurrentRow(period - 1);
            sel->edNissu()->setText(QStringLiteral("21"));
            sel->edJikan()->setText(QStringLiteral("168:00"));
            sel->bbOkClick();
        });
    }

    // Shows the main window and runs its first activation, choosing the
    // period (saved at once, so that nothing is pending) or, with 0,
    // cancelling the selection.
    void start(int period) {
        if (!forms)
            create();
        if (period > 0) {
            saveMonth(period == 1 ? 12 : std::min(period - 1, 12));
            chooseNext(period);
        } else {
            messages.answer(MessageAnswer::Yes);
            rejectNextModal();
        }
        forms->fmMain->show();
        forms->fmMain->FormActivate();
        if (period > 0)
            forms->fmMain->sbFileSaveClick(nullptr);
    }

    std::string caption() const { return forms->fmMain->windowTitle().toStdString(); }

    TempDir dir;
    ScopedDataHome home{dir.path()};
    AppContext ctx;
    ScriptedMessages messages;
    std::unique_ptr<AppForms> forms;
};

const char* const kStopSelection = "処理をする給与対象月/賞与時期の選択を中止し、プログラムを終了して宜しいですか？";

} // namespace

TEST_F(MainWindow, CreationPreparesTheDataFolderAndThisYearsFile) {
    AppForms& f = create();
    EXPECT_FALSE(f.fmMain->terminated());
    EXPECT_EQ(ctx.tables.loadedCount, 3);
    EXPECT_TRUE(ctx.startupGuard);
    EXPECT_EQ(ctx.dataFolder, ctx.settings.folder() / "Data" / "");
    EXPECT_EQ(ctx.currentYearFile, ctx.dataFolder / "令和8年給与･賞与.dat");
    EXPECT_EQ(std::filesystem::file_size(ctx.currentYearFile), kYearlyFileSize);
    EXPECT_EQ(caption(), "Ordelia Paydesk3");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindow, AnExistingYearlyFileIsLeftAlone) {
    std::filesystem::create_directories(ctx.settings.dataFolder());
    writeFileAtomically(ctx.settings.dataFolder() / "令和8年給与･賞与.dat", "kept");
    create();
    EXPECT_EQ(*readWholeFile(ctx.currentYearFile), "kept");
}

TEST_F(MainWindow, ADataFolderThatCannotBeCreatedEndsTheProgram) {
    std::ofstream(ctx.settings.folder() / "Data") << "a file where the folder should be";
    AppForms& f = create();
    EXPECT_TRUE(f.fmMain->terminated());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"データ用フォルダーが作成できません。"});
}

TEST_F(MainWindow, AMissingTableStopsAtTheFirstActivation) {
    std::filesystem::remove(dir / "tables" / kBonusTaxTable.name);
    writeSettings("[Window]\r\nState=wsNormal\r\nPos_X=5\r\n");
    create();
    EXPECT_EQ(ctx.tables.loadedCount, 2);
    forms->fmMain->show();
    forms->fmMain->FormActivate();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"必要な表データファイルが足りません。"});
    EXPECT_FALSE(forms->fmMain->isVisible());
    EXPECT_EQ(ctx.settings.readWindow().posX, 5) << "the stored placement must survive";
}

TEST_F(MainWindow, FirstActivationRestoresThePlacementAndOpensTheChosenPeriod) {
    writeSettings("CorpName=" + toCp932("株式会社テスト") +
                  "\r\n[Window]\r\nState=wsNormal\r\nPos_X=10\r\nPos_Y=20\r\n"
                  "Width=820\r\nHeight=600\r\n");
    start(3);
    EXPECT_FALSE(forms->fmMain->isMaximized());
    EXPECT_EQ(forms->fmMain->pos(), QPoint(10, 20));
    EXPECT_EQ(forms->fmMain->size(), QSize(820, 600));
    EXPECT_EQ(fromCp932(ctx.record.corpName), "株式会社テスト");
    EXPECT_EQ(ctx.shortVersion, "3.01");
    EXPECT_EQ(caption(), "Ordelia Paydesk3　　【令和8年3月分給与】");
    EXPECT_FALSE(ctx.startupGuard);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindow, AMissingWindowSectionGivesAMaximisedWindow) {
    start(12);
    EXPECT_TRUE(forms->fmMain->windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindow, APeriodPaidInAYearWithoutItsTaxTablesSaysSoOnceAsItOpens) {
    const std::string notice = "令和9年分の税額表がありません。\r令和8年分の税額表で計算します。";
    ctx.today = [] { return Date{2027, 2, 10}; };
    start(2);
    EXPECT_EQ(std::ranges::count(messages.texts(), notice), 1);
    forms->fmMain->sbFileSaveClick(nullptr);
    EXPECT_EQ(std::ranges::count(messages.texts(), notice), 1);
}

TEST_F(MainWindow, APeriodPaidInTheTablesYearOpensWithoutTheNotice) {
    start(2);
    for (const std::string& text : messages.texts())
        EXPECT_EQ(text.find("税額表がありません"), std::string::npos) << text;
}

TEST_F(MainWindow, CancellingTheFirstPeriodSelectionEndsWithoutTheSaveQuestion) {
    start(0);
    EXPECT_FALSE(forms->fmMain->isVisible());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kStopSelection});
}

TEST_F(MainWindow, AStoredPasswordIsAskedForBeforeThePeriodSelection) {
    writeSettings("ListFile=\"1\"\r\n");
    create();
    rejectNextModal(); // the password entry
    forms->fmMain->show();
    forms->fmMain->FormActivate();
    EXPECT_FALSE(forms->fmMain->isVisible());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ctx.currentPeriod, 0) << "the period selection must not have been shown";
}

TEST_F(MainWindow, ClosingAsksAndStoresTheWindowState) {
    writeSettings("[Window]\r\nState=wsNormal\r\nPos_X=10\r\nPos_Y=20\r\nWidth=820\r\nHeight=600\r\n");
    start(4);
    forms->fmMain->move(30, 40);

    messages.answer(MessageAnswer::No);
    EXPECT_FALSE(forms->fmMain->close());
    EXPECT_TRUE(forms->fmMain->isVisible());
    EXPECT_EQ(ctx.settings.readWindow().posX, 10) << "nothing is written while the window stays";

    messages.answer(MessageAnswer::Yes);
    EXPECT_TRUE(forms->fmMain->close());
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"プログラムを終了しますか？", "プログラムを終了しますか？"}));
    WindowPlacement w = ctx.settings.readWindow();
    EXPECT_EQ(w.state, "wsNormal");
    EXPECT_EQ(w.posX, 30);
    EXPECT_EQ(w.posY, 40);
    EXPECT_EQ(w.width, 820);
    EXPECT_EQ(w.height, 600);
    EXPECT_EQ(w.membListWidth, WindowPlacement::kMembListDesignedWidth);
    EXPECT_EQ(w.membListHeight, WindowPlacement::kMembListDesignedHeight);
}

TEST_F(MainWindow, TheStoredPlacementComesBackExactlyStartAfterStart) {
    for (const QPoint at : {QPoint(0, 0), QPoint(10, 20), QPoint(333, 111)}) {
        writeSettings("[Window]\r\nState=wsNormal\r\nPos_X=" + std::to_string(at.x()) + "\r\nPos_Y=" +
                      std::to_string(at.y()) + "\r\nWidth=820\r\nHeight=600\r\n");
        for (int run = 1; run <= 2; ++run) {
            forms.reset();
            start(4);
            QTest::qWait(300); // the window manager's settling and the correction after it
            EXPECT_EQ(forms->fmMain->pos(), at) << "run " << run;
            messages.answer(MessageAnswer::Yes);
            ASSERT_TRUE(forms->fmMain->close());
            const WindowPlacement w = ctx.settings.readWindow();
            EXPECT_EQ(QPoint(w.posX, w.posY), at) << "run " << run;
            EXPECT_EQ(QSize(w.width, w.height), QSize(820, 600)) << "run " << run;
        }
    }
}

TEST_F(MainWindow, AMaximisedWindowIsStoredAsMaximised) {
    start(4);
    messages.answer(MessageAnswer::Yes);
    EXPECT_TRUE(forms->fmMain->close());
    EXPECT_EQ(ctx.settings.readWindow().state, "wsMaximized");
}

TEST_F(MainWindow, ARestoreSkipsTheQuestionAndTheWindowState) {
    start(4);
    ctx.skipSave = true;
    EXPECT_TRUE(forms->fmMain->close());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(ctx.settings.open().value("Window", "State").has_value());
}

TEST_F(MainWindow, ReturningToThePeriodSelectionKeepsTheWindowOnTheNewPeriod) {
    start(4);
    forms->fmSelData->setReturnRequested(true);
    chooseNext(13);
    EXPECT_FALSE(forms->fmMain->close());
    EXPECT_TRUE(forms->fmMain->isVisible());
    EXPECT_EQ(caption(), "Ordelia Paydesk3　　【令和8年・夏期賞与】");

    // Returning and then cancelling ends the program after the save
    // question, without asking whether to end.
    forms->fmSelData->setReturnRequested(true);
    messages.answer(MessageAnswer::No);
    rejectNextModal();
    EXPECT_TRUE(forms->fmMain->close());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"データが変更されています。保存しますか？"});
}

TEST_F(MainWindow, ASecondStartBringsTheWindowBack) {
    start(4);
    forms->fmMain->showMinimized();
    forms->fmMain->restoreAndRaise();
    EXPECT_FALSE(forms->fmMain->isMinimized());
    EXPECT_TRUE(forms->fmMain->isVisible());
}

TEST(PeriodText, CaptionNamesTheEraYearAndThePeriod) {
    struct Case {
        int period;
        const char* text;
    };
    const EraYear era{"令和", 8};
    for (Case c : {Case{1, "令和8年1月分給与"}, {12, "令和8年12月分給与"}, {13, "令和8年・夏期賞与"},
                   {14, "令和8年・冬季賞与"}, {15, "令和8年・決算賞与"}}) {
        EXPECT_EQ(periodText(era, c.period, "決算賞与"), c.text);
    }
    EXPECT_EQ(mainCaption({"平成", 31}, 4, ""), "Ordelia Paydesk3　　【平成31年4月分給与】");
    EXPECT_THROW(periodText(era, 16, ""), std::out_of_range);
}

TEST(PeriodText, ListEntriesUseFullWidthSingleDigits) {
    EXPECT_EQ(periodListEntry(1, ""), "１月分給与");
    EXPECT_EQ(periodListEntry(9, ""), "９月分給与");
    EXPECT_EQ(periodListEntry(10, ""), "10月分給与");
    EXPECT_EQ(periodListEntry(13, ""), "夏期賞与");
    EXPECT_EQ(periodListEntry(14, ""), "冬期賞与");
    EXPECT_EQ(periodListEntry(15, "決算賞与"), "決算賞与");
}

TEST(PeriodText, ShortVersionTakesTheFirstThirdAndFifthCharacters) {
    EXPECT_EQ(shortVersionText("3.0.1.0"), "3.01");
    EXPECT_EQ(shortVersionText("3.1.2.7"), "3.12");
    EXPECT_EQ(shortVersionText("3"), "3.");
}

TEST_F(MainWindow, ThePayslipButtonChoosesRecalculatesThenOpensThePrintDialog) {
    start(3);
    EmployeeRecord e = ctx.period.employee(1);
    e.set(EmployeeRecord::Text::RecordId, "260105_090000");
    e.set(EmployeeRecord::Text::Name, toCp932("山田　太郎"));
    e.set(EmployeeRecord::Byte::Status, 1);
    e.set(EmployeeRecord::Byte::PayForm, 1);
    e.set(EmployeeRecord::Int::BasicPay, 250000);
    // The grid takes the new employee when the employee list closes.
    rejectNextModal();
    forms->fmMain->imSyainEditClick();
    ctx.period.payment(1).set(Payment::BasicPay, 0);

    int membListMode = -1;
    std::int32_t basicPayAtDialog = -1;
    QString caption;
    int tag = 0, sheets = 0;
    onModal(QStringLiteral("TfmMembList"), [&](QDialog* d) {
        auto* list = static_cast<TfmMembList*>(d);
        membListMode = list->mode();
        // Nothing is recalculated while the employees are being chosen.
        EXPECT_EQ(ctx.period.payment(1).get(Payment::BasicPay), 0);
        list->ListBox()->selectAll();
        onModal(QStringLiteral("TfmInji"), [&](QDialog* dialog) {
            auto* inji = static_cast<TfmInji*>(dialog);
            basicPayAtDialog = ctx.period.payment(1).get(Payment::BasicPay);
            caption = inji->windowTitle();
            tag = inji->tag();
            sheets = inji->sheets();
            inji->reject();
        });
        list->bbOkClick();
    });
    auto* button = forms->fmMain->findChild<QPushButton*>(QStringLiteral("sbMeisaihyo"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(membListMode, 1);
    EXPECT_EQ(basicPayAtDialog, 250000);
    EXPECT_EQ(caption, QStringLiteral("給与明細書の印刷"));
    EXPECT_EQ(tag, 299);
    EXPECT_EQ(sheets, 1);
}

TEST_F(MainWindow, TheListButtonsRecalculateThenOpenThePrintDialog) {
    struct Case {
        const char* button;
        const char* caption;
        int tag;
    };
    const Case cases[] = {
        {"sbKyuyoIchiran", "月別給与/賞与一覧の印刷", 503},
        {"sbFuriList", "給与/賞与振込一覧の印刷", 600},
        {"sbKinsyuList", "給与/賞与支払金種表の印刷", 700},
    };
    start(3);
    EmployeeRecord e = ctx.period.employee(1);
    e.set(EmployeeRecord::Text::RecordId, "260105_090000");
    e.set(EmployeeRecord::Text::Name, toCp932("山田　太郎"));
    e.set(EmployeeRecord::Byte::Status, 1);
    e.set(EmployeeRecord::Byte::PayForm, 1);
    e.set(EmployeeRecord::Int::BasicPay, 250000);
    rejectNextModal();
    forms->fmMain->imSyainEditClick();
    for (const Case& c : cases) {
        ctx.period.payment(1).set(Payment::BasicPay, 0);
        std::int32_t basicPayAtDialog = -1;
        QString caption;
        int tag = 0;
        onModal(QStringLiteral("TfmInji"), [&](QDialog* dialog) {
            auto* inji = static_cast<TfmInji*>(dialog);
            basicPayAtDialog = ctx.period.payment(1).get(Payment::BasicPay);
            caption = inji->windowTitle();
            tag = inji->tag();
            EXPECT_TRUE(inji->btPrint->isEnabled()) << c.button;
            inji->reject();
        });
        auto* button = forms->fmMain->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(basicPayAtDialog, 250000) << c.button;
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(tag, c.tag);
    }
}

TEST_F(MainWindow, TheLedgerButtonWarnsOfUnsavedChangesThenChoosesEmployees) {
    start(3);
    EmployeeRecord e = ctx.period.employee(1);
    e.set(EmployeeRecord::Text::RecordId, "260105_090000");
    e.set(EmployeeRecord::Text::Name, toCp932("山田　太郎"));
    e.set(EmployeeRecord::Byte::Status, 1);
    e.set(EmployeeRecord::Byte::PayForm, 1);
    rejectNextModal();
    forms->fmMain->imSyainEditClick();
    auto* button = forms->fmMain->findChild<QPushButton*>(QStringLiteral("sbKyuyoDaicho"));
    ASSERT_NE(button, nullptr);

    // Unsaved: Cancel ends the action before the employee list (which,
    // shown, would wait for an operator and the test would not end).
    messages.shown.clear();
    messages.answer(MessageAnswer::Cancel);
    button->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "変更内容を保存しないと社員別給与台帳に反映されません。");
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_FALSE(forms->fmMembList->isVisible());

    // OK goes on: the list in mode 2, then the dialog with Tag 499.
    messages.answer(MessageAnswer::Ok);
    int mode = -1, tag = 0;
    onModal(QStringLiteral("TfmMembList"), [&](QDialog* d) {
        auto* list = static_cast<TfmMembList*>(d);
        mode = list->mode();
        list->ListBox()->selectAll();
        onModal(QStringLiteral("TfmInji"), [&](QDialog* dialog) {
            tag = static_cast<TfmInji*>(dialog)->tag();
            EXPECT_EQ(static_cast<TfmInji*>(dialog)->sheets(), 1);
            dialog->reject();
        });
        list->bbOkClick();
    });
    button->click();
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(tag, 499);
}

namespace {

int pdfPageCount(const std::string& path) {
    std::string info;
    if (FILE* pipe = ::popen(("pdfinfo '" + path + "'").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            info.append(buf, n);
        ::pclose(pipe);
    }
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

} // namespace

// Each report as the operator reaches it: the toolbar's print menu (the
// ledger through the employee list) and the employee list's 名簿印刷; the
// dialog previews the job, then prints it into a PDF file. PAYDESK_DOC_DIR
// keeps the files.
TEST_F(MainWindow, EveryListReportPreviewsAndPrintsFromWhereTheOperatorOpensIt) {
    start(3);
    for (int slot = 1; slot <= 2; ++slot) {
        EmployeeRecord e = ctx.period.employee(slot);
        e.set(EmployeeRecord::Text::RecordId, "26010" + std::to_string(slot) + "_090000");
        e.set(EmployeeRecord::Text::Name, toCp932(slot == 1 ? "山田　太郎" : "鈴木　花子"));
        e.set(EmployeeRecord::Byte::Status, 1);
        e.set(EmployeeRecord::Byte::PayForm, 1);
        e.set(EmployeeRecord::Byte::PaymentMethod, static_cast<std::uint8_t>(slot - 1));
        e.set(EmployeeRecord::Int::BasicPay, 200000 + 50000 * slot);
    }
    rejectNextModal();
    forms->fmMain->imSyainEditClick();
    forms->fmMain->sbFileSaveClick(nullptr); // the ledger reads the stored months

    const char* docDir = std::getenv("PAYDESK_DOC_DIR");
    const std::filesystem::path out = docDir ? std::filesystem::path(docDir) : dir.path();
    struct Seen {
        int tag = 0;
        bool morePages = false; // the preview's next-page button
        int inked = 0;
        std::string pdf;
    };
    // Inside the print dialog: preview, then print to the PDF file.
    auto previewAndPrint = [&](Seen& seen, const std::string& name) {
        onModal(QStringLiteral("TfmInji"), [&, name](QDialog* d) {
            auto* inji = static_cast<TfmInji*>(d);
            seen.tag = inji->tag();
            seen.pdf = (out / (name + ".pdf")).string();
            onModal(QStringLiteral("TfmPreView"), [&, name](QDialog* p) {
                auto* preview = static_cast<TfmPreView*>(p);
                seen.morePages = preview->sbNextPage->isEnabled();
                QImage image(preview->pbImage->size(), QImage::Format_RGB32);
                QPainter painter(&image);
                preview->paintPage(painter);
                painter.end();
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        seen.inked += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
                if (docDir)
                    image.save(QString::fromStdString((out / (name + "-preview.png")).string()));
                p->reject();
            });
            inji->btPreView->click();
            inji->printToFile(QString::fromStdString(seen.pdf));
            inji->btPrintClick();
        });
    };

    struct Case {
        const char* name;
        const char* button; // null: the employee list's 名簿印刷
        int tag;
    };
    const Case cases[] = {
        {"roster", nullptr, 100},
        {"ledger", "sbKyuyoDaicho", 499},
        {"monthly-list", "sbKyuyoIchiran", 503},
        {"transfer-list", "sbFuriList", 600},
        {"denominations", "sbKinsyuList", 700},
    };
    for (const Case& c : cases) {
        Seen seen;
        if (!c.button) {
            onModal(QStringLiteral("TfmMembList"), [&](QDialog* d) {
                previewAndPrint(seen, c.name);
                static_cast<TfmMembList*>(d)
                    ->findChild<QPushButton*>(QStringLiteral("sbPrint"))
                    ->click();
                d->reject();
            });
            forms->fmMain->imSyainEditClick();
        } else {
            if (c.tag == 499)
                onModal(QStringLiteral("TfmMembList"), [&](QDialog* d) {
                    auto* list = static_cast<TfmMembList*>(d);
                    list->ListBox()->selectAll();
                    previewAndPrint(seen, c.name);
                    list->bbOkClick();
                });
            else
                previewAndPrint(seen, c.name);
            forms->fmMain->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        }
        EXPECT_EQ(seen.tag, c.tag) << c.name;
        EXPECT_EQ(seen.morePages, c.tag == 499) << c.name;
        EXPECT_GT(seen.inked, 500) << c.name;
        EXPECT_EQ(pdfPageCount(seen.pdf), c.tag == 499 ? 2 : 1) << c.name;
    }
}
