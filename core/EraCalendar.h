#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Japanese era calendar: era name and era year of a Gregorian date, and
// the era date patterns used for file names, captions and printed dates.
// All texts here are UTF-8; callers that store them convert with Codec.
namespace paydesk {

struct Date {
    int year = 0;  // Gregorian
    int month = 0; // 1..12
    int day = 0;   // 1..31

    friend auto operator<=>(const Date&, const Date&) = default;
};

struct EraYear {
    std::string eraName; // two kanji, e.g. "令和"
    int year = 0;        // 1 for the first (元) year
};

// Today's date in local time.
Date today();

// Era of a date; none before the first day of 明治.
std::optional<EraYear> eraOf(const Date& date);

// Gregorian year of the given era year, or none for an unknown era name.
std::optional<int> gregorianYear(std::string_view eraName, int eraYear);

// Formats a date with an era pattern:
//   ggg, gg  era name          e  era year        ee  era year, two digits
//   m        month             mm month, two digits
//   d        day               dd day, two digits
//   yyyy     Gregorian year    "..." or '...'  copied literally
// Any other character is copied as it stands. Throws std::out_of_range for a
// date before the first era.
std::string formatEraDate(std::string_view pattern, const Date& date);

} // namespace paydesk
