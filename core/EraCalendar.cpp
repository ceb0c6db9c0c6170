#include "EraCalendar.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace paydesk {
namespace {

struct Era {
    const char* name;
    Date firstDay;
};

// First days as the Japanese calendar of the platform the data files come
// from counts them; 明治 is taken from the start of 1868.
constexpr std::array<Era, 5> kEras{{
    {"明治", {1868, 1, 1}},
    {"大正", {1912, 7, 30}},
    {"昭和", {1926, 12, 25}},
    {"平成", {1989, 1, 8}},
    {"令和", {2019, 5, 1}},
}};

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

Date today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<EraYear> eraOf(const Date& date) {
    for (auto it = kEras.rbegin(); it != kEras.rend(); ++it) {
        if (date >= it->firstDay)
            return EraYear{it->name, date.year - it->firstDay.year + 1};
    }
    return std::nullopt;
}

std::optional<int> gregorianYear(std::string_view eraName, int eraYear) {
    for (const Era& era : kEras) {
        if (eraName == era.name)
            return era.firstDay.year + eraYear - 1;
    }
    return std::nullopt;
}

std::string formatEraDate(std::string_view pattern, const Date& date) {
    std::optional<EraYear> era = eraOf(date);
    if (!era)
        throw std::out_of_range("date before the first Japanese era");

    std::string out;
    std::size_t i = 0;
    auto runOf = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '"' || c == '\'') {
            std::size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos)
                close = pattern.size();
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t n = runOf(c);
        switch (c) {
        case 'g':
            out += era->eraName;
            break;
        case 'e':
            out += n >= 2 ? twoDigits(era->year) : std::to_string(era->year);
            break;
        case 'm':
            out += n >= 2 ? twoDigits(date.month) : std::to_string(date.month);
            break;
        case 'd':
            out += n >= 2 ? twoDigits(date.day) : std::to_string(date.day);
            break;
        case 'y':
            out += std::to_string(date.year);
            break;
        default:
            out.append(pattern.substr(i, n));
            break;
        }
        i += n;
    }
    return out;
}

} // namespace paydesk
