#include "EraCalendar.h"

#include <gtest/gtest.h>

using namespace paydesk;

TEST(EraCalendar, EraNameAndYearAcrossEraBoundaries) {
    struct Case {
        Date date;
        const char* era;
        int year;
    };
    const Case cases[] = {
        {{1868, 1, 1}, "明治", 1},    {{1912, 7, 29}, "明治", 45}, {{1912, 7, 30}, "大正", 1},
        {{1926, 12, 24}, "大正", 15}, {{1926, 12, 25}, "昭和", 1}, {{1989, 1, 7}, "昭和", 64},
        {{1989, 1, 8}, "平成", 1},    {{2010, 6, 1}, "平成", 22},  {{2019, 4, 30}, "平成", 31},
        {{2019, 5, 1}, "令和", 1},    {{2026, 12, 12}, "令和", 8},
    };
    for (const Case& c : cases) {
        auto era = eraOf(c.date);
        ASSERT_TRUE(era.has_value());
        EXPECT_EQ(era->eraName, c.era) << c.date.year << "-" << c.date.month << "-" << c.date.day;
        EXPECT_EQ(era->year, c.year) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

TEST(EraCalendar, DatesBeforeMeijiHaveNoEra) {
    EXPECT_FALSE(eraOf({1867, 12, 31}).has_value());
    EXPECT_THROW(formatEraDate("ggge", {1867, 12, 31}), std::out_of_range);
}

TEST(EraCalendar, TodayIsInTheEraItsGregorianYearGives) {
    Date now = today();
    auto era = eraOf(now);
    ASSERT_TRUE(era.has_value());
    EXPECT_EQ(gregorianYear(era->eraName, era->year), now.year);
    EXPECT_EQ(formatEraDate("ggge", now), era->eraName + std::to_string(era->year));
}

TEST(EraCalendar, FormatsPatternsWithQuotedLiterals) {
    struct Case {
        const char* pattern;
        Date date;
        const char* text;
    };
    const Case cases[] = {
        {"ggge\"年給与･賞与.dat\"", {2026, 3, 5}, "令和8年給与･賞与.dat"},
        {"ggge\"年\"m\"月\"d\"日\"", {1989, 1, 8}, "平成1年1月8日"},
        {"ggg ee/mm/dd", {1989, 1, 7}, "昭和 64/01/07"},
        {"'e'e", {2019, 5, 1}, "e1"},
        {"yyyy", {2019, 4, 30}, "2019"},
        {"\"unclosed", {2019, 4, 30}, "unclosed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatEraDate(c.pattern, c.date), c.text) << c.pattern;
}

TEST(EraCalendar, GregorianYearOfAnEraYear) {
    EXPECT_EQ(gregorianYear("平成", 1), 1989);
    EXPECT_EQ(gregorianYear("令和", 8), 2026);
    EXPECT_EQ(gregorianYear("昭和", 64), 1989);
    EXPECT_FALSE(gregorianYear("天平", 1).has_value());
}
