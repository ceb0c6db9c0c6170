#include "Codec.h"
#include "FileIo.h"
#include "Payroll.h"
#include "Premiums.h"
#include "Platform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <map>

using namespace paydesk;
using paydesk::test::TempDir;
using Emp = EmployeeRecord;

namespace {

// A grid of labelled rows, one column per employee shown.
class FakeGrid : public GridColumnSource {
public:
    void set(const std::string& labelUtf8, int column, const std::string& text) {
        const std::string label = toCp932(labelUtf8);
        auto it = std::find(labels_.begin(), labels_.end(), label);
        if (it == labels_.end()) {
            labels_.push_back(label);
            it = labels_.end() - 1;
        }
        cells_[{static_cast<int>(it - labels_.begin()) + 1, column}] = text;
    }
    int rowCount() const override { return static_cast<int>(labels_.size()); }
    std::string rowLabel(int row) const override { return labels_.at(static_cast<std::size_t>(row - 1)); }
    std::string cellText(int row, int column) const override {
        auto it = cells_.find({row, column});
        return it == cells_.end() ? std::string() : it->second;
    }

private:
    std::vector<std::string> labels_;
    std::map<std::pair<int, int>, std::string> cells_;
};

class PayrollTest : public ::testing::Test {
protected:
    PayrollTest() {
        createYearlyFile(yearFile);
        BasicInfo info = period.basicInfo();
        info.setCompanyName(toCp932("テスト商事"));
        info.set(BasicInfo::Int::ScheduledDays, 21);
        info.set(BasicInfo::Real::ScheduledHours, 168);
        info.set(BasicInfo::Real::EmploymentRate, 0.5);
        info.set(BasicInfo::Real::HealthRate, 5.0);
        info.set(BasicInfo::Real::NursingRate, 0.81);
        info.set(BasicInfo::Real::PensionRate, 9.15);
        info.set(BasicInfo::Real::FundRate, 1.0);
    }

    EmployeeRecord employee(int slot, int payForm, const char* id) {
        EmployeeRecord e = period.employee(slot);
        e.set(Emp::Text::RecordId, id);
        e.set(Emp::Text::Name, toCp932("社員") + std::to_string(slot));
        e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(payForm));
        e.set(Emp::Byte::Status, 1);
        return e;
    }

    // The monthly employee whose month is worked out by hand in the tests.
    EmployeeRecord monthly(int slot = 1) {
        EmployeeRecord e = employee(slot, 1, "260401_090000");
        e.set(Emp::Int::BasicPay, 300000);
        e.set(Emp::Int::PositionAllowance, 20000);
        e.set(Emp::Int::FamilyAllowance, 10000);
        e.set(Emp::Int::OvertimeRate, 1013);
        e.set(Emp::Int::CommuteNonTaxable, 15000);
        e.set(Emp::Byte::HealthInsurance, 1);
        e.set(Emp::Int::HealthPremium, 14775);
        e.set(Emp::Byte::WelfarePension, 1);
        e.set(Emp::Int::PensionPremium, 27450);
        e.set(Emp::Byte::EmploymentInsurance, 1);
        e.set(Emp::Int::ResidentTaxJune, 15000);
        e.set(Emp::Int::ResidentTaxOther, 12000);
        e.set(Emp::Int::TaxDependents, 2);
        period.attendance(slot).set(Attendance::OvertimeHours, 10.25);
        return e;
    }

    Payroll payroll(int currentPeriod = 4) {
        current = currentPeriod;
        return Payroll(PayrollInputs{period, header, settings, layout, tables, {executableDir()},
                                     currentPeriod, yearFile});
    }

    std::int32_t pay(int slot, Payment item) const { return period.payment(slot).get(item); }
    std::int32_t ded(int slot, Deduction item) const { return period.deduction(slot).get(item); }

    TempDir dir;
    std::filesystem::path yearFile = dir / "令和8年給与･賞与.dat";
    PeriodBlock period;
    FileHeader header;
    SettingsRecord settings = SettingsRecord::defaults();
    PayslipLayout layout;
    ReferenceTables tables = loadReferenceTables({executableDir()});
    int current = 4;
};

} // namespace

