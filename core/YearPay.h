#pragma once

#include "EraCalendar.h"
#include "YearlyDataFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The pay of a calendar year by pay date. A salary month is paid on the
// period's pay day of that month, or of the following month when the period
// says so (December's salary then belongs to the next year); a bonus on the
// date in the file header. The year's pay can therefore span two yearly files
// (翌月払い, or an era change in the year).
namespace paydesk {

// Pay date of period 1..15 of the yearly file of that era year; none for a
// bonus without a date or a period whose basic info is not set.
std::optional<Date> periodPayDate(int period, const EraYear& fileEra, const BasicInfo& info,
                                  const FileHeader& header);

// One pay of one employee, as the 源泉徴収簿 lists it.
struct PayLine {
    Date payDate;
    std::filesystem::path file;
    int period = 0;  // 1..12 salary month of that file, 13..15 bonus
    bool bonus = false;
    std::int64_t taxablePay = 0;       // 課税支給合計 (総支給金額)
    std::int64_t socialInsurance = 0;  // 社会保険料計
    std::int64_t afterSocial = 0;      // 社保控除後計
    std::int64_t incomeTax = 0;        // 所得税 (算出税額)
    std::int64_t settlement = 0;       // 年調過不足 of that period
    int dependents = 0;                // 扶養親族等の数 then
    bool otsu = false;                 // 乙欄 then
    std::int64_t previousAfterSocial = 0; // a bonus: 前月の社保控除後の給与
};

// One employee of the year, followed by record ID.
struct EmployeeYear {
    std::string recordId;
    std::string code; // 社員コード, code page 932 as stored
    std::string name; // 氏名, code page 932 as stored
    int lastSlot = 0; // slot in the last period that holds him
    std::vector<PayLine> lines; // by pay date, then salary before bonus
};

struct YearPay {
    int year = 0;
    std::vector<std::filesystem::path> files; // the yearly files read
    std::vector<EmployeeYear> employees;       // in order of first appearance
    // "社員コード 0012 が二つの社員 (…, …) にあります。" and the like (UTF-8).
    std::vector<std::string> warnings;
};

// Reads the saved periods of the data folder whose pay date is in the
// calendar year. Throws IoError for a file that cannot be read.
YearPay collectYearPay(const std::filesystem::path& dataFolder, int year);

} // namespace paydesk
