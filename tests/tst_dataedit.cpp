// The detail entry of one employee.
#include "Codec.h"
#include "Platform.h"
#include "TfmDataEdit.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;
using Emp = EmployeeRecord;

namespace {

class DataEdit : public ::testing::Test {
protected:
    DataEdit()
        : form(TfmDataEdit::Context{period, settings, layout, [] { return 3; },
                                    [this] {
                                        return Payroll(PayrollInputs{period, header, settings, layout, tables,
                                                                     {executableDir()}, 3, yearFile});
                                    }},
               messages) {
        createYearlyFile(yearFile);
        for (int slot : {3, 7}) {
            EmployeeRecord e = period.employee(slot);
            e.set(Emp::Text::RecordId, "260101_00000" + std::to_string(slot));
            e.set(Emp::Text::Name, toCp932(slot == 3 ? "山田太郎" : "鈴木花子"));
            e.set(Emp::Byte::PayForm, 1);
            e.set(Emp::Byte::Status, 1);
            e.set(Emp::Int::BasicPay, 300000);
            e.set(Emp::Byte::HealthInsurance, 1);
            e.set(Emp::Int::HealthPremium, 14775);
        }
        EmployeeRecord leave = period.employee(5);
        leave.set(Emp::Text::RecordId, "260101_000005");
        leave.set(Emp::Byte::Status, 2);
    }

    // As the main window does: everyone recalculated, then the form.
    void open(int slot) {
        Payroll(PayrollInputs{period, header, settings, layout, tables, {executableDir()}, 3, yearFile})
            .recalculateAll(nullptr);
        form.setSlot(slot);
        form.show();
        QApplication::setActiveWindow(&form);
    }
    void type(QLineEdit* e, const char* text) {
        e->setFocus();
        e->setText(QString::fromUtf8(text));
        form.btFormCloseClick(); // leaving the field recalculates; the corrected text keeps the form open
    }

    TempDir dir;
    std::filesystem::path yearFile = dir / "令和8年給与･賞与.dat";
    PeriodBlock period;
    FileHeader header;
    SettingsRecord settings = SettingsRecord::defaults();
    PayslipLayout layout;
    ReferenceTables tables = loadReferenceTables({executableDir()});
    ScriptedMessages messages;
    TfmDataEdit form;
};

} // namespace

TEST_F(DataEdit, ShowsTheLayoutRowsWithTheirAmounts) {
    open(3);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lbSimei"))->text(), QStringLiteral("山田太郎"));
    EXPECT_EQ(form.edit(LayoutGroup::Payment, "基本給")->text(), QStringLiteral("   300,000"));
    EXPECT_TRUE(form.edit(LayoutGroup::Payment, "基本給")->isReadOnly());
    EXPECT_FALSE(form.edit(LayoutGroup::Attendance, "出勤日数")->isReadOnly());
    // The bare "F" position 15 of the attendance list has no edit.
    EXPECT_FALSE(form.findChild<QLineEdit*>(QStringLiteral("edKintai15"))->isVisible());
    EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("edKintai16"))->isVisible());
    EXPECT_EQ(form.panel("pnSikyuTotal")->text(), QStringLiteral("   300,000"));
}

TEST_F(DataEdit, AHandTypedPremiumSurvivesUntilManualModeIsOff) {
    open(3);
    QLineEdit* health = form.edit(LayoutGroup::Deduction, "健康保険料");
    health->setFocus();
    EXPECT_TRUE(form.findChild<QPushButton*>(QStringLiteral("sbManual"))->isEnabled());
    form.sbManualClick();
    health = form.edit(LayoutGroup::Deduction, "健康保険料");
    EXPECT_FALSE(health->isReadOnly());
    EXPECT_EQ(health->palette().color(QPalette::Text), QColor(255, 0, 0));
    health->setText(QStringLiteral("12345"));
    form.sbCalcClick();
    form.sbCalcClick();
    EXPECT_EQ(period.deduction(3).get(Deduction::HealthInsurance), 12345);
    EXPECT_EQ(form.edit(LayoutGroup::Deduction, "健康保険料")->text(), QStringLiteral("    12,345"));

    form.edit(LayoutGroup::Deduction, "健康保険料")->setFocus();
    form.sbManualClick();
    EXPECT_EQ(period.deduction(3).get(Deduction::HealthInsurance), 14775) << "computed again at once";
    EXPECT_TRUE(form.edit(LayoutGroup::Deduction, "健康保険料")->isReadOnly());
}