TEST_F(PayrollTest, AMonthlyEmployeeWorkedOutByHand) {
    monthly();
    payroll().CalcSalary(1);
    EXPECT_EQ(pay(1, Payment::BasicPay), 300000);
    EXPECT_EQ(pay(1, Payment::OvertimePay), 10384); // 10.25 h x 1,013 = 10,383.25, rounded up
    EXPECT_EQ(pay(1, Payment::CommuteNonTaxable), 15000);
    EXPECT_EQ(pay(1, Payment::TaxableTotal), 340384);
    EXPECT_EQ(pay(1, Payment::Total), 355384);
    EXPECT_EQ(ded(1, Deduction::EmploymentInsurance), 1776); // 0.5% of 355,384 = 1,776.92
    EXPECT_EQ(ded(1, Deduction::SocialInsuranceTotal), 44001);
    EXPECT_EQ(ded(1, Deduction::AfterSocialInsurance), 296383);
    EXPECT_EQ(ded(1, Deduction::IncomeTax), 4590); // 甲欄, 2 dependents, 296,000..299,000
    EXPECT_EQ(ded(1, Deduction::ResidentTax), 12000);
    EXPECT_EQ(ded(1, Deduction::Total), 60591);
    EXPECT_EQ(ded(1, Deduction::InsurablePay), 355384);
    EXPECT_EQ(netPay(period, 1, layout), 294793);

    // The calculation is idempotent.
    const std::vector<std::uint8_t> once = period.bytes();
    payroll().CalcSalary(1);
    EXPECT_EQ(period.bytes(), once);
}

// A Tokyo employee of 令和8年度: 350,000 a month, standard remuneration
// 360,000, aged 40 (nursing care), two dependents.
TEST_F(PayrollTest, ChildSupportIsAPremiumOfTheMonth) {
    BasicInfo info = period.basicInfo();
    info.set(BasicInfo::Real::HealthRate, 4.925);
    info.set(BasicInfo::Real::ChildSupportRate, 0.115);
    const Premiums premiums = premiumsFor(360000, 360000, {4.925, 0.81, 9.150, 0, 0.115});
    EXPECT_EQ(premiums.health, 17730);
    EXPECT_EQ(premiums.nursing, 2916);
    EXPECT_EQ(premiums.pension, 32940);
    EXPECT_EQ(premiums.childSupport, 414); // 360,000 x 0.115%

    EmployeeRecord e = employee(1, 1, "260401_090000");
    e.set(Emp::Int::BasicPay, 350000);
    e.set(Emp::Int::TaxDependents, 2);
    e.set(Emp::Byte::EmploymentInsurance, 1);
    e.set(Emp::Byte::HealthInsurance, 1);
    e.set(Emp::Byte::NursingCare, 1);
    e.set(Emp::Byte::WelfarePension, 1);
    e.set(Emp::Int::HealthPremium, premiums.health);
    e.set(Emp::Int::NursingPremium, premiums.nursing);
    e.set(Emp::Int::PensionPremium, premiums.pension);
    e.set(Emp::Int::ChildSupportPremium, premiums.childSupport);
    payroll().CalcSalary(1);
    EXPECT_EQ(ded(1, Deduction::EmploymentInsurance), 1750);
    EXPECT_EQ(ded(1, Deduction::ChildSupport), 414);
    EXPECT_EQ(ded(1, Deduction::SocialInsuranceTotal), 55750);
    EXPECT_EQ(ded(1, Deduction::AfterSocialInsurance), 294250);
    EXPECT_EQ(ded(1, Deduction::IncomeTax), 4480); // 甲欄, 2 dependents
    EXPECT_EQ(ded(1, Deduction::Total), 55750 + 4480);

    // Without health insurance there is none, whatever the record holds.
    e.set(Emp::Byte::HealthInsurance, 0);
    payroll().CalcSalary(1);
    EXPECT_EQ(ded(1, Deduction::ChildSupport), 0);

    // Entered by hand it stays and counts like the other premiums.
    e.set(Emp::Byte::HealthInsurance, 1);
    period.deduction(1).setManual(Deduction::ChildSupport, true);
    period.deduction(1).set(Deduction::ChildSupport, 500);
    payroll().CalcSalary(1);
    EXPECT_EQ(ded(1, Deduction::ChildSupport), 500);
    EXPECT_EQ(ded(1, Deduction::SocialInsuranceTotal), 55750 - 414 + 500);
}

