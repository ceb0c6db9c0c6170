#include "PrintOptions.h"

#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::report;

TEST(PrintOptions, ReportKindAndArgumentOfTheTag) {
    EXPECT_EQ(reportKindOf(299), 2);
    EXPECT_EQ(kindArgumentOf(299), 99);
    EXPECT_EQ(reportKindOf(513), 5);
    EXPECT_EQ(kindArgumentOf(513), 13);
    EXPECT_EQ(reportKindOf(100), 1);
}

TEST(PrintOptions, DefaultPayDateOfASalaryMonth) {
    struct Case {
        EraYear era;
        int period, payday;
        bool nextMonth;
        const char *year, *month, *day;
    };
    const Case cases[] = {
        {{"令和", 8}, 3, 25, false, " 8", " 3", "25"},
        {{"令和", 8}, 3, 10, true, " 8", " 4", "10"},
        {{"令和", 8}, 12, 5, true, " 9", " 1", " 5"},
        {{"令和", 8}, 4, 31, false, " 8", " 4", "30"},
        {{"令和", 8}, 6, 31, false, " 8", " 6", "30"},
        {{"令和", 8}, 8, 31, true, " 8", " 9", "30"},
        {{"令和", 8}, 11, 31, false, " 8", "11", "30"},
        {{"令和", 8}, 7, 31, false, " 8", " 7", "31"},
        // February by the calendar year: 令和8 is 2026, 令和6 is 2024 (leap).
        {{"令和", 8}, 2, 31, false, " 8", " 2", "28"},
        {{"令和", 6}, 2, 31, false, " 6", " 2", "29"},
        {{"令和", 6}, 1, 31, true, " 6", " 2", "29"},
        // 令和2 is 2020, a leap year; era year + 1988 would be 1990.
        {{"令和", 2}, 2, 31, false, " 2", " 2", "29"},
        {{"令和", 3}, 2, 31, false, " 3", " 2", "28"},
    };
    for (const Case& c : cases) {
        PeriodBlock block;
        BasicInfo info = block.basicInfo();
        info.set(BasicInfo::Int::Payday, c.payday);
        info.set(BasicInfo::Int::PaydayNextMonth, c.nextMonth ? 1 : 0);
        const PaydayTexts t = defaultPayDate(c.period, info, FileHeader{}, c.era);
        EXPECT_EQ(t.year, c.year) << c.era.year << "/" << c.period << "/" << c.payday;
        EXPECT_EQ(t.month, c.month) << c.era.year << "/" << c.period << "/" << c.payday;
        EXPECT_EQ(t.day, c.day) << c.era.year << "/" << c.period << "/" << c.payday;
    }
}

TEST(PrintOptions, DefaultPayDateOfABonusIsItsHeaderDate) {
    FileHeader header;
    header.setBonusDate(1, 7, 10);
    header.setBonusDate(2, 12, 31);
    PeriodBlock block;
    const PaydayTexts summer = defaultPayDate(13, block.basicInfo(), header, {"令和", 8});
    EXPECT_EQ(summer.year, " 8");
    EXPECT_EQ(summer.month, " 7");
    EXPECT_EQ(summer.day, "10");
    EXPECT_EQ(defaultPayDate(14, block.basicInfo(), header, {"令和", 8}).day, "31");
}

TEST(PrintOptions, CommentKeepsFiveLinesAnd170Characters) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"a\nb\nc", "a\nb\nc"},
        {"1\n2\n3\n4\n5\n6", "1\n2\n3\n4\n5"},
        {"1\n2\n3\n4\n5\n6\n7", "1\n2\n3\n4\n5"},
        {"1\n2\n3\n4\n5\n", "1\n2\n3\n4\n5"},
        {"1\n2\n3\n4\n", "1\n2\n3\n4\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limitComment(c.typed), c.kept) << c.typed;
    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "あ";
    EXPECT_EQ(limitComment(wide).size(), 170u * 3);
    EXPECT_EQ(commentLines("一\n二\n\n四\n五\n六").size(), 5u);
    EXPECT_EQ(commentLines("一\r\n二\n").size(), 2u);
    EXPECT_TRUE(commentLines("").empty());
}

TEST(PrintOptions, CorrectionSteps) {
    double v = 0.0;
    for (int i = 0; i < 3; ++i)
        v = stepCorrection(v, -1);
    EXPECT_EQ(correctionText(v), " -0.3");
    EXPECT_EQ(correctionTenths(v), -3);
    for (int i = 0; i < 13; ++i)
        v = stepCorrection(v, +1);
    EXPECT_EQ(correctionText(v), "  1.0");
    EXPECT_EQ(correctionTenths(v), 10);
    EXPECT_EQ(correctionText(0.0), "  0.0");
    EXPECT_EQ(correctionTenths(-1.25), -13);
}
