// A month as the operator works it: choose the period, get the roster
// carried over, type into the grid, save, and be asked before losing work.
#include "AppContext.h"
#include "AppForms.h"
#include "Codec.h"
#include "FileIo.h"
#include "PayrollGrid.h"
#include "QtText.h"
#include "TfmMain.h"
#include "TfmSelData.h"
#include "ToolTray.h"
#include <QPushButton>
#include "support/ApplicationErrors.h"
#include "support/FileSizeLimit.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;
using Emp = EmployeeRecord;

namespace {

class Month : public ::testing::Test {
protected:
    Month() : ctx(SettingsStore(dir.path() / "Tesmar" / "Paydesk3")) {
        std::filesystem::create_directories(ctx.settings.folder());
        ctx.tableDirs = {executableDir()};
        ctx.today = [] { return Date{2026, 3, 25}; };
    }

    void writeSettings(const std::string& text) {
        std::ofstream(ctx.settings.file(), std::ios::binary) << text;
    }

    void choose(int period, const char* days, const char* hours) {
        onModal(QStringLiteral("TfmSelData"), [=](QDialog* d) {
            auto* sel = static_cast<TfmSelData*>(d);
            sel->ListBox()->setCurrentRow(period - 1);
            sel->edNissu()->setText(QString::fromUtf8(days));
            sel->edJikan()->setText(QString::fromUtf8(hours));
            sel->bbOkClick();
        });
    }

    void start() {
        forms = std::make_unique<AppForms>(ctx, messages);
        forms->fmMain->show();
        forms->fmMain->FormActivate();
    }

    // February of 令和8 with a monthly and a daily employee.
    void saveFebruary() {
        std::filesystem::create_directories(ctx.settings.dataFolder());
        const auto file = ctx.settings.dataFolder() / "令和8年給与･賞与.dat";
        createYearlyFile(file);
        PeriodBlock b;
        b.basicInfo().setCompanyName(toCp932("テスト商事"));
        b.basicInfo().set(BasicInfo::Real::EmploymentRate, 0.5);
        EmployeeRecord m = b.employee(1);
        m.set(Emp::Text::RecordId, "260101_090000");
        m.set(Emp::Text::Name, toCp932("山田太郎"));
        m.set(Emp::Text::Remarks, toCp932("２月の連絡事項"));
        m.set(Emp::Byte::PayForm, 1);
        m.set(Emp::Byte::Status, 1);
        m.set(Emp::Int::BasicPay, 300000);
        EmployeeRecord d = b.employee(2);
        d.set(Emp::Text::RecordId, "260101_090001");
        d.set(Emp::Text::Name, toCp932("鈴木花子"));
        d.set(Emp::Byte::PayForm, 2);
        d.set(Emp::Byte::Status, 1);
        d.set(Emp::Int::BasicPay, 12000);
        b.attendance(1).set(Attendance::PaidLeaveLeft, 10);
        FileHeader h;
        savePeriod(file, h, 2, b);
    }

    GridModel& grid() { return forms->fmMain->grid()->model(); }
    int rowOf(const char* label) {
        for (int r = 1; r <= grid().rowCount(); ++r)
            if (grid().rowLabel(r) == toCp932(label))
                return r;
        ADD_FAILURE() << "no row " << label;
        return 0;
    }
    std::string cell(const char* label, int column) { return grid().cellText(rowOf(label), column); }
    void type(const char* label, int column, const std::string& text) {
        grid().setCellText(rowOf(label), column, text);
        grid().commit(rowOf(label), column, messages);
        forms->fmMain->grid()->refresh();
    }

    TempDir dir;
    AppContext ctx;
    ScriptedMessages messages;
    std::unique_ptr<AppForms> forms;
};

} // namespace

TEST_F(Month, AFirstStartWithNoDataEndsInTheSettingsForm) {
    choose(3, "21", "168:00");
    onModal(QStringLiteral("TfmConfig"), [this](QDialog* d) {
        messages.answer(MessageAnswer::Yes);
        d->reject();
    });
    start();
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"入力する給与または賞与を選択し､必要な情報を入力して下さい。",
                                        "選択された月の前月のデータが無いので、基本情報と\r"
                                        "社員名簿情報を引き継ぐ事が出来ませんでした。\r\r"
                                        "基本情報と社員名簿情報の設定を行って下さい。",
                                        "基本情報が未設定の状態では、処理は正常に行われません。\r"
                                        "設定を行わず、この画面を閉じますか？"}));
    EXPECT_TRUE(ctx.settingsNeeded);
    EXPECT_EQ(forms->fmMain->windowTitle().toStdString(), "Ordelia Paydesk3　　【令和8年3月分給与】");
    EXPECT_EQ(grid().rowCount(), 10);
}

