#pragma once

#include "EraCalendar.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The number and time rules every screen shares: typed text to numbers and
// back, the numeric input check of a field, rounding of yen, the overwrite
// typing rule and the payday texts. Typed text is code page 932; the digits,
// signs and separators it is read for are ASCII.
namespace paydesk {

class MessageBox;

// A text that is not a number where one is required.
class ConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Removes every "," and blank.
std::string stripSeparators(std::string_view text);

// Empty text gives 0; otherwise the text without separators as an Int32.
// Throws ConversionError for anything else, std::range_error beyond Int32.
std::int32_t parseInteger(std::string_view text);

// Like parseInteger, but trims first; an empty trimmed text gives 0.
std::int32_t parseAmount(std::string_view text);

// Decimal number; reads hours:minutes when the text holds ":". A second
// sign or point shows "入力エラー" and gives 0. Messages go to the box when
// one is given.
double parseDecimal(std::string_view text, MessageBox* messages = nullptr);

// Hours from "h:mm" (1:45 gives 1.75, -0:30 gives -0.5) or from a decimal.
double parseTime(std::string_view text, MessageBox* messages = nullptr);

// Allowed integer digits of a field format code (tens = width, units =
// decimals; 52 and 63 are special).
int allowedIntegerDigits(int formatCode);

// Normalises what was typed into a numeric field of the format code. Returns
// the normalised text, or empty text after showing the reason.
std::string numericInputCheck(std::string_view text, int formatCode, MessageBox& messages);

// Hours as text of width 6: style 0 "%6.2f", style 1 "h:mm" right-aligned.
// NaN, infinite or beyond a billion hours throws std::range_error.
std::string formatTime(double hours, int timeStyle);

// Days and counts as "%6.2f".
std::string formatFixed2(double value);

// The value with thousands separators, right-aligned in width ("%*.0n").
std::string formatAmount(int width, std::int64_t value);

// The rounding rules of yen amounts, by rule number: 1 ceiling, 2 half away
// from zero, any other truncation toward zero after moving the value
// 0.000001 away from zero. The value is first fixed to whole millionths of a
// yen, so that the binary error of a product (0.1 x 10 is a little over 1)
// never moves it across a boundary. Throws std::range_error beyond Int32
// (checked before any conversion) and for NaN or infinity.
std::int32_t roundYen(int rule, long double value);

// Premium rounding: a fraction of 0.50 yen or less is dropped, of 0.51 or
// more raised (truncate x + 0.49 away from zero).
std::int32_t RoundPremium(long double value);

// Text amount typed into the grid, to yen by the truncation rule.
std::int32_t TruncateAmount(double value);

// The three rounding rules of the settings.
struct Rounding {
    int hasuuSik = 1; // payments
    int hasuuGen = 0; // reductions
    int hasuuKou = 0; // deductions

    std::int32_t RoundPayment(long double product) const { return roundYen(hasuuSik, product); }
    std::int32_t RoundReduction(long double product) const { return roundYen(hasuuGen, product); }
    std::int32_t RoundDeduction(long double product) const { return roundYen(hasuuKou, product); }
};

// The overwrite typing rule of edit fields. The text is code page 932 bytes;
// caret and selection are byte positions.
struct OverwriteState {
    std::string text;
    std::size_t caret = 0;
    std::size_t selectionLength = 0;
    std::optional<std::size_t> pendingTrail; // where the second byte goes
};

// Applies one typed byte. Returns false when the key is to be inserted as
// usual (whole text selected, or caret at the end with nothing pending);
// true when the rule wrote it and the key is consumed.
bool overwriteTyping(OverwriteState& state, unsigned char key);

struct PaydayTexts {
    std::string year;  // era year, "%2d"
    std::string month; // "%2d"
    std::string day;   // "%2d"
};

// The payday of a salary period: the period's month (or the next one when
// the payday falls in the following month), the payday of the basic info,
// and 31 as the month's last day.
PaydayTexts paydayTexts(const EraYear& era, int period, int payday, bool nextMonth);

// Days in a month of a Gregorian year.
int daysInMonth(int year, int month);

// Whether the date exists in the calendar (1868 onwards, the first era).
bool isRealDate(const Date& date);
// Dates kept in a record as an Int32 yyyymmdd, 0 = none: none for 0 or a
// number that is not a real date.
std::optional<Date> dateFromYmd(std::int32_t yyyymmdd);
std::int32_t ymdOf(const Date& date);
// "2026-12-31": how dates stand in the text files and the year-end's forms.
std::string isoDate(const Date& date);

} // namespace paydesk