// 年調過不足 is entered (by the year-end or by hand) and moves only 控除合計
// and with it the net pay; the tax and the premiums do not see it.
TEST_F(PayrollTest, AYearEndSettlementMovesOnlyTheDeductionTotal) {
    monthly();
    payroll(12).CalcSalary(1);
    const std::int32_t tax = ded(1, Deduction::IncomeTax);
    const std::int32_t social = ded(1, Deduction::SocialInsuranceTotal);
    const std::int32_t total = ded(1, Deduction::Total);
    const std::int64_t net = netPay(period, 1, layout);

    setYearEndSettlement(period, 1, -30840); // a refund
    EXPECT_EQ(ded(1, Deduction::YearEndSettlement), -30840);
    EXPECT_TRUE(period.deduction(1).manual(Deduction::YearEndSettlement));
    EXPECT_EQ(ded(1, Deduction::Total), total - 30840);
    EXPECT_EQ(netPay(period, 1, layout), net + 30840);
    EXPECT_EQ(ded(1, Deduction::IncomeTax), tax);

    // A recalculation keeps it and comes to the same figures.
    payroll(12).recalculateAll(nullptr);
    EXPECT_EQ(ded(1, Deduction::YearEndSettlement), -30840);
    EXPECT_EQ(ded(1, Deduction::IncomeTax), tax);
    EXPECT_EQ(ded(1, Deduction::SocialInsuranceTotal), social);
    EXPECT_EQ(ded(1, Deduction::Total), total - 30840);

    // Written again, the total moves by the difference only.
    setYearEndSettlement(period, 1, 1200); // collected
    EXPECT_EQ(ded(1, Deduction::Total), total + 1200);
    setYearEndSettlement(period, 1, 0);
    EXPECT_EQ(ded(1, Deduction::Total), total);
    EXPECT_FALSE(period.deduction(1).manual(Deduction::YearEndSettlement));

    // A bonus period carries it the same way.
    setYearEndSettlement(period, 1, -30840);
    period.payment(1).set(Payment::Bonus, 500000);
    layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
    payroll(14).CalcBonus(1);
    EXPECT_EQ(ded(1, Deduction::YearEndSettlement), -30840);
    EXPECT_EQ(ded(1, Deduction::Total),
              ded(1, Deduction::SocialInsuranceTotal) + ded(1, Deduction::IncomeTax) - 30840);

    // An employee on leave is not paid, but a settlement entered for him
    // stays and is all his deductions.
    period.employee(1).set(Emp::Byte::Status, 2);
    payroll(14).recalculateAll(nullptr);
    EXPECT_EQ(pay(1, Payment::Total), 0);
    EXPECT_EQ(ded(1, Deduction::IncomeTax), 0);
    EXPECT_EQ(ded(1, Deduction::YearEndSettlement), -30840);
    EXPECT_EQ(ded(1, Deduction::Total), -30840);
}

TEST_F(PayrollTest, BasePayByPayForm) {
    struct Case {
        int payForm;
        std::int32_t basicPay;
        double worked; // days for 日給, hours for 時間給
        std::int32_t expected;
    };
    const Case cases[] = {
        {1, 250000, 20, 250000},           // monthly: no paid-leave pay added
        {2, 12000, 20, 240000 + 13800},    // 20 days + 2 paid-leave days x 6,900
        {3, 1050, 123.5, 129675 + 13800},
    };
    for (const Case& c : cases) {
        EmployeeRecord e = employee(1, c.payForm, "260401_090000");
        e.set(Emp::Int::BasicPay, c.basicPay);
        e.set(Emp::Int::PaidLeaveDayPay, 6900);
        period.attendance(1).set(c.payForm == 3 ? Attendance::WorkedHours : Attendance::WorkedDays, c.worked);
        period.attendance(1).set(Attendance::PaidLeaveDays, 2);
        payroll().CalcSalary(1);
        EXPECT_EQ(pay(1, Payment::BasicPay), c.expected) << "pay form " << c.payForm;
        period.attendance(1).clear();
    }
}

