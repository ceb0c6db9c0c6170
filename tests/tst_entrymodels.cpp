// The grid and the detail entry without widgets: what they show, what they
// write back and what they refuse, all through the item binding.
#include "Codec.h"
#include "DetailEntry.h"
#include "GridModel.h"
#include "ItemBinding.h"
#include "PayrollSession.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;
using Emp = EmployeeRecord;

namespace {

class EntryModels : public ::testing::Test {
protected:
    EntryModels() : session(SettingsStore(dir.path())) {
        session.tableDirs = {executableDir()};
        session.tables = loadReferenceTables(session.tableDirs);
        session.currentPeriod = 4;
        // 変動手当１ renamed to 歩合 and 変動手当２ to 変動手当１, and both
        // shown: each amount must stay with its own field.
        session.record.freeNames[3] = toCp932("歩合");
        session.record.freeNames[4] = toCp932("変動手当１");
        for (LayoutEntry& e : session.layout.list(LayoutGroup::Payment))
            if (e.code == toCp932("V変動手当１") || e.code == toCp932("V変動手当２"))
                e.used = {true, true, true};
        session.layout.apply();
        EmployeeRecord e = session.period.employee(2);
        e.set(Emp::Text::RecordId, "260401_000002");
        e.set(Emp::Text::Name, toCp932("山田太郎"));
        e.set(Emp::Byte::PayForm, 1);
        e.set(Emp::Byte::Status, 1);
        e.set(Emp::Int::BasicPay, 300000);
        session.period.payment(2).set(Payment::VariableAllowance1, 7000);
        session.period.payment(2).set(Payment::VariableAllowance2, 500);
        session.period.attendance(2).set(Attendance::OvertimeHours, 2.5);
    }

    TempDir dir;
    PayrollSession session;
    ScriptedMessages messages;
};

int rowOf(const GridModel& grid, const char* label) {
    for (int r = 1; r <= grid.rowCount(); ++r)
        if (grid.rowLabel(r) == toCp932(label))
            return r;
    return 0;
}

TEST_F(EntryModels, TheGridShowsAndCalculatesEachRenamedItemFromItsOwnField) {
    GridModel grid;
    grid.fill(session.period, session.layout, session.record, false);
    ASSERT_NE(rowOf(grid, "歩合"), 0);
    EXPECT_EQ(grid.cellText(rowOf(grid, "歩合"), 1), "  7,000");
    EXPECT_EQ(grid.cellText(rowOf(grid, "変動手当１"), 1), "    500");
    EXPECT_EQ(grid.cellText(rowOf(grid, "普通残業時間"), 1), "  2:30");

    grid.setCellText(rowOf(grid, "歩合"), 1, "8000");
    grid.commit(rowOf(grid, "歩合"), 1, messages);
    session.attachGrid(&grid, {});
    session.recalculateAll();
    EXPECT_EQ(session.period.payment(2).get(Payment::VariableAllowance1), 8000);
    EXPECT_EQ(session.period.payment(2).get(Payment::VariableAllowance2), 500);
    EXPECT_EQ(session.period.payment(2).get(Payment::Total), 308500);
}

TEST_F(EntryModels, RefusedGridInputIsAFormattedZero) {
    GridModel grid;
    grid.fill(session.period, session.layout, session.record, false);
    const int overtime = rowOf(grid, "普通残業時間");
    grid.setCellText(overtime, 1, "7:75");
    grid.commit(overtime, 1, messages);
    EXPECT_EQ(grid.cellText(overtime, 1), "  0:00");
    EXPECT_FALSE(messages.shown.empty());
}

TEST_F(EntryModels, TheDetailEntryWritesEachRowBackToItsField) {
    session.recalculateAll();
    DetailEntry entry(session.period, session.record, session.layout, false, [this] { return session.payroll(); });
    entry.show(2);
    DetailEntry::Row* commission = entry.find(LayoutGroup::Payment, "変動手当１"); // catalogue name
    ASSERT_NE(commission, nullptr);
    EXPECT_EQ(fromCp932(commission->label), "歩合");
    commission->text = toCp932("12,000");
    DetailEntry::Row* overtime = entry.find(LayoutGroup::Attendance, "普通残業時間");
    ASSERT_NE(overtime, nullptr);
    overtime->text = "1:45";
    entry.recalculate();
    EXPECT_EQ(session.period.payment(2).get(Payment::VariableAllowance1), 12000);
    EXPECT_EQ(session.period.payment(2).get(Payment::VariableAllowance2), 500);
    EXPECT_DOUBLE_EQ(session.period.attendance(2).get(Attendance::OvertimeHours), 1.75);

    // Manual mode goes to the item's own flag and keeps the typed amount.
    DetailEntry::Row* basic = entry.find(LayoutGroup::Payment, "基本給");
    ASSERT_TRUE(entry.canToggleManual(*basic));
    basic->text = "280000";
    entry.toggleManual(*basic);
    EXPECT_TRUE(session.period.payment(2).manual(Payment::BasicPay));
    entry.recalculate();
    EXPECT_EQ(session.period.payment(2).get(Payment::BasicPay), 280000);
    EXPECT_FALSE(entry.canToggleManual(*entry.find(LayoutGroup::Payment, "課税支給合計")));
}

TEST_F(EntryModels, RefusedDetailInputIsStoredAsTheZeroItShows) {
    session.recalculateAll();
    DetailEntry entry(session.period, session.record, session.layout, false, [this] { return session.payroll(); });
    entry.show(2);
    struct Case {
        LayoutGroup group;
        const char* item;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{LayoutGroup::Attendance, "出勤日数", "123", "  0.00"},
                          Case{LayoutGroup::Attendance, "普通残業時間", "7:75", "  0:00"},
                          Case{LayoutGroup::Attendance, "普通残業時間", "5-", "  0:00"}}) {
        SCOPED_TRACE(c.typed);
        DetailEntry::Row* row = entry.find(c.group, c.item);
        ASSERT_NE(row, nullptr);
        row->text = c.typed;
        EXPECT_FALSE(entry.leaveRow(*row, messages));
        EXPECT_EQ(row->text, c.shown);
        entry.recalculate();
        EXPECT_EQ(ItemBinding::of(static_cast<ItemGroup>(c.group), row->code)->read(session.period, 2), 0);
    }
}

} // namespace

