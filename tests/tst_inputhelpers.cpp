#include "Codec.h"
#include "InputHelpers.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::ScriptedMessages;

TEST(Rounding, EachRuleAtItsBoundaries) {
    struct Case {
        int rule;
        long double value;
        std::int32_t yen;
    };
    const Case cases[] = {
        // ceiling
        {1, 10383.25L, 10384}, {1, 129675.0L, 129675}, {1, -6818.5L, -6818}, {1, 0.000001L, 1},
        // half away from zero
        {2, 10383.25L, 10383}, {2, -6818.5L, -6819}, {2, 1874.5L, 1875}, {2, 1874.49L, 1874},
        {2, 1.5L, 2},
        // truncation, with 0.000001 counted toward the next yen
        {0, -6818.5L, -6818}, {0, 1874.52L, 1874}, {0, 0.9999999L, 1}, {0, 0.999998L, 0},
        {0, -0.9999999L, -1}, {7, 2.7L, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundYen(c.rule, c.value), c.yen) << "rule " << c.rule << " " << static_cast<double>(c.value);
    EXPECT_THROW(roundYen(0, 3e9L), std::range_error);
}

TEST(Rounding, ProductsThatAreInexactInBinaryKeepTheirExactBoundaries) {
    // 0.1 h x 10 yen is a little over 1 in binary; 0.5 x 3 and the others
    // are the products the rules are specified with.
    struct Case {
        int rule;
        double a;
        double b;
        std::int32_t yen;
    };
    const Case cases[] = {
        {1, 0.1, 10, 1},        {1, 0.7, 10, 7},       {1, 1.1, 3, 4},      {0, 0.5, 3, 1},
        {2, 0.5, 3, 2},         {0, 0.3, 3, 0},        {2, 0.15, 10, 2},    {1, 10.25, 1013, 10384},
        {2, 10.25, 1013, 10383}, {0, 0.6 / 100, 312420, 1874}, {2, 0.6 / 100, 312420, 1875},
        {1, 123.5, 1050, 129675}, {1, 0.29, 100, 29}, {0, 0.29, 100, 29},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundYen(c.rule, static_cast<long double>(c.a) * c.b), c.yen)
            << "rule " << c.rule << " " << c.a << " x " << c.b;
    }
}

TEST(Rounding, PremiumsDropHalfAYenAndRaiseMore) {
    struct Case {
        long double value;
        std::int32_t yen;
    };
    for (Case c : {Case{1234.50L, 1234}, {1234.51L, 1235}, {11466.0L, 11466}, {-1234.51L, -1235},
                   {1234.49L, 1234}, {0.0L, 0}}) {
        EXPECT_EQ(RoundPremium(c.value), c.yen) << static_cast<double>(c.value);
    }
    // Rates and remunerations as the auto set forms them.
    EXPECT_EQ(RoundPremium(4.095L / 100 * 280000), 11466);
    EXPECT_EQ(RoundPremium(0.75L / 100 * 280000), 2100);
    EXPECT_EQ(RoundPremium(static_cast<long double>(1234.51)), 1235);
    EXPECT_EQ(RoundPremium(static_cast<long double>(1234.50)), 1234);
}

TEST(InputHelpers, ParsesIntegersAndAmounts) {
    EXPECT_EQ(parseInteger(""), 0);
    EXPECT_EQ(parseInteger("1,234"), 1234);
    EXPECT_EQ(parseInteger(" -12 "), -12);
    EXPECT_THROW(parseInteger("12a"), ConversionError);
    EXPECT_THROW(parseInteger("99999999999"), std::range_error);
    EXPECT_EQ(parseAmount("   "), 0);
    EXPECT_EQ(parseAmount(" 1,000,000 "), 1000000);
    EXPECT_EQ(stripSeparators("1, 2,3"), "123");
}

TEST(InputHelpers, ParsesDecimalsAndTimes) {
    struct Case {
        const char* text;
        double value;
        bool error;
    };
    const Case cases[] = {
        {"1.75", 1.75, false}, {"1:45", 1.75, false}, {"-0:30", -0.5, false}, {"07:45", 7.75, false},
        {"5-", 5.0, false},    {"-", 0.0, false},     {"", 0.0, false},     {"1,234.5", 1234.5, false},
        {"12abc", 12.0, false}, {"1.5.2", 0.0, true}, {"-5-", 0.0, true},   {"1:2:3", 0.0, true},
        {":30", 0.5, false},   {"+3", 3.0, false},
    };
    for (const Case& c : cases) {
        ScriptedMessages m;
        EXPECT_DOUBLE_EQ(parseDecimal(c.text, &m), c.value) << c.text;
        EXPECT_EQ(m.texts(), c.error ? std::vector<std::string>{"入力エラー"} : std::vector<std::string>{})
            << c.text;
    }
}

