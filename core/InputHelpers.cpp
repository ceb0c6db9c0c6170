#include "InputHelpers.h"

#include "Codec.h"
#include "Messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace paydesk {
namespace {

constexpr std::string_view kInputError = "入力エラー";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

void tell(MessageBox* messages, std::string_view text) {
    if (messages)
        messages->error(text);
}

std::int32_t toInt32(long long v) {
    if (v < INT32_MIN || v > INT32_MAX)
        throw std::range_error("amount beyond the 32-bit range");
    return static_cast<std::int32_t>(v);
}

} // namespace

std::string stripSeparators(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ',' && c != ' ')
            out += c;
    return out;
}

std::int32_t parseInteger(std::string_view text) {
    if (text.empty())
        return 0;
    std::string s = stripSeparators(text);
    std::string_view v = s;
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    long long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec == std::errc::invalid_argument || p != v.data() + v.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    if (ec == std::errc::result_out_of_range)
        throw std::range_error("integer beyond the 32-bit range");
    return toInt32(n);
}

std::int32_t parseAmount(std::string_view text) {
    text = trim(text);
    return text.empty() ? 0 : parseInteger(text);
}

double parseDecimal(std::string_view text, MessageBox* messages) {
    if (text.find(':') != std::string_view::npos)
        return parseTime(text, messages);
    std::string s = stripSeparators(text);
    std::string read;
    bool sign = false, point = false;
    for (char c : s) {
        if (c == '+' || c == '-') {
            if (sign) {
                tell(messages, kInputError);
                return 0;
            }
            sign = true;
        } else if (c == '.') {
            if (point) {
                tell(messages, kInputError);
                return 0;
            }
            point = true;
        } else if (!isDigit(c)) {
            break;
        }
        read += c;
    }
    if (!read.empty() && (read.back() == '+' || read.back() == '-'))
        read.pop_back();
    std::string_view v = read;
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty() || v == "-" || v == "." || v == "-.")
        return 0;
    double d = 0;
    std::from_chars(v.data(), v.data() + v.size(), d);
    return d;
}

double parseTime(std::string_view text, MessageBox* messages) {
    text = trim(text);
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return parseDecimal(text, messages);
    if (text.find(':', colon + 1) != std::string_view::npos) {
        tell(messages, kInputError);
        return 0;
    }
    std::string_view hoursText = trim(text.substr(0, colon));
    const bool negative = !hoursText.empty() && hoursText.front() == '-';
    const double hours = std::abs(static_cast<double>(parseInteger(hoursText)));
    const double minutes = parseDecimal("0" + std::string(text.substr(colon + 1)), messages) / 60.0;
    return negative ? -(hours + minutes) : hours + minutes;
}

int allowedIntegerDigits(int formatCode) {
    switch (formatCode) {
    case 52:
    case 63:
        return 2;
    case 70:
        return 6;
    case 90:
        return 7;
    default: {
        const int width = formatCode / 10;
        const int decimals = formatCode % 10;
        return decimals > 0 ? width - decimals - 1 : width;
    }
    }
}

std::string numericInputCheck(std::string_view typed, int formatCode, MessageBox& messages) {
    std::string text(trim(stripSeparators(typed)));
    text.resize(byteLimitedLength(text, 9));
    if (text.empty())
        return {};

    const auto count = [&](char c) { return std::count(text.begin(), text.end(), c); };
    if (count('.') + count(':') > 1 || count('-') > 1) {
        messages.error("．や：又は符号(－)が重複しています。");
        return {};
    }
    const std::size_t sep = text.find_first_of(".:");
    if (sep != std::string::npos && text[sep] == ':') {
        std::string minutes;
        for (char c : text.substr(sep + 1))
            if (isDigit(c) && minutes.size() < 9)
                minutes += c;
        if (!minutes.empty() && std::stoll(minutes) > 59) {
            messages.error("分の入力が59を超えています。");
            return {};
        }
    }
    const std::size_t minus = text.find('-');
    if (minus != std::string::npos && minus != 0) {
        messages.error("符号(－)の位置が不正です。");
        return {};
    }

    std::string digits = text.substr(minus == 0 ? 1 : 0, (sep == std::string::npos ? text.size() : sep) - (minus == 0 ? 1 : 0));
    std::string integerPart = (minus == 0 ? "-0" : "0") + digits;
    std::string separator = sep == std::string::npos ? "" : text.substr(sep, 1);
    std::string fraction = sep == std::string::npos ? "" : text.substr(sep + 1, static_cast<std::size_t>(formatCode % 10));

    long long value = 0;
    std::string_view unsignedPart = std::string_view(integerPart).substr(minus == 0 ? 1 : 0);
    auto [p, ec] = std::from_chars(unsignedPart.data(), unsignedPart.data() + unsignedPart.size(), value);
    if (ec != std::errc() || p != unsignedPart.data() + unsignedPart.size())
        throw ConversionError("'" + std::string(typed) + "' is not a valid number");
    int digitCount = value == 0 ? 1 : static_cast<int>(std::to_string(value).size());
    if (digitCount > allowedIntegerDigits(formatCode)) {
        messages.error("入力した数値が上限を超えました。");
        return {};
    }
    return integerPart + separator + fraction;
}