TEST_F(DataEdit, PaidLeaveCarriesLastMonthsBalance) {
    PeriodBlock february = period;
    february.attendance(3).set(Attendance::PaidLeaveLeft, 10);
    savePeriod(yearFile, header, 2, february);
    open(3);
    type(form.edit(LayoutGroup::Attendance, "有休日数"), "1.5");
    EXPECT_EQ(form.edit(LayoutGroup::Attendance, "有休残日数")->text(), QStringLiteral("  8.50"));
    EXPECT_DOUBLE_EQ(period.attendance(3).get(Attendance::PaidLeaveLeft), 8.5);
}

TEST_F(DataEdit, MovesOnlyBetweenEmployedStaff) {
    open(3);
    EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("sbBackData"))->isEnabled());
    EXPECT_TRUE(form.findChild<QPushButton*>(QStringLiteral("sbNextData"))->isEnabled());
    form.sbBackNextDataClick(1);
    EXPECT_EQ(form.slot(), 7) << "slot 5 is on leave";
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lbSimei"))->text(), QStringLiteral("鈴木花子"));
    EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("sbNextData"))->isEnabled());
}

TEST_F(DataEdit, TheRemarkKeepsFiveLines) {
    open(3);
    form.remark()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    EXPECT_EQ(form.remark()->toPlainText(), QStringLiteral("1\n2\n3\n4\n5"));
    form.remark()->setPlainText(QString(200, QLatin1Char('x')));
    EXPECT_EQ(form.remark()->toPlainText().size(), 170);
    form.btFormCloseClick();
    EXPECT_EQ(period.employee(3).get(Emp::Text::Remarks).size(), 170u);
}

TEST_F(DataEdit, ABonusWithoutLastMonthAsksForManualTax) {
    TfmDataEdit bonusForm(TfmDataEdit::Context{period, settings, layout, [] { return 13; },
                                               [this] {
                                                   return Payroll(PayrollInputs{period, header, settings, layout,
                                                                                tables, {executableDir()}, 13,
                                                                                yearFile});
                                               }},
                          messages);
    layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
    period.payment(3).set(Payment::Bonus, 500000);
    bonusForm.setSlot(3);
    bonusForm.show();
    QApplication::setActiveWindow(&bonusForm);
    messages.answer(MessageAnswer::Yes);
    bonusForm.sbCalcClick();
    EXPECT_TRUE(period.deduction(3).manual(Deduction::IncomeTax));
    EXPECT_EQ(messages.texts().back(), "所得税計算を手入力モードに変更しました。\r所得税の計算と入力を行って下さい。");
    bonusForm.sbCalcClick(); // now manual: no question
    EXPECT_EQ(messages.shown.size(), 2u);
    // No earlier bonus this fiscal year: none of the cap is used.
    auto* usage = bonusForm.findChild<QLabel*>(QStringLiteral("lbSyoyoRuikei"));
    ASSERT_NE(usage, nullptr);
    EXPECT_TRUE(usage->isVisible());
    EXPECT_EQ(usage->text(), QStringLiteral("標準賞与額の年度累計(今回を除く)：0円 / 5,730,000円"));
}

TEST_F(DataEdit, ASalaryMonthShowsNoBonusUsage) {
    open(3);
    EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("lbSyoyoRuikei"))->isVisible());
}

TEST_F(DataEdit, RefusedInputBecomesAFormattedZeroInTheFormAndTheRecords) {
    struct Case {
        const char* item;
        const char* typed;
        const char* message;
        Attendance field;
        const char* shown;
    };
    const Case cases[] = {
        {"出勤日数", "123", "入力した数値が上限を超えました。", Attendance::WorkedDays, "  0.00"},
        {"実働時間", "7:75", "分の入力が59を超えています。", Attendance::WorkedHours, "  0:00"},
        {"普通残業時間", "5-", "符号(－)の位置が不正です。", Attendance::OvertimeHours, "  0:00"},
        {"出勤日数", "1.5.2", "．や：又は符号(－)が重複しています。", Attendance::WorkedDays, "  0.00"},
    };
    open(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        period.attendance(3).set(c.field, 4);
        messages.shown.clear();
        type(form.edit(LayoutGroup::Attendance, c.item), c.typed);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << "one message, once";
        EXPECT_EQ(form.edit(LayoutGroup::Attendance, c.item)->text(), QString::fromUtf8(c.shown));
        EXPECT_DOUBLE_EQ(period.attendance(3).get(c.field), 0);
        EXPECT_TRUE(form.isVisible()) << "the refused field keeps the form open";
        form.btFormCloseClick();
        EXPECT_FALSE(form.isVisible()) << "the second click closes it";
        EXPECT_DOUBLE_EQ(period.attendance(3).get(c.field), 0);
        open(3);
    }
}