TEST_F(Month, ATypicalMarch) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    choose(3, "21", "168:00");
    start();
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().front();

    // February's basic info and roster came over, remarks emptied, and the
    // month's days and hours went to the monthly-paid employee only.
    EXPECT_EQ(fromCp932(ctx.period.basicInfo().companyName()), "テスト商事");
    EXPECT_EQ(fromCp932(ctx.period.employee(1).get(Emp::Text::Name)), "山田太郎");
    EXPECT_EQ(ctx.period.employee(1).get(Emp::Text::Remarks), "");
    EXPECT_DOUBLE_EQ(ctx.period.attendance(1).get(Attendance::ScheduledDays), 21);
    EXPECT_DOUBLE_EQ(ctx.period.attendance(1).get(Attendance::ScheduledHours), 168);
    EXPECT_DOUBLE_EQ(ctx.period.attendance(2).get(Attendance::ScheduledDays), 0);
    EXPECT_EQ(ctx.period.basicInfo().get(BasicInfo::Int::ScheduledDays), 21);

    // The grid: the ten attendance rows, one column per employee.
    EXPECT_EQ(grid().rowCount(), 10);
    EXPECT_TRUE(forms->fmMain->toolTray()->sbPrnFormK->isEnabled());
    EXPECT_FALSE(forms->fmMain->toolTray()->sbPrnFormS->isEnabled());
    EXPECT_TRUE(forms->fmMain->toolTray()->imDataEdit->isEnabled());
    EXPECT_EQ(fromCp932(grid().headerText(2)), "鈴木花子");
    type("実働時間", 1, "7:30");
    EXPECT_EQ(cell("実働時間", 1), "  7:30");
    type("出勤日数", 2, "20");
    EXPECT_EQ(cell("出勤日数", 2), " 20.00");

    // Paid leave: 10 days left at the end of February, 1.5 taken; leaving
    // the cell carries the balance.
    type("有休日数", 1, "1.5");
    PayrollGrid* widget = forms->fmMain->grid();
    widget->setCurrentCell(rowOf("有休日数") - 1, 0);
    widget->setCurrentCell(rowOf("出勤日数") - 1, 0);
    EXPECT_EQ(cell("有休残日数", 1), "  8.50");
    EXPECT_EQ(cell("有休残日数", 2), "  0.00") << "no balance known for her";

    // Saving writes the block with what was typed.
    forms->fmMain->sbFileSaveClick(nullptr);
    PeriodBlock stored;
    loadPeriod(ctx.currentYearFile, 3, stored);
    EXPECT_DOUBLE_EQ(stored.attendance(1).get(Attendance::WorkedHours), 7.5);
    EXPECT_DOUBLE_EQ(stored.attendance(2).get(Attendance::WorkedDays), 20);
    EXPECT_EQ(stored.payment(2).get(Payment::BasicPay), 240000);
    EXPECT_TRUE(readHeader(ctx.currentYearFile).saved(3));
    EXPECT_FALSE(forms->fmMain->dataChanged());

    // A change, then closing: the save question comes first.
    type("欠勤日数", 1, "1");
    messages.answer(MessageAnswer::Cancel);
    EXPECT_FALSE(forms->fmMain->close());
    EXPECT_EQ(messages.texts().back(), "データが変更されています。保存しますか？");
    messages.answer(MessageAnswer::Yes);  // save
    messages.answer(MessageAnswer::Yes);  // end the program
    EXPECT_TRUE(forms->fmMain->close());
    loadPeriod(ctx.currentYearFile, 3, stored);
    EXPECT_DOUBLE_EQ(stored.attendance(1).get(Attendance::AbsentDays), 1);
}

