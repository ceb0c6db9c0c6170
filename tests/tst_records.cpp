#include "Codec.h"
#include "Records.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace paydesk;

namespace {

std::int32_t int32In(const PeriodBlock& b, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, b.bytes().data() + offset, 4);
    return v;
}
double doubleIn(const PeriodBlock& b, std::size_t offset) {
    double v;
    std::memcpy(&v, b.bytes().data() + offset, 8);
    return v;
}
std::size_t employeeAt(int slot) { return 400 + static_cast<std::size_t>(slot - 1) * 700; }
std::size_t attendanceAt(int slot) { return 56400 + static_cast<std::size_t>(slot - 1) * 200; }
std::size_t paymentAt(int slot) { return 72400 + static_cast<std::size_t>(slot - 1) * 148; }
std::size_t deductionAt(int slot) { return 84240 + static_cast<std::size_t>(slot - 1) * 136; }

} // namespace

TEST(Records, BasicInfoFieldsSitAtTheirOffsets) {
    PeriodBlock b;
    BasicInfo info = b.basicInfo();
    info.setCompanyName(toCp932("有限会社テスト"));
    info.setBusinessKind(1);
    info.set(BasicInfo::Int::Payday, 25);
    info.set(BasicInfo::Int::ScheduledDays, 21);
    info.set(BasicInfo::Real::ScheduledHours, 168.5);
    info.set(BasicInfo::Int::PaydayNextMonth, 1);
    info.set(BasicInfo::Real::DailyHours, 8.0);
    info.set(BasicInfo::Real::EmploymentRate, 0.5);
    info.set(BasicInfo::Real::HealthRate, 4.925);
    info.set(BasicInfo::Real::NursingRate, 0.81);
    info.set(BasicInfo::Real::PensionRate, 9.15);
    info.set(BasicInfo::Real::FundRate, 1.2);

    EXPECT_EQ(b.bytes()[0], 14); // seven double-byte characters
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.bytes()[1]), 14), toCp932("有限会社テスト"));
    EXPECT_EQ(b.bytes()[60], 1);
    EXPECT_EQ(int32In(b, 64), 25);
    EXPECT_EQ(int32In(b, 68), 21);
    EXPECT_EQ(doubleIn(b, 72), 168.5);
    EXPECT_EQ(int32In(b, 80), 1);
    EXPECT_EQ(doubleIn(b, 96), 8.0);
    EXPECT_EQ(doubleIn(b, 104), 0.5);
    EXPECT_EQ(doubleIn(b, 112), 4.925);
    EXPECT_EQ(doubleIn(b, 120), 0.81);
    EXPECT_EQ(doubleIn(b, 128), 9.15);
    EXPECT_EQ(doubleIn(b, 136), 1.2);
    // (The hours at 72 are a Double and so fill 72..79.)
    for (std::size_t unused : {45u, 59u, 61u, 63u, 84u, 95u, 144u, 399u})
        EXPECT_EQ(b.bytes()[unused], 0) << unused;
    EXPECT_TRUE(b.basicInfo().isSet());
}

TEST(Records, CompanyNameIsCutToFortyFourBytesOnACharacterBoundary) {
    struct Case {
        std::string text;
        std::size_t kept;
    };
    const Case cases[] = {
        {std::string(44, 'A'), 44},
        {std::string(45, 'A'), 44},
        {toCp932("株式会社給与計算サービス東京本社営業部第一課"), 44}, // 22 kanji, 44 bytes
        {"A" + toCp932("株式会社給与計算サービス東京本社営業部第一課"), 43}, // the 22nd kanji straddles
    };
    for (const Case& c : cases) {
        PeriodBlock b;
        b.basicInfo().setCompanyName(c.text);
        EXPECT_EQ(b.basicInfo().companyName(), c.text.substr(0, c.kept));
        EXPECT_EQ(b.bytes()[0], c.kept);
        EXPECT_EQ(b.bytes()[45], 0) << "nothing is written past the field";
    }
}

TEST(Records, EmployeeFieldsSitAtTheirOffsets) {
    PeriodBlock b;
    const int slot = 80;
    EmployeeRecord e = b.employee(slot);
    struct TextCase {
        EmployeeRecord::Text field;
        std::size_t offset;
        std::size_t capacity;
    };
    const TextCase texts[] = {
        {EmployeeRecord::Text::RecordId, 0, 14},     {EmployeeRecord::Text::Code, 15, 11},
        {EmployeeRecord::Text::Name, 27, 17},        {EmployeeRecord::Text::Reading, 45, 13},
        {EmployeeRecord::Text::Department, 59, 17},  {EmployeeRecord::Text::BankName, 228, 25},
        {EmployeeRecord::Text::BankReading, 254, 17}, {EmployeeRecord::Text::BranchName, 272, 25},
        {EmployeeRecord::Text::BranchReading, 298, 17}, {EmployeeRecord::Text::AccountNumber, 317, 8},
        {EmployeeRecord::Text::Remarks, 333, 175},   {EmployeeRecord::Text::CategoryText, 509, 12},
    };
    for (const TextCase& t : texts) {
        std::string full(t.capacity + 5, 'x');
        e.set(t.field, full);
        const std::size_t at = employeeAt(slot) + t.offset;
        EXPECT_EQ(b.bytes()[at], t.capacity) << t.offset;
        EXPECT_EQ(b.bytes()[at + t.capacity], 'x') << t.offset;
        EXPECT_EQ(e.get(t.field), std::string(t.capacity, 'x'));
        e.set(t.field, "");
    }
    e.set(EmployeeRecord::Byte::PayForm, 2);
    e.set(EmployeeRecord::Byte::TaxColumn, 1);
    e.set(EmployeeRecord::Byte::AccountType, 2);
    e.set(EmployeeRecord::Byte::PensionFund, 1);
    e.set(EmployeeRecord::Int::TaxDependents, 3);
    e.set(EmployeeRecord::Int::BasicPay, 250000);
    e.set(EmployeeRecord::Int::LateHourDeduction, 1500);
    e.set(EmployeeRecord::Int::FundPremium, 4200);
    e.set(EmployeeRecord::Int::TransferFee, 330);
    e.setHealthGrade(50);
    const std::size_t base = employeeAt(slot);
    EXPECT_EQ(b.bytes()[base + 82], 2);
    EXPECT_EQ(b.bytes()[base + 84], 1);
    EXPECT_EQ(b.bytes()[base + 316], 2);
    EXPECT_EQ(b.bytes()[base + 220], 1);
    EXPECT_EQ(int32In(b, base + 92), 3);
    EXPECT_EQ(int32In(b, base + 96), 250000);
    EXPECT_EQ(int32In(b, base + 172), 1500);
    EXPECT_EQ(int32In(b, base + 224), 4200);
    EXPECT_EQ(int32In(b, base + 328), 330);
    EXPECT_EQ(b.bytes()[base + 522], 50);
    EXPECT_EQ(b.bytes()[base + 523], 0);
    EXPECT_EQ(e.healthGrade(), 50);
}

