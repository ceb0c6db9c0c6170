#include "PrintOptions.h"

#include "Codec.h"

#include <cmath>
#include <cstdio>

namespace paydesk::report {

PaydayTexts defaultPayDate(int period, const BasicInfo& info, const FileHeader& header, const EraYear& era) {
    if (period >= 1 && period <= 12)
        return paydayTexts(era, period, info.get(BasicInfo::Int::Payday),
                           info.get(BasicInfo::Int::PaydayNextMonth) == 1);
    const int month = header.bonusMonth(period - 12);
    int day = header.bonusDay(period - 12);
    if (month >= 1 && month <= 12 && day == 31) {
        const std::optional<int> year = gregorianYear(era.eraName, era.year);
        day = daysInMonth(year.value_or(2000), month);
    }
    auto twoWide = [](int v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%2d", v);
        return std::string(buf);
    };
    return {twoWide(era.year), twoWide(month), twoWide(day)};
}

namespace {

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char ch : s)
        n += (ch & 0xC0) != 0x80;
    return n;
}

std::string utf8Prefix(std::string_view s, std::size_t chars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars)
                return std::string(s.substr(0, i));
            ++n;
        }
    }
    return std::string(s);
}

} // namespace

std::string limitComment(std::string_view utf8) {
    std::string text = utf8Length(utf8) > static_cast<std::size_t>(kCommentMaxChars)
                           ? utf8Prefix(utf8, static_cast<std::size_t>(kCommentMaxChars))
                           : std::string(utf8);
    // Lines as a memo counts them: a final line break opens no new line.
    int lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        if (++lines == kCommentMaxLines && i + 1 < text.size()) {
            text.erase(i); // the sixth line and anything after it
            return text;
        }
    }
    if (!text.empty() && text.back() != '\n')
        ++lines;
    if (lines == kCommentMaxLines && !text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<std::string> commentLines(std::string_view utf8) {
    std::vector<std::string> lines;
    std::string line;
    for (char ch : utf8) {
        if (ch == '\r')
            continue;
        if (ch == '\n') {
            lines.push_back(toCp932(line));
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty())
        lines.push_back(toCp932(line));
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.size() > static_cast<std::size_t>(kCommentMaxLines))
        lines.resize(kCommentMaxLines);
    return lines;
}

double stepCorrection(double mm, int tenths) { return (std::round(mm * 10.0) + tenths) / 10.0; }

std::string correctionText(double mm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.1f", mm);
    return buf;
}

int correctionTenths(double mm) { return static_cast<int>(std::lround(mm * 10.0)); }

} // namespace paydesk::report
