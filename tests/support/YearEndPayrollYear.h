#pragma once

// A small payroll year for the year-end's tests: two monthly-paid employees,
// twelve salary months and a winter bonus saved in the yearly file of 2026,
// with round figures so that the year's totals can be summed by hand.
#include "Codec.h"
#include "Records.h"
#include "YearlyDataFile.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace paydesk::test {

struct YearEndPerson {
    const char* recordId;
    const char* code;
    const char* name;
    int category; // 1 役員
    int birthEra, birthYear, birthMonth, birthDay;
    std::int32_t hiredOn; // yyyymmdd
    // One salary month and the bonus.
    std::int32_t pay, social, tax;
    std::int32_t bonusPay, bonusSocial, bonusTax;
};

inline const YearEndPerson kYamada{
    "260101_090000", "0001", "山田太郎", 2,    3,      55,    4,    1,
    20150401,        300000, 45000,      6000, 500000, 75000, 20000};
inline const YearEndPerson kSuzuki{
    "260101_090001", "0002", "鈴木花子", 1,      4,     2,    7, 15, 0,
    200000,          30000,  3000,       300000, 45000, 10000};

// Writes the employee into the slot with the figures of a salary month (or,
// with bonus, the bonus) as a calculation would have stored them.
inline void putYearEndPerson(PeriodBlock& b, int slot, const YearEndPerson& p, bool bonus,
                             std::int32_t extraPay = 0) {
    using Emp = EmployeeRecord;
    EmployeeRecord e = b.employee(slot);
    e.set(Emp::Text::RecordId, p.recordId);
    e.set(Emp::Text::Code, p.code);
    e.set(Emp::Text::Name, toCp932(p.name));
    e.set(Emp::Byte::Category, static_cast<std::uint8_t>(p.category));
    e.set(Emp::Byte::PayForm, 1);
    e.set(Emp::Byte::Status, 1);
    e.set(Emp::Byte::BirthEra, static_cast<std::uint8_t>(p.birthEra));
    e.set(Emp::Byte::BirthYear, static_cast<std::uint8_t>(p.birthYear));
    e.set(Emp::Byte::BirthMonth, static_cast<std::uint8_t>(p.birthMonth));
    e.set(Emp::Byte::BirthDay, static_cast<std::uint8_t>(p.birthDay));
    e.set(Emp::Int::HiredOn, p.hiredOn);
    e.set(Emp::Int::BasicPay, p.pay);
    const std::int32_t pay = (bonus ? p.bonusPay : p.pay) + extraPay;
    const std::int32_t social = bonus ? p.bonusSocial : p.social;
    const std::int32_t tax = bonus ? p.bonusTax : p.tax;
    b.payment(slot).set(Payment::BasicPay, pay);
    b.payment(slot).set(Payment::TaxableTotal, pay);
    b.payment(slot).set(Payment::Total, pay);
    DeductionRecord d = b.deduction(slot);
    d.set(Deduction::HealthInsurance, social);
    d.set(Deduction::SocialInsuranceTotal, social);
    d.set(Deduction::AfterSocialInsurance, pay - social);
    d.set(Deduction::IncomeTax, tax);
    d.set(Deduction::Total, social + tax);
}

// A period of the two employees with the pay day of the month (or of the
// next month).
inline PeriodBlock yearEndPeriod(bool bonus, bool nextMonth, std::int32_t extraPay = 0) {
    PeriodBlock b;
    BasicInfo info = b.basicInfo();
    info.setCompanyName(toCp932("テスト商事"));
    info.set(BasicInfo::Int::Payday, 25);
    info.set(BasicInfo::Int::PaydayNextMonth, nextMonth ? 1 : 0);
    putYearEndPerson(b, 1, kYamada, bonus, extraPay);
    putYearEndPerson(b, 2, kSuzuki, bonus, extraPay);
    return b;
}

// The yearly file of 2026 in the folder: salary months 1..12 and the bonus
// paid on 10 December. With nextMonth every month is paid in the following
// one, and the previous year's file holds a December (paid in January 2026)
// whose pay is raised by 1,000 so that it can be told apart; this file's
// December, paid in 2027, is raised by 99,000.
inline std::filesystem::path writeYearEndYear(const std::filesystem::path& folder,
                                              bool nextMonth = false) {
    const std::filesystem::path file = folder / "令和8年給与･賞与.dat";
    createYearlyFile(file);
    FileHeader h;
    for (int month = 1; month <= 12; ++month)
        savePeriod(file, h, month,
                   yearEndPeriod(false, nextMonth, nextMonth && month == 12 ? 99000 : 0));
    h.setBonusDate(1, 12, 10);
    savePeriod(file, h, 13, yearEndPeriod(true, false));
    if (nextMonth) {
        const std::filesystem::path previous = folder / "令和7年給与･賞与.dat";
        createYearlyFile(previous);
        FileHeader ph;
        savePeriod(previous, ph, 12, yearEndPeriod(false, true, 1000));
    }
    return file;
}

} // namespace paydesk::test
