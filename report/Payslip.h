#pragma once

#include "EraCalendar.h"
#include "PageCanvas.h"
#include "PayslipLayout.h"
#include "Records.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Payslips (明細書) of the open period in the two layouts of the continuous
// forms GB1150 (form types 0..3) and GB1172 (4..7). Form types 0 and 4 print
// the data onto the pre-printed form; the others draw the form on plain paper.
namespace paydesk::report {

inline constexpr int kFormTypes = 8;

// The pay date as printed (code page 932): era name and year, month, day.
struct PrintDate {
    std::string eraYear; // e.g. "令和 8"
    std::string month;   // "%2d"
    std::string day;     // "%2d"
};

struct PayslipOptions {
    int formType = 3;                 // 0..7
    std::vector<std::string> comment; // the dialog's comment lines, code page 932
    bool remarksAsComment = false;    // each employee's remarks instead of the comment
    PrintDate date;
    bool wholePagePreview = false; // the lower payslip of a pair 1 mm further down
};

// What one payslip reads besides the canvas; fed by the open period.
struct PayslipInputs {
    PayslipInputs(const PeriodBlock& p, const FileHeader& h, const SettingsRecord& s, const PayslipLayout& l)
        : period(p), header(h), settings(s), layout(l) {}

    const PeriodBlock& period;
    const FileHeader& header;     // the bonus pay dates and the saved periods
    const SettingsRecord& settings;
    const PayslipLayout& layout;  // active layout of the open period's kind
    int currentPeriod = 1;        // 1..15
    EraYear era;                  // of the payroll year (UTF-8 era name)
    std::filesystem::path yearlyFile;
    PayslipOptions options;
    // Reads a stored period of the yearly file for the year-to-date amounts;
    // empty = from yearlyFile, read-only.
    std::function<void(int period, PeriodBlock& block)> readStoredPeriod;
    // Reads December of the yearly file of the calendar year before, which a
    // 翌月払い employer pays in this year; false when there is none. Empty =
    // from the file beside yearlyFile, read-only.
    std::function<bool(PeriodBlock& block)> readPreviousDecember;
};

bool isGb1172(int formType);
// Types 0 and 4: only the data, onto the pre-printed form.
bool isPreprinted(int formType);
// B5 landscape paper (types 1 and 5); A4 portrait otherwise.
bool isB5(int formType);
int payslipsPerSheet(int formType);
// Sheets of a job of that many payslips.
int payslipSheetCount(int formType, int persons);

// The employees of each sheet: pairs in order for two-per-sheet types (0 =
// none for the second of an odd last pair), one each otherwise.
std::vector<std::pair<int, int>> payslipSheets(int formType, const std::vector<int>& slots);

struct YearToDate {
    std::int64_t taxablePay = 0;      // 課税支給合計
    std::int64_t socialInsurance = 0; // 社会保険料計
    std::int64_t incomeTax = 0;       // 所得税
};

// When a stored salary month of the yearly file was paid (periodPayDate);
// none when its basic info gives no date.
using SalaryPayDate = std::function<std::optional<Date>(int month)>;

// The periods of the yearly file before the current one that count towards
// the year-to-date amounts: those paid earlier in the calendar year the
// current period is paid in. A salary month's payslip counts the bonuses paid
// up to its printed day in its pay month; a bonus counts the salary months
// paid on or before its day and the bonuses of earlier months. The current
// salary month's pay date comes from its basic info; a salary month without
// a pay date counts as paid in its own month, before any bonus of it.
std::vector<int> yearToDatePeriods(int currentPeriod, const EraYear& era, const FileHeader& header,
                                   const BasicInfo& currentInfo, int printedDay,
                                   const SalaryPayDate& salaryPayDate);

// Whether December of the file of the calendar year before, paid on that
// date, counts towards the current period's year-to-date (翌月払い).
bool yearToDateCountsPreviousDecember(const Date& decemberPaid, int currentPeriod, const EraYear& era,
                                      const FileHeader& header, const BasicInfo& currentInfo);

// The slot's amounts of the current period plus those of the earlier periods
// in which his record ID occurs.
YearToDate yearToDate(const PayslipInputs& in, int slot);

// One payslip at the canvas's current layout offset.
void renderPayslip(PageCanvas& canvas, const PayslipInputs& in, int slot);

// The printed form alone, both halves of an A4 sheet, for a picture of the
// pre-printed continuous form: the frame and captions of the plain-paper
// types without any data.
void renderBlankForm(PageCanvas& canvas, bool gb1172);

// One sheet: the first employee and, if not 0, the second 148.5 mm lower,
// with the form type's shift.
void renderPayslipSheet(PageCanvas& canvas, const PayslipInputs& in, int first, int second);

} // namespace paydesk::report