TEST_F(Month, AFailedSaveWhileClosingKeepsTheWindowAndTheMonth) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    choose(3, "21", "168:00");
    start();
    forms->fmMain->sbFileSaveClick(nullptr);
    type("欠勤日数", 1, "1");
    const std::size_t errorsBefore = applicationErrors().shown.size();
    const auto saveFailed = [this] {
        return std::count_if(messages.shown.begin(), messages.shown.end(), [](const auto& m) {
            return m.kind == MessageKind::Error && m.text.rfind("保存できませんでした。\r", 0) == 0 &&
                   m.text.find("令和8年給与･賞与.dat") != std::string::npos;
        });
    };
    {
        FileSizeLimit full(100000);
        // Closing the window.
        messages.answer(MessageAnswer::Yes);
        EXPECT_FALSE(forms->fmMain->close());
        EXPECT_TRUE(forms->fmMain->isVisible());
        EXPECT_EQ(saveFailed(), 1);
        // Going back to the period selection.
        messages.answer(MessageAnswer::Yes);
        forms->fmMain->imReturnClick();
        EXPECT_TRUE(forms->fmMain->isVisible());
        EXPECT_EQ(saveFailed(), 2);
    }
    EXPECT_EQ(applicationErrors().shown.size(), errorsBefore) << "caught where the close starts";
    EXPECT_DOUBLE_EQ(ctx.period.attendance(1).get(Attendance::AbsentDays), 1);
    EXPECT_EQ(ctx.currentPeriod, 3);
    PeriodBlock stored;
    loadPeriod(ctx.currentYearFile, 3, stored);
    EXPECT_DOUBLE_EQ(stored.attendance(1).get(Attendance::AbsentDays), 0);

    // With room again, a close saves, then asks to end the program rather
    // than showing the period selection the failed attempt had asked for.
    messages.answer(MessageAnswer::Yes);
    messages.answer(MessageAnswer::No);
    EXPECT_FALSE(forms->fmMain->close());
    EXPECT_EQ(messages.texts().back(), "プログラムを終了しますか？");
    loadPeriod(ctx.currentYearFile, 3, stored);
    EXPECT_DOUBLE_EQ(stored.attendance(1).get(Attendance::AbsentDays), 1);
}

TEST_F(Month, ADamagedFileInTheChangeCheckKeepsTheWindowOpen) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    choose(3, "21", "168:00");
    start();
    std::filesystem::resize_file(ctx.currentYearFile, 1000);
    EXPECT_FALSE(forms->fmMain->close());
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().kind, MessageKind::Error);
    EXPECT_EQ(messages.shown.back().text.rfind("データファイルを読み込めませんでした。\r", 0), 0U);
    EXPECT_TRUE(forms->fmMain->isVisible());
    EXPECT_EQ(fromCp932(ctx.period.employee(1).get(Emp::Text::Name)), "山田太郎");
}

TEST_F(Month, OpeningAMonthTellsWhoseNursingCareBoxDiffersFromTheAgeRule) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    // 山田太郎 turns 40 on 2 February 2026: March's pay takes February's
    // premium, which he owes; his box is still off.
    PeriodBlock b;
    loadPeriod(ctx.settings.dataFolder() / "令和8年給与･賞与.dat", 2, b);
    EmployeeRecord m = b.employee(1);
    m.set(Emp::Byte::HealthInsurance, 1);
    m.set(Emp::Byte::BirthEra, 3);
    m.set(Emp::Byte::BirthYear, 61); // 昭和61 = 1986
    m.set(Emp::Byte::BirthMonth, 2);
    m.set(Emp::Byte::BirthDay, 2);
    FileHeader h = readHeader(ctx.settings.dataFolder() / "令和8年給与･賞与.dat");
    savePeriod(ctx.settings.dataFolder() / "令和8年給与･賞与.dat", h, 2, b);
    choose(3, "21", "168:00");
    start();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"介護保険料の徴収開始/終了の対象者がいます。\r"
                                                         "　山田太郎：介護保険料の徴収を開始して下さい。"});
    EXPECT_FALSE(ctx.period.employee(1).get(Emp::Byte::NursingCare)) << "the box is the operator's to change";
}

TEST_F(Month, TimeStyleZeroShowsDecimalHours) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\nTimeStyle=0\r\n");
    saveFebruary();
    choose(3, "21", "168.00");
    start();
    type("実働時間", 1, "7:30");
    EXPECT_EQ(cell("実働時間", 1), "  7.50");
}

TEST_F(Month, AnEightDigitAmountBecomesAFormattedZero) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n[KyuyoKeitai1]\r\nSikyu=111000110011111001\r\n");
    saveFebruary();
    choose(3, "21", "168:00");
    start();
    EXPECT_EQ(grid().rowCount(), 11);
    type("変動手当１", 1, "1234567");
    EXPECT_EQ(cell("変動手当１", 1), "1,234,567");
    type("変動手当１", 1, "12345678");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"入力した数値が上限を超えました。"});
    EXPECT_EQ(cell("変動手当１", 1), "      0");
    // The daily employee's form does not use the row.
    EXPECT_FALSE(grid().editable(rowOf("変動手当１"), 2));
    EXPECT_TRUE(grid().editable(rowOf("変動手当１"), 1));
}