std::string formatTime(double hours, int timeStyle) {
    // Hours come from a checked record or a checked field; anything else
    // is damaged data and has no text.
    if (!std::isfinite(hours) || std::fabs(hours) > 1e9)
        throw std::range_error("hours out of range");
    char buf[64];
    if (timeStyle == 0) {
        std::snprintf(buf, sizeof buf, "%6.2f", hours);
        return buf;
    }
    long long h = static_cast<long long>(std::trunc(hours));
    long long m = std::llround(std::abs(hours - static_cast<double>(h)) * 60.0);
    if (m == 60) { // 1.9999 is 2:00, not 1:60
        h += hours < 0 ? -1 : 1;
        m = 0;
    }
    char hm[48];
    std::snprintf(hm, sizeof hm, "%s%lld:%.2lld", (hours < 0 && h == 0) ? "-" : "", h, m);
    std::snprintf(buf, sizeof buf, "%6s", hm);
    return buf;
}

std::string formatFixed2(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.2f", value);
    return buf;
}

std::string formatAmount(int width, std::int64_t value) {
    const auto raw = static_cast<unsigned long long>(value);
    std::string digits = std::to_string(value < 0 ? 0ULL - raw : raw);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    if (value < 0)
        grouped.insert(grouped.begin(), '-');
    if (static_cast<int>(grouped.size()) < width)
        grouped.insert(0, static_cast<std::size_t>(width) - grouped.size(), ' ');
    return grouped;
}

namespace {

// Beyond twice the 32-bit range no rounding can bring a value back into it;
// refusing it here also keeps the conversion to millionths from overflowing.
void checkRoundable(long double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 4294967296.0L)
        throw std::range_error("amount beyond the 32-bit range");
}

} // namespace

std::int32_t roundYen(int rule, long double value) {
    checkRoundable(value);
    // Whole millionths of a yen: no rate or hour count of the program has
    // more decimals than that, so every exact boundary lands on one.
    const long long micro = std::llround(value * 1000000.0L);
    const long long magnitude = micro < 0 ? -micro : micro;
    const bool negative = micro < 0;
    long long yen = 0;
    switch (rule) {
    case 1: // ceiling: away from zero above, toward zero below
        yen = negative ? magnitude / 1000000 : (magnitude + 999999) / 1000000;
        break;
    case 2:
        yen = (magnitude + 500000) / 1000000;
        break;
    default:
        yen = (magnitude + 1) / 1000000;
        break;
    }
    return toInt32(negative ? -yen : yen);
}

std::int32_t RoundPremium(long double value) {
    checkRoundable(value);
    const long long micro = std::llround(value * 1000000.0L);
    const long long magnitude = micro < 0 ? -micro : micro;
    const long long yen = (magnitude + 490000) / 1000000;
    return toInt32(micro < 0 ? -yen : yen);
}

std::int32_t TruncateAmount(double value) { return roundYen(0, value); }

bool overwriteTyping(OverwriteState& s, unsigned char key) {
    const bool wholeSelected = !s.text.empty() && s.selectionLength == s.text.size();
    if (wholeSelected || (s.caret >= s.text.size() && !s.pendingTrail))
        return false;
    const char byte = static_cast<char>(key);
    if (s.pendingTrail) {
        const std::size_t pos = *s.pendingTrail;
        if (pos < s.text.size())
            s.text[pos] = byte;
        else
            s.text.push_back(byte);
        s.caret = pos + 1;
        s.pendingTrail.reset();
        return true;
    }
    const std::size_t pos = s.caret;
    const bool replacedLead = isLeadByte(static_cast<unsigned char>(s.text[pos]));
    s.text[pos] = byte;
    if (replacedLead && pos + 1 < s.text.size())
        s.text[pos + 1] = ' ';
    s.caret = pos + 1;
    s.selectionLength = 0;
    if (isLeadByte(key)) {
        if (pos + 1 == s.text.size())
            s.text.push_back(' ');
        s.pendingTrail = pos + 1;
    }
    return true;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

bool isRealDate(const Date& d) {
    return d.year >= 1868 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= daysInMonth(d.year, d.month);
}

std::optional<Date> dateFromYmd(std::int32_t v) {
    const Date d{v / 10000, v / 100 % 100, v % 100};
    if (v <= 0 || !isRealDate(d))
        return std::nullopt;
    return d;
}

std::int32_t ymdOf(const Date& d) {
    return d.year * 10000 + d.month * 100 + d.day;
}

std::string isoDate(const Date& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buf;
}

PaydayTexts paydayTexts(const EraYear& era, int period, int payday, bool nextMonth) {
    if (period < 1 || period > 12)
        throw std::out_of_range("payday texts are for salary months");
    int year = era.year;
    int month = period + (nextMonth ? 1 : 0);
    if (month == 13) {
        month = 1;
        ++year;
    }
    int day = payday;
    if (day == 31) {
        // The calendar year from the era calendar, not era year + 1988.
        std::optional<int> calendarYear = gregorianYear(era.eraName, year);
        day = daysInMonth(calendarYear.value_or(year), month);
    }
    auto twoWide = [](int v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%2d", v);
        return std::string(buf);
    };
    return {twoWide(year), twoWide(month), twoWide(day)};
}

} // namespace paydesk
