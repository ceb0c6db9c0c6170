#pragma once

#include "EraCalendar.h"
#include "InputHelpers.h"
#include "Records.h"
#include "YearlyDataFile.h"

#include <string>
#include <string_view>

// The rules of the print dialog that need no screen: the report kind of its
// Tag, the default pay date, the comment's line limit and the position
// correction steps.
namespace paydesk::report {

enum class ReportKind {
    Roster = 1,
    Payslips = 2,
    Ledger = 4,
    MonthlyList = 5,
    TransferList = 6,
    Denominations = 7,
};

inline int reportKindOf(int tag) { return tag / 100; }
inline int kindArgumentOf(int tag) { return tag % 100; }

// The pay date printed on payslips by default, each part "%2d": a bonus's
// pay month and day from the header; a salary month's pay day, in the
// following month when the basic info says so. A month-end pay day is the
// month's last day, February's by the calendar year of the era date.
PaydayTexts defaultPayDate(int period, const BasicInfo& info, const FileHeader& header, const EraYear& era);

inline constexpr int kCommentMaxLines = 5;
inline constexpr int kCommentMaxChars = 170;

// The comment after a change (UTF-8, "\n" between lines): more than five
// lines lose the sixth; exactly five ending in a line break lose that
// break; at most 170 characters.
std::string limitComment(std::string_view utf8);

// The comment's lines, code page 932, at most five.
std::vector<std::string> commentLines(std::string_view utf8);

// A correction in millimetres after one press of an arrow button (±0.1),
// kept on the tenths so that repeated steps do not drift.
double stepCorrection(double mm, int tenths);
// As the edits show it: "%5.1f".
std::string correctionText(double mm);
// As the settings keep it: tenths of a millimetre.
int correctionTenths(double mm);

} // namespace paydesk::report