TEST(InputHelpers, NumericInputCheckNormalisesOrExplains) {
    struct Case {
        const char* typed;
        int code;
        const char* result;
        const char* message; // empty: none
    };
    const Case cases[] = {
        {"1,234", 90, "01234", ""},
        {"1234567", 90, "01234567", ""},
        {"12345678", 90, "", "入力した数値が上限を超えました。"},
        {"123456", 70, "0123456", ""},
        {"1234567", 70, "", "入力した数値が上限を超えました。"},
        {"1.5.2", 52, "", "．や：又は符号(－)が重複しています。"},
        {"1:30.5", 62, "", "．や：又は符号(－)が重複しています。"},
        {"--1", 90, "", "．や：又は符号(－)が重複しています。"},
        {"5-", 90, "", "符号(－)の位置が不正です。"},
        {"7:75", 62, "", "分の入力が59を超えています。"},
        {"7:45", 62, "07:45", ""},
        {"123.456", 62, "0123.45", ""},
        {"1234.5", 62, "", "入力した数値が上限を超えました。"},
        {"-3.5", 52, "-03.5", ""},
        {"4.0955", 63, "04.095", ""},
        {"31", 20, "031", ""},
        {"123", 20, "", "入力した数値が上限を超えました。"},
        {"", 90, "", ""},
        {" , ", 90, "", ""},
        {"0000000012", 90, "0000000001", ""}, // only the first nine characters count
    };
    for (const Case& c : cases) {
        ScriptedMessages m;
        EXPECT_EQ(numericInputCheck(c.typed, c.code, m), c.result) << c.typed << " / " << c.code;
        std::vector<std::string> expected;
        if (*c.message)
            expected.push_back(c.message);
        EXPECT_EQ(m.texts(), expected) << c.typed << " / " << c.code;
    }
}