TEST_F(PayrollTest, ReductionsAndPremiumsFollowTheirRoundingSettings) {
    struct Case {
        int hasuuGen;
        int hasuuKou;
        std::int32_t absence;
        std::int32_t employment;
    };
    for (Case c : {Case{0, 0, -6818, 1874}, Case{2, 2, -6819, 1875}}) {
        EmployeeRecord e = employee(1, 1, "260401_090000");
        e.set(Emp::Int::BasicPay, 319238); // with the absence: 支給合計 312,420
        e.set(Emp::Int::AbsenceDayDeduction, 13637);
        e.set(Emp::Byte::EmploymentInsurance, 1);
        period.basicInfo().set(BasicInfo::Real::EmploymentRate, 0.6);
        period.attendance(1).set(Attendance::AbsentDays, 0.5);
        settings.hasuuGen = c.hasuuGen;
        settings.hasuuKou = c.hasuuKou;
        payroll().CalcSalary(1);
        EXPECT_EQ(pay(1, Payment::AbsenceDeduction), c.absence);
        if (c.hasuuGen == 0) {
            EXPECT_EQ(pay(1, Payment::Total), 312420);
            EXPECT_EQ(ded(1, Deduction::EmploymentInsurance), c.employment);
        }
    }
}

TEST_F(PayrollTest, JuneTakesTheJuneResidentTax) {
    monthly();
    for (auto [month, tax] : {std::pair{5, 12000}, {6, 15000}, {7, 12000}}) {
        payroll(month).CalcSalary(1);
        EXPECT_EQ(ded(1, Deduction::ResidentTax), tax) << month;
    }
}

TEST_F(PayrollTest, HandEnteredAmountsStayAndCountInTheTotals) {
    monthly();
    period.payment(1).set(Payment::BasicPay, 123456);
    period.payment(1).setManual(Payment::BasicPay, true);
    period.deduction(1).set(Deduction::IncomeTax, 777);
    period.deduction(1).setManual(Deduction::IncomeTax, true);
    payroll().CalcSalary(1);
    EXPECT_EQ(pay(1, Payment::BasicPay), 123456);
    EXPECT_EQ(pay(1, Payment::Total), 355384 - 300000 + 123456);
    EXPECT_EQ(ded(1, Deduction::IncomeTax), 777);
    EXPECT_EQ(ded(1, Deduction::EmploymentInsurance), 894); // 0.5% of 178,840
    EXPECT_EQ(ded(1, Deduction::Total), 14775 + 27450 + 894 + 12000 + 777);
}

TEST_F(PayrollTest, AnItemLeftOutOfTheLayoutIsZeroEvenWhenEnteredByHand) {
    monthly();
    period.payment(1).set(Payment::PositionAllowance, 99999);
    period.payment(1).setManual(Payment::PositionAllowance, true);
    layout.list(LayoutGroup::Payment)[1].used[0] = false; // 役職手当 for 月給
    layout.apply();
    payroll().CalcSalary(1);
    EXPECT_EQ(pay(1, Payment::PositionAllowance), 0);
    EXPECT_EQ(pay(1, Payment::Total), 355384 - 20000);
}

TEST_F(PayrollTest, FreeItemFlagsDecideTaxAndInsurance) {
    monthly();
    period.employee(1).set(Emp::Int::FixedAllowance1, 8000);
    period.employee(1).set(Emp::Int::FixedDeduction1, 3000);
    settings.kazei = flagsFromText("011111100000"); // 固定手当１ not taxable; 固定控除１ taxable
    settings.syaho = flagsFromText("011111100000"); // 固定手当１ not insurable; 固定控除１ lowers the base
    layout.list(LayoutGroup::Payment)[3].used[0] = true;    // 固定手当１
    layout.list(LayoutGroup::Deduction)[10].used[0] = true; // 固定控除１
    layout.apply();
    payroll().CalcSalary(1);
    EXPECT_EQ(pay(1, Payment::FixedAllowance1), 8000);
    EXPECT_EQ(pay(1, Payment::Total), 355384 + 8000);
    EXPECT_EQ(pay(1, Payment::TaxableTotal), 340384);
    const std::int32_t employment = ded(1, Deduction::EmploymentInsurance);
    EXPECT_EQ(employment, 1816); // 0.5% of 363,384 = 1,816.92
    EXPECT_EQ(ded(1, Deduction::SocialInsuranceTotal), 14775 + 27450 + employment + 3000);
    EXPECT_EQ(ded(1, Deduction::InsurablePay), 355384 + 8000 - 8000 - 3000);
    EXPECT_EQ(ded(1, Deduction::AfterSocialInsurance), 340384 - (14775 + 27450 + employment + 3000));
}

