#include "Codec.h"
#include "ProfileFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::TempDir;

TEST(ProfileFile, ReadsSectionsAndKeysWithoutRegardToCase) {
    ProfileFile p = ProfileFile::parse("[Option]\r\nHasuuSik=2\r\n[window]\r\nstate = wsNormal \r\n");
    EXPECT_EQ(p.readInteger("OPTION", "hasuusik", 1), 2);
    EXPECT_EQ(p.readString("Window", "State", ""), "wsNormal");
    EXPECT_FALSE(p.value("Window", "Width").has_value());
    EXPECT_FALSE(p.value("PrintInfo", "State").has_value());
}

TEST(ProfileFile, TypedReadersFallBackToTheDefault) {
    ProfileFile p = ProfileFile::parse("[S]\nint=12\nbad=abc\npartial=12abc\nempty=\n"
                                       "neg=-3\nbool=5\nzero=0\ndec=7.50\nbaddec=7,5\n");
    struct Case {
        const char* key;
        int value;
    };
    for (Case c : {Case{"int", 12}, {"bad", 99}, {"partial", 99}, {"empty", 99}, {"neg", -3},
                   {"missing", 99}}) {
        EXPECT_EQ(p.readInteger("S", c.key, 99), c.value) << c.key;
    }
    EXPECT_TRUE(p.readBoolean("S", "bool", false));
    EXPECT_FALSE(p.readBoolean("S", "zero", true));
    EXPECT_TRUE(p.readBoolean("S", "bad", true));
    EXPECT_DOUBLE_EQ(p.readDecimal("S", "dec", 0), 7.5);
    EXPECT_DOUBLE_EQ(p.readDecimal("S", "baddec", 1.25), 1.25);
}

TEST(ProfileFile, QuotedValuesKeepTheirBlanks) {
    ProfileFile p;
    p.writeQuoted("Option", "FixTeate1", toCp932(" 住宅手当 "));
    EXPECT_EQ(p.bytes(), "[Option]\r\nFixTeate1=\"" + toCp932(" 住宅手当 ") + "\"\r\n");
    ProfileFile back = ProfileFile::parse(p.bytes());
    EXPECT_EQ(fromCp932(back.readString("Option", "FixTeate1", "")), " 住宅手当 ");
}

TEST(ProfileFile, WritingKeepsOtherLinesAndAddsMissingKeysToTheirSection) {
    const std::string original = "; comment\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
    ProfileFile p = ProfileFile::parse(original);
    p.writeInteger("A", "x", 5);
    p.writeInteger("A", "z", 7);
    p.writeString("C", "w", "text");
    EXPECT_EQ(p.bytes(), "; comment\r\n[A]\r\nx=5\r\nz=7\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=text\r\n");
}

TEST(ProfileFile, ALineBreakInAValueCannotSplitTheLine) {
    ProfileFile p;
    p.writeString("A", "k", "one\r\n[Evil]\r\nx=1");
    ProfileFile back = ProfileFile::parse(p.bytes());
    EXPECT_FALSE(back.value("Evil", "x").has_value());
    EXPECT_EQ(back.readString("A", "k", ""), "one  [Evil]  x=1");
}

TEST(ProfileFile, DoubleByteNamesWithLetterLikeTrailBytesMatchExactly) {
    // The second byte of ソ is 0x5C ('\\') and of 表 is 0x5C as well; of ア
    // (0x8341) it is 'A', which must not match 'a'.
    ProfileFile p;
    p.writeString(toCp932("表"), toCp932("ア"), "1");
    EXPECT_TRUE(p.value(toCp932("表"), toCp932("ア")).has_value());
    std::string lower = toCp932("ア");
    lower[1] = 'a';
    EXPECT_FALSE(p.value(toCp932("表"), lower).has_value());
}

TEST(ProfileFile, SavesAndLoadsAFile) {
    TempDir dir;
    ProfileFile p;
    p.writeDecimal("Option", "DefJikanD", 7.5);
    p.save(dir / "a.ini");
    EXPECT_EQ(ProfileFile::load(dir / "a.ini").readString("Option", "DefJikanD", ""), "7.50");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.ini.tmp"));
    EXPECT_FALSE(ProfileFile::load(dir / "missing.ini").value("Option", "DefJikanD"));
}