TEST(InputHelpers, FormatsTimesInBothStyles) {
    struct Case {
        double hours;
        int style;
        const char* text;
    };
    const Case cases[] = {
        {7.75, 1, "  7:45"}, {7.75, 0, "  7.75"}, {1.75, 1, "  1:45"}, {-0.5, 1, " -0:30"},
        {-1.5, 1, " -1:30"}, {0, 1, "  0:00"},   {123.5, 1, "123:30"}, {1.9999, 1, "  2:00"},
        {0.1, 0, "  0.10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTime(c.hours, c.style), c.text) << c.hours << " style " << c.style;
    // What is shown reads back as the same hours.
    for (double h : {7.75, 1.25, 0.5, 12.0})
        EXPECT_DOUBLE_EQ(parseTime(formatTime(h, 1)), h);
}

TEST(InputHelpers, FormatsAmountsWithThousandsSeparators) {
    EXPECT_EQ(formatAmount(7, 1234), "  1,234");
    EXPECT_EQ(formatAmount(0, 1234567), "1,234,567");
    EXPECT_EQ(formatAmount(9, -1234567), "-1,234,567");
    EXPECT_EQ(formatAmount(4, 0), "   0");
    EXPECT_EQ(formatAmount(3, 999), "999");
    EXPECT_EQ(formatAmount(0, -100), "-100");
}

TEST(InputHelpers, PaydayMonthEndFollowsTheCalendar) {
    struct Case {
        EraYear era;
        int period;
        int payday;
        bool nextMonth;
        const char* year;
        const char* month;
        const char* day;
    };
    const Case cases[] = {
        {{"平成", 24}, 2, 31, false, "24", " 2", "29"}, // 2012
        {{"平成", 23}, 2, 31, false, "23", " 2", "28"},
        {{"令和", 8}, 2, 31, false, " 8", " 2", "28"},  // 2026
        {{"令和", 6}, 2, 31, false, " 6", " 2", "29"},  // 2024: era year + 1988 would say 1994
        {{"令和", 6}, 1, 31, true, " 6", " 2", "29"},
        {{"令和", 8}, 4, 31, false, " 8", " 4", "30"},
        {{"令和", 8}, 11, 31, false, " 8", "11", "30"},
        {{"令和", 8}, 12, 31, true, " 9", " 1", "31"},
        {{"令和", 8}, 12, 25, true, " 9", " 1", "25"},
        {{"令和", 8}, 5, 10, false, " 8", " 5", "10"},
    };
    for (const Case& c : cases) {
        PaydayTexts t = paydayTexts(c.era, c.period, c.payday, c.nextMonth);
        EXPECT_EQ(t.year, c.year) << c.era.eraName << c.era.year << "/" << c.period;
        EXPECT_EQ(t.month, c.month) << c.era.eraName << c.era.year << "/" << c.period;
        EXPECT_EQ(t.day, c.day) << c.era.eraName << c.era.year << "/" << c.period;
    }
}

TEST(InputHelpers, OverwriteTypingReplacesBytesInPlace) {
    struct Case {
        const char* text;
        std::size_t caret;
        std::size_t selection;
        std::string keys;
        bool consumed; // of the first key
        const char* after;
        std::size_t caretAfter;
    };
    const Case cases[] = {
        {"12345", 0, 0, "9", true, "92345", 1},
        {"12345", 2, 0, "98", true, "12985", 4},
        {"12345", 5, 0, "9", false, "12345", 5},  // at the end: inserted as usual
        {"12345", 0, 5, "9", false, "12345", 0},  // all selected: replaced as usual
        {"", 0, 0, "9", false, "", 0},
    };
    for (const Case& c : cases) {
        OverwriteState s{c.text, c.caret, c.selection, std::nullopt};
        bool first = true;
        for (char k : c.keys) {
            bool consumed = overwriteTyping(s, static_cast<unsigned char>(k));
            if (first) {
                EXPECT_EQ(consumed, c.consumed) << c.text;
            }
            first = false;
        }
        EXPECT_EQ(s.text, c.after) << c.text;
        EXPECT_EQ(s.caret, c.caretAfter) << c.text;
    }
}

TEST(InputHelpers, OverwriteTypingKeepsDoubleByteCharactersWhole) {
    // Typing a digit over 山 leaves a blank where its second byte was.
    OverwriteState s{toCp932("山田"), 0, 0, std::nullopt};
    EXPECT_TRUE(overwriteTyping(s, '1'));
    EXPECT_EQ(s.text, "1 " + toCp932("田"));
    // Typing 川 over "12": its second byte goes where the lead byte said.
    const std::string kawa = toCp932("川");
    OverwriteState t{"12", 0, 0, std::nullopt};
    EXPECT_TRUE(overwriteTyping(t, static_cast<unsigned char>(kawa[0])));
    EXPECT_TRUE(t.pendingTrail.has_value());
    EXPECT_TRUE(overwriteTyping(t, static_cast<unsigned char>(kawa[1])));
    EXPECT_EQ(t.text, kawa);
    EXPECT_EQ(t.caret, 2u);
    // A lead byte at the last position appends a blank for its second byte.
    OverwriteState u{"12", 1, 0, std::nullopt};
    EXPECT_TRUE(overwriteTyping(u, static_cast<unsigned char>(kawa[0])));
    EXPECT_EQ(u.text.size(), 3u);
    EXPECT_TRUE(overwriteTyping(u, static_cast<unsigned char>(kawa[1])));
    EXPECT_EQ(u.text, "1" + kawa);
}

TEST(InputHelpers, RecordDatesAreRealDatesOrNone) {
    struct Case {
        std::int32_t value;
        std::optional<Date> date;
    } cases[] = {
        {20260401, Date{2026, 4, 1}}, {20240229, Date{2024, 2, 29}},  {20000229, Date{2000, 2, 29}},
        {18680101, Date{1868, 1, 1}}, {99991231, Date{9999, 12, 31}}, {0, std::nullopt},
        {-20260401, std::nullopt},    {20250229, std::nullopt},       {21000229, std::nullopt},
        {20261301, std::nullopt},     {20260400, std::nullopt},       {20260431, std::nullopt},
        {18671231, std::nullopt},     {2026041, std::nullopt},        {20260001, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateFromYmd(c.value), c.date) << c.value;
        if (c.date) {
            EXPECT_EQ(ymdOf(*c.date), c.value);
        }
    }
}