TEST_F(PayrollTest, OnlyEmployedStaffAreCalculated) {
    monthly();
    period.attendance(1).set(Attendance::WorkedDays, 20);
    period.payment(1).set(Payment::BasicPay, 5);
    period.deduction(1).set(Deduction::Total, 5);
    for (std::uint8_t status : {2, 3}) {
        period.employee(1).set(Emp::Byte::Status, status);
        payroll().recalculateAll(nullptr);
        EXPECT_EQ(pay(1, Payment::Total), 0);
        EXPECT_EQ(ded(1, Deduction::Total), 0);
        EXPECT_EQ(period.attendance(1).get(Attendance::WorkedDays), 20) << "attendance is kept";
    }
    // A free slot ends with all three records empty.
    period.attendance(2).set(Attendance::WorkedDays, 3);
    payroll().recalculateAll(nullptr);
    EXPECT_EQ(period.attendance(2).get(Attendance::WorkedDays), 0);
}

TEST_F(PayrollTest, TheGridColumnOfAnEmployeeCountsOnlyEmployedSlots) {
    monthly(1);
    employee(2, 1, "260401_090001").set(Emp::Byte::Status, 2); // 休職: no column
    monthly(3);
    period.employee(3).set(Emp::Text::RecordId, "260401_090003");
    settings.freeNames[3] = toCp932("歩合給");
    layout.list(LayoutGroup::Payment)[14].used[0] = true; // 変動手当１ for 月給
    layout.apply();

    FakeGrid grid;
    grid.set("普通残業時間", 1, "2:30");
    grid.set("普通残業時間", 2, "1.5");
    grid.set("欠勤日数", 2, "1");
    grid.set("歩合給", 1, "1,000");
    grid.set("歩合給", 2, "2,500");
    payroll().recalculateAll(&grid);

    EXPECT_DOUBLE_EQ(period.attendance(1).get(Attendance::OvertimeHours), 2.5);
    EXPECT_DOUBLE_EQ(period.attendance(3).get(Attendance::OvertimeHours), 1.5);
    EXPECT_DOUBLE_EQ(period.attendance(3).get(Attendance::AbsentDays), 1);
    EXPECT_DOUBLE_EQ(period.attendance(1).get(Attendance::ScheduledDays), 21);
    EXPECT_DOUBLE_EQ(period.attendance(1).get(Attendance::ScheduledHours), 168);
    EXPECT_EQ(pay(1, Payment::VariableAllowance1), 1000);
    EXPECT_EQ(pay(3, Payment::VariableAllowance1), 2500);
    EXPECT_EQ(pay(1, Payment::OvertimePay), 2533); // 2.5 x 1,013 = 2,532.5 rounded up
}

TEST_F(PayrollTest, PaidLeaveLeftOfThePreviousMonth) {
    monthly();
    period.attendance(1).set(Attendance::PaidLeaveLeft, 12.5);
    savePeriod(yearFile, header, 3, period);
    Payroll p = payroll(4);
    EXPECT_DOUBLE_EQ(p.PrevMonthLeaveLeft(3, "260401_090000"), 12.5);
    EXPECT_DOUBLE_EQ(p.PrevMonthLeaveLeft(3, "999999_999999"), -999);
    EXPECT_DOUBLE_EQ(p.PrevMonthLeaveLeft(3, ""), -999);
    EXPECT_DOUBLE_EQ(p.PrevMonthLeaveLeft(0, "260401_090000"), -999) << "no previous year's file";

    // January reads December of the year before the current file's year,
    // whatever today is.
    std::filesystem::path previous = dir / "令和7年給与･賞与.dat";
    createYearlyFile(previous);
    FileHeader h;
    period.attendance(1).set(Attendance::PaidLeaveLeft, 4);
    savePeriod(previous, h, 12, period);
    // A calculation reads each stored month once; a new one sees the file.
    EXPECT_DOUBLE_EQ(p.PrevMonthLeaveLeft(0, "260401_090000"), -999);
    EXPECT_DOUBLE_EQ(payroll(4).PrevMonthLeaveLeft(0, "260401_090000"), 4);
}

