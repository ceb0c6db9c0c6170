#include "Codec.h"

#include <gtest/gtest.h>

using namespace paydesk;

TEST(Codec, RoundTripsJapaneseTextThroughCodePage932) {
    const std::string text = "給与･賞与 ｶﾅ 固定手当１ ABC";
    std::string sjis = toCp932(text);
    // 給 is 0x8B8B in code page 932; the half-width ･ is one byte, 0xA5.
    EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x8B);
    EXPECT_EQ(static_cast<unsigned char>(sjis[1]), 0x8B);
    EXPECT_EQ(static_cast<unsigned char>(sjis[4]), 0xA5);
    EXPECT_EQ(fromCp932(sjis), text);
}

TEST(Codec, UnmappableCharactersBecomeAQuestionMark) {
    EXPECT_EQ(toCp932("a\xF0\x9F\x98\x80" "b"), "a?b"); // an emoji
    EXPECT_EQ(fromCp932(std::string("a\x81", 2)), "a\xEF\xBF\xBD");
}

TEST(Codec, LeadBytesAreTheTwoDoubleByteRanges) {
    struct Case {
        int byte;
        bool lead;
    };
    for (Case c : {Case{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xDF, false},
                   {0xE0, true}, {0xFC, true}, {0xFD, false}, {0x41, false}}) {
        EXPECT_EQ(isLeadByte(static_cast<unsigned char>(c.byte)), c.lead) << std::hex << c.byte;
    }
}

TEST(Codec, ByteLimitedCutNeverSplitsADoubleByteCharacter) {
    struct Case {
        const char* text;
        std::size_t limit;
        const char* kept;
    };
    const Case cases[] = {
        {"ABCDE", 3, "ABC"},
        {"山田太郎", 4, "山田"},
        {"山田太郎", 5, "山田"},   // 太 would straddle the limit
        {"A山田", 2, "A"},         // 山 at bytes 2..3 does not fit
        {"A山田", 3, "A山"},
        {"ｱｲ山", 3, "ｱｲ"},         // half-width kana are single bytes
        {"ｱｲ山", 4, "ｱｲ山"},
        {"短い", 10, "短い"},
        {"", 4, ""},
        {"漢", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromCp932(cutToByteLimit(toCp932(c.text), c.limit)), c.kept)
            << c.text << " / " << c.limit;
    }
}