TEST_F(Month, ABonusMonthShowsTheBonusRows) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    choose(13, "", "");
    start();
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_TRUE(forms->fmMain->toolTray()->sbPrnFormS->isEnabled());
    EXPECT_FALSE(forms->fmMain->toolTray()->sbPrnFormK->isEnabled());
    EXPECT_EQ(fromCp932(grid().rowLabel(1)), "賞与");
    EXPECT_EQ(fromCp932(grid().rowLabel(2)), "役員報酬");
    EXPECT_EQ(fromCp932(ctx.period.employee(2).get(Emp::Text::Name)), "鈴木花子") << "from February";
}

TEST_F(Month, ASalaryMonthNeedsItsDaysAndHours) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    onModal(QStringLiteral("TfmSelData"), [this](QDialog* d) {
        auto* sel = static_cast<TfmSelData*>(d);
        sel->ListBox()->setCurrentRow(2);
        sel->edNissu()->setText(QStringLiteral(" 0"));
        sel->bbOkClick();
        EXPECT_TRUE(sel->isVisible()) << "the selection stays open";
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"所定労働日数と時間を入力して下さい。"});
        EXPECT_EQ(sel->lbNissu()->text(), QStringLiteral("3月分･所定労働日数"));
        sel->edNissu()->setText(QStringLiteral("21"));
        sel->edJikan()->setText(QStringLiteral("168:00"));
        sel->bbOkClick();
    });
    start();
    EXPECT_EQ(ctx.currentPeriod, 3);
}

TEST_F(Month, BonusDatesShowTodayUntilStoredAndDeletingClearsThem) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    onModal(QStringLiteral("TfmSelData"), [](QDialog* d) {
        auto* sel = static_cast<TfmSelData*>(d);
        sel->ListBox()->setCurrentRow(13);
        EXPECT_EQ(sel->edSikyuM()->text(), QStringLiteral(" 3")); // today: 3/25
        EXPECT_EQ(sel->edSikyuD()->text(), QStringLiteral("25"));
        EXPECT_FALSE(sel->edNissu()->isEnabled());
        sel->edSikyuM()->setText(QStringLiteral("12"));
        sel->edSikyuD()->setText(QStringLiteral("10"));
        sel->bbOkClick();
    });
    start();
    // November is not saved, so the bonus tax cannot be computed: the
    // operator keeps it automatic for now.
    messages.answer(MessageAnswer::No);
    forms->fmMain->sbFileSaveClick(nullptr);
    EXPECT_EQ(readHeader(ctx.currentYearFile).bonusMonth(2), 12);

    // Back in the selection the stored date shows; Delete removes the bonus.
    forms->fmSelData->setReturnRequested(true);
    onModal(QStringLiteral("TfmSelData"), [this](QDialog* d) {
        auto* sel = static_cast<TfmSelData*>(d);
        sel->ListBox()->setCurrentRow(13);
        EXPECT_EQ(sel->edSikyuM()->text(), QStringLiteral("12"));
        EXPECT_EQ(sel->ListBox()->item(13)->foreground().color(), QColor(0, 0, 255));
        messages.answer(MessageAnswer::Yes);
        sel->deleteSelectedPeriod();
        EXPECT_EQ(sel->ListBox()->item(13)->foreground().color(), QColor(192, 192, 192));
        EXPECT_EQ(sel->edSikyuM()->text(), QStringLiteral(" 3"));
        sel->reject();
    });
    messages.answer(MessageAnswer::No); // the bonus tax question again, before the save check
    EXPECT_TRUE(forms->fmMain->close());
    EXPECT_EQ(messages.texts().back(), "選択されている給与/賞与のデータを削除しますか？");
    EXPECT_FALSE(readHeader(ctx.currentYearFile).saved(14));
    EXPECT_EQ(readHeader(ctx.currentYearFile).bonusMonth(2), 0);
}

TEST_F(Month, EnterOnTheFocusedOkChoosesThePeriod) {
    writeSettings("[Option]\r\nDefJikanD=8.00\r\n");
    saveFebruary();
    onModal(QStringLiteral("TfmSelData"), [](QDialog* d) {
        auto* sel = static_cast<TfmSelData*>(d);
        sel->ListBox()->setCurrentRow(2);
        sel->edNissu()->setText(QStringLiteral("21"));
        sel->edJikan()->setText(QStringLiteral("168:00"));
        auto* ok = sel->findChild<QPushButton*>(QStringLiteral("bbOk"));
        EXPECT_FALSE(ok->autoDefault());
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
    });
    start();
    EXPECT_EQ(ctx.currentPeriod, 3);
    EXPECT_EQ(fromCp932(ctx.period.employee(1).get(Emp::Text::Name)), "山田太郎");
}
