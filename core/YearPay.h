#pragma once

#include "EraCalendar.h"
#include "YearlyDataFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pay of a calendar year by pay date. A salary month is paid on the
// period's pay day of that month, or of the following month when the period
// says so (December's salary then belongs to the next year); a bonus on the
// date in the file header. The year's pay can therefore span two yearly files
// (翌月払い, or an era change in the year).
namespace paydesk {

// Pay date of period 1..15 of the yearly file of that era year; none for a
// bonus without a date or a salary month whose basic info or pay day is not
// set. A pay day beyond the month's end (31 = month end) falls on its last day.
std::optional<Date> periodPayDate(int period, const EraYear& fileEra, const BasicInfo& info,
                                  const FileHeader& header);

// The calendar year the period of that yearly file is paid in: by its pay
// date, else (a bonus without a date, basic info not set) the file's year;
// none for a name that is not a yearly file's.
std::optional<int> periodPayYear(int period, const std::filesystem::path& yearFile, const BasicInfo& info,
                                 const FileHeader& header);

// The salary month whose 社保控除後計 a bonus paid in the given month is taxed
// by (前月の給与): the month before in the same yearly file; 0 stands for
// December of the file of the calendar year before.
constexpr int bonusBaseMonth(int bonusMonth) { return bonusMonth - 1; }

// The employee's 社保控除後計 in a period; 0 when his record ID is not there.
std::int32_t afterSocialOf(const PeriodBlock& block, std::string_view recordId);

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
    std::vector<std::filesystem::path> files; // the yearly files holding pay of the year
    std::vector<EmployeeYear> employees;       // in order of first appearance
    // One per 社員コード held by more than one record ID in the year (UTF-8).
    std::vector<std::string> warnings;
};

// Reads the saved periods of the data folder whose pay date is in the
// calendar year. Throws IoError for a file that cannot be read.
YearPay collectYearPay(const std::filesystem::path& dataFolder, int year);

} // namespace paydesk