// December's detail entry: 年調過不足 is typed in like a variable item and
// moves 控除合計 and the net pay, not the tax; a recalculation keeps it.
TEST_F(EntryModels, TheSettlementIsTypedInTheDetailEntry) {
    session.currentPeriod = 12;
    session.recalculateAll();
    const std::int32_t tax = session.period.deduction(2).get(Deduction::IncomeTax);
    const std::int32_t total = session.period.deduction(2).get(Deduction::Total);
    DetailEntry entry(session.period, session.record, session.layout, false,
                      [this] { return session.payroll(); });
    entry.show(2);
    const std::int64_t net = entry.netPay();
    DetailEntry::Row* settlement = entry.find(LayoutGroup::Deduction, "年調過不足");
    ASSERT_NE(settlement, nullptr);
    EXPECT_TRUE(settlement->editable()) << "no manual mode needed";
    EXPECT_FALSE(entry.canToggleManual(*settlement));
    settlement->text = "-30,840";
    EXPECT_TRUE(entry.leaveRow(*settlement, messages));
    entry.store();
    EXPECT_EQ(session.period.deduction(2).get(Deduction::YearEndSettlement), -30840);
    EXPECT_EQ(entry.deductionTotal(), total - 30840);
    EXPECT_EQ(entry.netPay(), net + 30840);

    entry.recalculate();
    EXPECT_EQ(session.period.deduction(2).get(Deduction::YearEndSettlement), -30840);
    EXPECT_EQ(session.period.deduction(2).get(Deduction::IncomeTax), tax);
    EXPECT_EQ(entry.deductionTotal(), total - 30840);
    EXPECT_EQ(entry.find(LayoutGroup::Deduction, "年調過不足")->text, formatAmount(10, -30840));
    EXPECT_TRUE(messages.shown.empty());
}

// A bonus period tells how much of the fiscal year's standard bonus cap the
// employee's earlier bonuses used; a salary month tells nothing.
TEST_F(EntryModels, ABonusDetailEntryShowsTheFiscalYearsStandardBonuses) {
    session.currentYearFile = dir / "令和8年給与･賞与.dat";
    createYearlyFile(session.currentYearFile);
    PeriodBlock summer;
    summer.employee(4).set(Emp::Text::RecordId, "260401_000002");
    summer.employee(4).set(Emp::Byte::Status, 1);
    summer.payment(4).set(Payment::TaxableTotal, 1234567);
    FileHeader stored = readHeader(session.currentYearFile);
    stored.setBonusDate(1, 7, 10);
    savePeriod(session.currentYearFile, stored, 13, summer);
    session.header = readHeader(session.currentYearFile);
    session.header.setBonusDate(2, 12, 10);

    DetailEntry salary(session.period, session.record, session.layout, false,
                       [this] { return session.payroll(); });
    salary.show(2);
    EXPECT_EQ(salary.fiscalYearBonusText(), "");

    session.currentPeriod = 14;
    session.layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
    DetailEntry winter(session.period, session.record, session.layout, true,
                       [this] { return session.payroll(); });
    winter.show(2);
    EXPECT_EQ(winter.fiscalYearBonusText(),
              "標準賞与額の年度累計(今回を除く)：1,234,000円 / 5,730,000円");
}

// 子育て支援金 comes from the employee like the other premiums and, like
// them, may be typed by hand in manual mode.
TEST_F(EntryModels, ChildSupportIsEnteredByHandLikeAPremium) {
    EmployeeRecord e = session.period.employee(2);
    e.set(Emp::Byte::HealthInsurance, 1);
    e.set(Emp::Int::ChildSupportPremium, 414);
    session.recalculateAll();
    DetailEntry entry(session.period, session.record, session.layout, false,
                      [this] { return session.payroll(); });
    entry.show(2);
    DetailEntry::Row* support = entry.find(LayoutGroup::Deduction, "子育て支援金");
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->text, formatAmount(10, 414));
    EXPECT_FALSE(support->editable());
    ASSERT_TRUE(entry.canToggleManual(*support));
    entry.toggleManual(*support);
    support = entry.find(LayoutGroup::Deduction, "子育て支援金");
    EXPECT_TRUE(support->manual);
    support->text = "500";
    entry.recalculate();
    EXPECT_TRUE(session.period.deduction(2).manual(Deduction::ChildSupport));
    EXPECT_EQ(session.period.deduction(2).get(Deduction::ChildSupport), 500);
    EXPECT_EQ(session.period.deduction(2).get(Deduction::SocialInsuranceTotal),
              session.period.deduction(2).get(Deduction::HealthInsurance) + 500 +
                  session.period.deduction(2).get(Deduction::EmploymentInsurance));
}