TEST_F(PayrollTest, BonusPremiumsUseTheCappedStandardBonus) {
    struct Case {
        std::int32_t bonus;
        std::int32_t health;   // 5% of S, S within the fiscal year's 5,730,000
        std::int32_t pension;  // 9.15% of min(S, 1,500,000)
        std::int32_t nursing;  // 0.81% of S, capped like health insurance
        std::int32_t support;  // 0.115% of S, capped like health insurance
    };
    period.basicInfo().set(BasicInfo::Real::ChildSupportRate, 0.115);
    for (Case c :
         {Case{1234567, 61700, 112911, 9995, 1419}, Case{2345999, 117250, 137250, 18994, 2696},
          Case{6000000, 286500, 137250, 46413, 6589}}) {
        EmployeeRecord e = employee(1, 1, "260401_090000");
        e.set(Emp::Byte::HealthInsurance, 1);
        e.set(Emp::Byte::WelfarePension, 1);
        e.set(Emp::Byte::NursingCare, 1);
        period.payment(1).set(Payment::Bonus, c.bonus);
        layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
        payroll(13).CalcBonus(1);
        EXPECT_EQ(ded(1, Deduction::HealthInsurance), c.health) << c.bonus;
        EXPECT_EQ(ded(1, Deduction::WelfarePension), c.pension) << c.bonus;
        EXPECT_EQ(ded(1, Deduction::NursingCare), c.nursing) << c.bonus;
        EXPECT_EQ(ded(1, Deduction::ChildSupport), c.support) << c.bonus;
        EXPECT_EQ(ded(1, Deduction::SocialInsuranceTotal),
                  c.health + c.pension + c.nursing + c.support);
    }
}

// Health insurance counts the standard bonus amounts of the fiscal year (April
// to March) up to 5,730,000 together; earlier bonuses are found by record ID
// in this year's file and, for a bonus paid January to March, in the year
// before's.
TEST_F(PayrollTest, TheHealthBonusCapIsSharedByTheFiscalYear) {
    struct Earlier {
        bool previousYear;
        int bonus;       // 1 summer, 2 winter, 3 the third
        int month, day;  // its pay date
    };
    struct Case {
        const char* what;
        int bonus, month, day; // this bonus and its pay date
        Earlier earlier;
        std::int32_t health;   // 5% of the base
    };
    const Case cases[] = {
        {"after 4,000,000 in July", 2, 12, 10, {false, 1, 7, 10}, 86500},       // 1,730,000
        {"February counts last July", 3, 2, 20, {true, 1, 7, 10}, 86500},
        {"February, last March is another year", 3, 2, 20, {true, 1, 3, 10}, 150000},
        {"a bonus on the same day is not earlier", 2, 7, 10, {false, 1, 7, 10}, 150000},
        {"one day later it is", 2, 7, 11, {false, 1, 7, 10}, 86500},
        {"a January bonus counts for March", 3, 3, 1, {false, 2, 1, 15}, 86500},
        {"a March bonus does not count for July", 1, 7, 10, {false, 3, 3, 1}, 150000},
    };
    const std::filesystem::path previousFile = dir / "令和7年給与･賞与.dat";
    period.basicInfo().set(BasicInfo::Real::ChildSupportRate, 0.115);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(yearFile);
        std::filesystem::remove(previousFile);
        createYearlyFile(yearFile);
        createYearlyFile(previousFile);
        header = FileHeader{};

        // The earlier bonus: 4,000,000 for the same person in another slot.
        PeriodBlock earlier;
        EmployeeRecord then = earlier.employee(5);
        then.set(Emp::Text::RecordId, "260401_090000");
        then.set(Emp::Byte::Status, 1);
        earlier.payment(5).set(Payment::TaxableTotal, 4000999);
        const std::filesystem::path file = c.earlier.previousYear ? previousFile : yearFile;
        FileHeader stored = readHeader(file);
        stored.setBonusDate(c.earlier.bonus, c.earlier.month, c.earlier.day);
        savePeriod(file, stored, 12 + c.earlier.bonus, earlier);
        if (!c.earlier.previousYear)
            header = stored;
        header.setBonusDate(c.bonus, c.month, c.day);

        EmployeeRecord e = employee(1, 1, "260401_090000");
        e.set(Emp::Byte::HealthInsurance, 1);
        e.set(Emp::Byte::WelfarePension, 1);
        period.payment(1).set(Payment::Bonus, 3000000);
        layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
        payroll(12 + c.bonus).CalcBonus(1);
        EXPECT_EQ(ded(1, Deduction::HealthInsurance), c.health);
        EXPECT_EQ(ded(1, Deduction::WelfarePension), 137250) << "pension keeps 1,500,000 per bonus";
        // 子育て支援金 shares the health insurance base: 0.115% of 1,730,000
        // (1,989.5) or of 3,000,000, the half yen dropped.
        EXPECT_EQ(ded(1, Deduction::ChildSupport), c.health == 86500 ? 1989 : 3450);
    }
}

