#include "FileIo.h"
#include "YearlyDataFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::TempDir;

TEST(YearlyDataFile, FileNameIsEraNameAndUnpaddedYear) {
    EXPECT_EQ(yearlyFileName(Date{2026, 12, 12}), "令和8年給与･賞与.dat");
    EXPECT_EQ(yearlyFileName(Date{2010, 4, 1}), "平成22年給与･賞与.dat");
    EXPECT_EQ(yearlyFileName(EraYear{"平成", 9}), "平成9年給与･賞与.dat");
}

TEST(YearlyDataFile, FileNamesParseBack) {
    struct Case {
        const char* name;
        const char* era;
        int year;
    };
    for (Case c : {Case{"令和8年給与･賞与.dat", "令和", 8}, {"平成 9年給与･賞与.dat", "平成", 9},
                   {"平成22年給与･賞与.dat", "平成", 22}}) {
        auto era = parseYearlyFileName(c.name);
        ASSERT_TRUE(era) << c.name;
        EXPECT_EQ(era->eraName, c.era);
        EXPECT_EQ(era->year, c.year);
    }
    for (const char* bad : {"令和年給与･賞与.dat", "社員情報.dat", "天平8年給与･賞与.dat",
                            "令和8年給与・賞与.dat", "令和0年給与･賞与.dat"}) {
        EXPECT_FALSE(parseYearlyFileName(bad)) << bad;
    }
}

TEST(YearlyDataFile, CreatesAZeroFilledFileOnlyWhenMissing) {
    TempDir dir;
    auto path = dir / "令和8年給与･賞与.dat";
    createYearlyFile(path);
    std::string bytes = *readWholeFile(path);
    EXPECT_EQ(bytes.size(), 1426928u);
    EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);

    writeFileAtomically(path, "kept");
    createYearlyFile(path);
    EXPECT_EQ(*readWholeFile(path), "kept");
}