TEST_F(DataEdit, ARefusedHandTypedPremiumIsNotKept) {
    open(3);
    form.edit(LayoutGroup::Deduction, "健康保険料")->setFocus();
    form.sbManualClick();
    type(form.edit(LayoutGroup::Deduction, "健康保険料"), "12,345,678");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"入力した数値が上限を超えました。"});
    EXPECT_EQ(form.edit(LayoutGroup::Deduction, "健康保険料")->text(), QStringLiteral("         0"));
    EXPECT_EQ(period.deduction(3).get(Deduction::HealthInsurance), 0);
    EXPECT_GT(form.entry().netPay(), 0);
}

TEST_F(DataEdit, AnAcceptedValueClosesAtTheFirstClick) {
    open(3);
    QLineEdit* days = form.edit(LayoutGroup::Attendance, "出勤日数");
    days->setFocus();
    days->setText(QStringLiteral("20"));
    form.btFormCloseClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_DOUBLE_EQ(period.attendance(3).get(Attendance::WorkedDays), 20);
}

TEST_F(DataEdit, MoneyEditsTakeSevenCharactersOnceTheFormattedAmountIsGone) {
    open(3);
    form.edit(LayoutGroup::Deduction, "健康保険料")->setFocus();
    form.sbManualClick();
    QLineEdit* health = form.edit(LayoutGroup::Deduction, "健康保険料");
    health->setFocus();
    EXPECT_EQ(health->text(), QStringLiteral("    14,775")) << "the formatted amount fits";
    health->selectAll();
    QTest::keyClicks(health, QStringLiteral("123456789"));
    EXPECT_EQ(health->text(), QStringLiteral("1234567"));
}

TEST_F(DataEdit, AfterMovingTypingGoesToTheFirstField) {
    open(3);
    QLineEdit* last = form.edit(LayoutGroup::Attendance, "有休残日数");
    last->setFocus();
    form.sbBackNextDataClick(1);
    ASSERT_EQ(form.slot(), 7);
    QLineEdit* first = form.findChild<QLineEdit*>(QStringLiteral("edKintai1"));
    EXPECT_EQ(form.focusWidget(), first);
    // 所定労働日数 is fixed; Enter moves on to 出勤日数, which takes the typing.
    QTest::keyClick(form.focusWidget(), Qt::Key_Return);
    QLineEdit* days = form.edit(LayoutGroup::Attendance, "出勤日数");
    EXPECT_EQ(form.focusWidget(), days);
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("21"));
    form.btFormCloseClick();
    EXPECT_DOUBLE_EQ(period.attendance(7).get(Attendance::WorkedDays), 21);
}

TEST_F(DataEdit, TheRemarkIsCutToTheBytesTheRecordHolds) {
    open(3);
    // 100 double-byte characters are 200 bytes: the memo keeps 85 of them.
    form.remark()->setPlainText(QString(100, QChar(0x5099)));
    EXPECT_EQ(form.remark()->toPlainText(), QString(85, QChar(0x5099)));
    // A line break is stored as two bytes.
    form.remark()->setPlainText(QStringLiteral("ab\n") + QString(90, QChar(0x5099)));
    EXPECT_EQ(form.remark()->toPlainText(), QStringLiteral("ab\n") + QString(83, QChar(0x5099)));
    form.btFormCloseClick();
    const std::string stored = period.employee(3).get(Emp::Text::Remarks);
    EXPECT_EQ(stored, "ab\r\n" + std::string(toCp932(QString(83, QChar(0x5099)).toStdString())));
    open(3);
    EXPECT_EQ(form.remark()->toPlainText(), QStringLiteral("ab\n") + QString(83, QChar(0x5099)));
}

TEST_F(DataEdit, RecalculatingChecksTheFieldBeingTyped) {
    open(3);
    QLineEdit* days = form.edit(LayoutGroup::Attendance, "出勤日数");
    days->setFocus();
    days->setText(QStringLiteral("123"));
    form.sbCalcClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"入力した数値が上限を超えました。"});
    EXPECT_DOUBLE_EQ(period.attendance(3).get(Attendance::WorkedDays), 0);
    EXPECT_EQ(form.edit(LayoutGroup::Attendance, "出勤日数")->text(), QStringLiteral("  0.00"));
}