TEST_F(PayrollTest, ADirectorsRemunerationIsLeftOutOfEmploymentInsurance) {
    EmployeeRecord e = employee(1, 1, "260401_090000");
    e.set(Emp::Byte::EmploymentInsurance, 1);
    period.payment(1).set(Payment::Bonus, 200000);
    period.payment(1).set(Payment::OfficerBonus, 300000);
    layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
    payroll(14).CalcBonus(1);
    EXPECT_EQ(pay(1, Payment::Total), 500000);
    EXPECT_EQ(ded(1, Deduction::EmploymentInsurance), 1000); // 0.5% of 200,000

    // With 役員報酬 out of the layout it is neither paid nor taken back out.
    layout.list(LayoutGroup::Payment)[1].used[0] = false;
    layout.apply();
    period.payment(1).set(Payment::OfficerBonus, 300000);
    payroll(14).CalcBonus(1);
    EXPECT_EQ(pay(1, Payment::Total), 200000);
    EXPECT_EQ(ded(1, Deduction::EmploymentInsurance), 1000);
}

TEST_F(PayrollTest, BonusTaxNeedsThePreviousMonthWithinTenTimes) {
    // June's stored pay after social insurance: 100,000.
    employee(1, 1, "260401_090000");
    period.deduction(1).set(Deduction::AfterSocialInsurance, 100000);
    savePeriod(yearFile, header, 6, period);
    period.deduction(1).clear();
    header.setBonusDate(1, 7, 10);
    layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);

    struct Case {
        std::int32_t bonus;
        bool computed;
        std::int32_t tax;
    };
    // 甲欄, 0 dependents, previous 100,000: 4.084%.
    for (Case c : {Case{1000000, true, 40840}, Case{1000001, false, 0}}) {
        period.payment(1).set(Payment::Bonus, c.bonus);
        EXPECT_EQ(payroll(13).CalcBonus(1), c.computed) << c.bonus;
        EXPECT_EQ(ded(1, Deduction::IncomeTax), c.tax) << c.bonus;
    }
    // A July bonus for someone with no June pay cannot be computed.
    period.employee(1).set(Emp::Text::RecordId, "260401_999999");
    period.payment(1).set(Payment::Bonus, 1000);
    EXPECT_FALSE(payroll(13).CalcBonus(1));
    // Once switched to manual entry the question does not come back.
    period.deduction(1).set(Deduction::IncomeTax, 50);
    period.deduction(1).setManual(Deduction::IncomeTax, true);
    EXPECT_TRUE(payroll(13).CalcBonus(1));
    EXPECT_EQ(ded(1, Deduction::IncomeTax), 50);
    EXPECT_EQ(ded(1, Deduction::Total), 50);
}

TEST_F(PayrollTest, AJanuaryBonusReadsDecemberOfThePreviousYearsFile) {
    std::filesystem::path previous = dir / "令和7年給与･賞与.dat";
    createYearlyFile(previous);
    employee(1, 1, "260401_090000");
    period.deduction(1).set(Deduction::AfterSocialInsurance, 300000);
    FileHeader h;
    savePeriod(previous, h, 12, period);
    period.deduction(1).clear();
    header.setBonusDate(3, 1, 15);
    layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
    period.payment(1).set(Payment::Bonus, 500000);
    EXPECT_TRUE(payroll(15).CalcBonus(1));
    EXPECT_EQ(ded(1, Deduction::IncomeTax), 30630); // 6.126% (甲, 0 dependents, 260,000..309,000)

    std::filesystem::remove(previous);
    EXPECT_FALSE(payroll(15).CalcBonus(1));
    EXPECT_EQ(payroll(15).recalculateAll(nullptr), std::vector<int>{1});
}