TEST(Records, PeriodValuesAndManualFlagsSitAtTheirOffsets) {
    PeriodBlock b;
    const int slot = 2;
    b.attendance(slot).set(Attendance::ScheduledDays, 21);
    b.attendance(slot).set(Attendance::LateHours, 1.75);
    b.attendance(slot).set(Attendance::PaidLeaveLeft, 12.5);
    b.payment(slot).set(Payment::BasicPay, 300000);
    b.payment(slot).set(Payment::AbsenceDeduction, -12000);
    b.payment(slot).set(Payment::Other3, 777);
    b.payment(slot).setManual(Payment::LateDeduction, true);
    b.deduction(slot).set(Deduction::IncomeTax, 6640);
    b.deduction(slot).set(Deduction::InsurablePay, 310000);
    b.deduction(slot).set(Deduction::Other3, 555);
    b.deduction(slot).setManual(Deduction::FixedDeduction3, true);

    EXPECT_EQ(doubleIn(b, attendanceAt(slot)), 21.0);
    EXPECT_EQ(doubleIn(b, attendanceAt(slot) + 104), 1.75);
    EXPECT_EQ(doubleIn(b, attendanceAt(slot) + 112), 12.5);
    EXPECT_EQ(int32In(b, paymentAt(slot)), 300000);
    EXPECT_EQ(int32In(b, paymentAt(slot) + 60), -12000);
    EXPECT_EQ(int32In(b, paymentAt(slot) + 84), 777);
    EXPECT_EQ(b.bytes()[paymentAt(slot) + 132], 1);
    EXPECT_EQ(int32In(b, deductionAt(slot) + 28), 6640);
    EXPECT_EQ(int32In(b, deductionAt(slot) + 64), 310000);
    EXPECT_EQ(int32In(b, deductionAt(slot) + 76), 555);
    EXPECT_EQ(b.bytes()[deductionAt(slot) + 119], 1);
    EXPECT_TRUE(b.payment(slot).manual(Payment::LateDeduction));
    EXPECT_FALSE(b.payment(slot).manual(Payment::BasicPay));
    EXPECT_THROW(b.payment(slot).setManual(Payment::TaxableTotal, true), std::out_of_range);
    EXPECT_THROW(b.deduction(slot).manual(Deduction::VariableDeduction1), std::out_of_range);
}

TEST(Records, ASlotIsInUseWhenItHasARecordId) {
    PeriodBlock b;
    EXPECT_FALSE(b.slotInUse(1));
    b.employee(1).set(EmployeeRecord::Text::RecordId, "100405_093012");
    EXPECT_TRUE(b.slotInUse(1));
    EXPECT_FALSE(b.slotInUse(2));
    EXPECT_THROW(b.employee(0), std::out_of_range);
    EXPECT_THROW(b.employee(81), std::out_of_range);
}

TEST(Records, ClearingTouchesOnlyItsParts) {
    PeriodBlock b;
    b.basicInfo().setCompanyName("X");
    b.employee(80).set(EmployeeRecord::Text::Name, "N");
    b.attendance(1).set(Attendance::WorkedDays, 20);
    b.deduction(80).set(Deduction::Other3, 1);

    b.clearPeriodValues();
    EXPECT_EQ(b.attendance(1).get(Attendance::WorkedDays), 0);
    EXPECT_EQ(b.deduction(80).get(Deduction::Other3), 0);
    EXPECT_EQ(b.employee(80).get(EmployeeRecord::Text::Name), "N");

    b.clearEmployees();
    EXPECT_EQ(b.employee(80).get(EmployeeRecord::Text::Name), "");
    EXPECT_EQ(b.basicInfo().companyName(), "X");

    b.clear();
    EXPECT_EQ(std::count(b.bytes().begin(), b.bytes().end(), 0), static_cast<long>(kBlockSize));
}

TEST(Records, ADamagedLengthByteNeverReadsPastItsField) {
    PeriodBlock b;
    b.bytes()[employeeAt(1) + 15] = 200; // employee code, capacity 11
    EXPECT_EQ(b.employee(1).get(EmployeeRecord::Text::Code).size(), 11u);
}