TEST(Premiums, AutoSetFromTheGradeTable) {
    const ReferenceTables tables = loadReferenceTables({executableDir()});
    const HealthGradeTable& grades = *tables.healthGrades;
    const PremiumRates rates{4.095, 0.75, 7.852, 1.5};
    // Grade 21: 280,000 yen.
    ASSERT_EQ(grades.grades[20].standard, 280000);
    Premiums p = autoSetPremiums(grades, 21, rates);
    EXPECT_EQ(p.health, 11466);
    EXPECT_EQ(p.nursing, 2100);
    EXPECT_EQ(p.pension, 21986); // 7.852% of 280,000 = 21,985.6, raised
    EXPECT_EQ(p.fund, 4200);

    // Grade 3 (78,000) lies below the pension range: pension uses grade 4's
    // 88,000.
    ASSERT_EQ(grades.grades[2].standard, 78000);
    Premiums low = autoSetPremiums(grades, 3, rates);
    EXPECT_EQ(low.health, 3194);  // 4.095% of 78,000 = 3,194.1
    EXPECT_EQ(low.pension, 6910); // 7.852% of 88,000 = 6,909.76
    // Grade 50 lies above it: pension uses grade 35's 650,000.
    Premiums high = autoSetPremiums(grades, 50, rates);
    EXPECT_EQ(high.pension, 51038); // 7.852% of 650,000
    EXPECT_EQ(high.health, 56920); // 4.095% of 1,390,000 = 56,920.5: half a yen is dropped
    EXPECT_THROW(autoSetPremiums(grades, 0, rates), std::out_of_range);
}

// --- tax tables by the pay date's year ----------------------------------------

TEST_F(PayrollTest, TheTaxTablesAreThoseOfTheYearThePeriodIsPaidIn) {
    // A 2027 pair in its year folder: one salary cell marked, every 甲 bonus rate 50%.
    const std::filesystem::path folder = dir / "tables" / "2027";
    std::filesystem::create_directories(folder);
    SalaryTaxTable salary = *tables.salaryTax;
    salary.rows[1].kou[0] = 2027;
    BonusTaxTable bonus = *tables.bonusTax;
    for (auto* rows : {&bonus.kou, &bonus.kouExtended})
        for (BonusTaxTable::KouRow& row : *rows)
            row.rate = 0.5;
    for (const auto& [name, bytes] : {std::pair{kSalaryTaxTable.name, salary.serialize()},
                                      std::pair{kBonusTaxTable.name, bonus.serialize()}})
        writeFileAtomically(folder / name, std::string(bytes.begin(), bytes.end()));
    ReferenceTables withYear = loadReferenceTables({executableDir(), dir / "tables"});
    ASSERT_EQ(withYear.yearSets.size(), 1U);

    const std::int32_t amount = tables.salaryTax->rows[1].lower;
    const std::int32_t base = tables.salaryTax->rows[1].kou[0];
    const auto salaryTax = [&](const ReferenceTables& t, const char* file, int p) {
        return Payroll(PayrollInputs{period, header, settings, layout, t, {executableDir()}, p, dir / file})
            .SalaryTax(amount, 0, 0);
    };
    struct Case {
        const char* file;
        int period;
        bool nextMonth;
        std::int32_t withYear; // with the 2027 pair installed
    };
    for (Case c : {Case{"令和8年給与･賞与.dat", 12, false, base}, {"令和8年給与･賞与.dat", 12, true, 2027},
                   {"令和8年給与･賞与.dat", 11, true, base}, {"令和9年給与･賞与.dat", 1, false, 2027},
                   {"令和10年給与･賞与.dat", 4, false, 2027}}) {
        period.basicInfo().set(BasicInfo::Int::Payday, 25);
        period.basicInfo().set(BasicInfo::Int::PaydayNextMonth, c.nextMonth ? 1 : 0);
        EXPECT_EQ(salaryTax(withYear, c.file, c.period), c.withYear) << c.file << " " << c.period;
        // Without it the latest pair, 令和8年分, serves every year.
        EXPECT_EQ(salaryTax(tables, c.file, c.period), base) << c.file << " " << c.period;
    }

    // A bonus is dated by the header.
    header.setBonusDate(1, 7, 10);
    const std::int32_t previous = 300000;
    const auto bonusTax = [&](const char* file) {
        return Payroll(PayrollInputs{period, header, settings, layout, withYear, {executableDir()}, 13, dir / file})
            .BonusTaxFromTable(previous, 100000, 0, 0);
    };
    EXPECT_EQ(bonusTax("令和8年給与･賞与.dat"),
              static_cast<std::int32_t>(tables.bonusTax->rate(previous, 0, 0) * 100000 + 0.000001));
    EXPECT_EQ(bonusTax("令和9年給与･賞与.dat"), 50000);

    // The year's file gone since the start: no tax, as for the tables beside the others.
    std::filesystem::remove(folder / kSalaryTaxTable.name);
    EXPECT_EQ(salaryTax(withYear, "令和9年給与･賞与.dat", 1), 0);
}
