#include "FileIo.h"
#include "YearlyDataFile.h"
#include "support/TempDir.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace paydesk;
using paydesk::test::TempDir;

TEST(YearlyDataFile, FileNameIsEraNameAndUnpaddedYear) {
    EXPECT_EQ(yearlyFileName(Date{2026, 12, 12}), "令和8年給与･賞与.dat");
    EXPECT_EQ(yearlyFileName(Date{2010, 4, 1}), "平成22年給与･賞与.dat");
    EXPECT_EQ(yearlyFileName(EraYear{"平成", 9}), "平成9年給与･賞与.dat");
}

TEST(YearlyDataFile, ThePreviousYearIsTheCalendarYearBefore) {
    struct Case {
        EraYear era;
        const char* previous;
    };
    for (const Case& c : {Case{{"令和", 8}, "令和7年給与･賞与.dat"},
                          Case{{"令和", 1}, "平成30年給与･賞与.dat"},
                          Case{{"令和", 2}, "令和1年給与･賞与.dat"},
                          Case{{"平成", 1}, "昭和63年給与･賞与.dat"}}) {
        EXPECT_EQ(previousYearFileName(c.era), c.previous) << c.era.eraName << c.era.year;
    }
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

class YearlyFile : public ::testing::Test {
protected:
    YearlyFile() { createYearlyFile(path); }
    std::string bytes() const { return *readWholeFile(path); }

    TempDir dir;
    std::filesystem::path path = dir / "令和8年給与･賞与.dat";
};

TEST_F(YearlyFile, ANewFileIsAllZeroAndAnExistingOneIsKept) {
    std::string b = bytes();
    EXPECT_EQ(b.size(), 1426928u);
    EXPECT_EQ(b.find_first_not_of('\0'), std::string::npos);

    writeFileAtomically(path, "kept");
    createYearlyFile(path);
    EXPECT_EQ(bytes(), "kept");
}

TEST_F(YearlyFile, SavingAPeriodWritesItsFlagAndItsBlockOnly) {
    FileHeader header = readHeader(path);
    header.setBonusDate(2, 12, 10);
    PeriodBlock block;
    block.bytes().assign(kBlockSize, 0xAB);
    savePeriod(path, header, 14, block);
    EXPECT_TRUE(header.saved(14));

    std::string b = bytes();
    ASSERT_EQ(b.size(), kYearlyFileSize);
    const std::size_t start = 128 + 13 * 95120;
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::uint8_t expected = 0;
        if (i == 21)
            expected = 1;
        else if (i == 28)
            expected = 12;
        else if (i == 40)
            expected = 10;
        else if (i >= start && i < start + 95120)
            expected = 0xAB;
        if (static_cast<std::uint8_t>(b[i]) != expected) {
            ADD_FAILURE() << "byte " << i;
            break;
        }
    }
    EXPECT_TRUE(readHeader(path).saved(14));
    EXPECT_FALSE(readHeader(path).saved(13));
}

TEST_F(YearlyFile, DeletingTheWinterBonusClearsItsFlagDateAndBlock) {
    FileHeader header = readHeader(path);
    header.setBonusDate(2, 12, 10);
    header.setBonusDate(1, 7, 5);
    PeriodBlock block;
    block.basicInfo().setCompanyName("X");
    savePeriod(path, header, 14, block);
    savePeriod(path, header, 13, block);

    deletePeriod(path, header, 14, block);
    EXPECT_FALSE(header.saved(14));
    EXPECT_EQ(block.basicInfo().companyName(), "") << "the block in memory is left zeroed";
    std::string b = bytes();
    EXPECT_EQ(b[21], 0);
    std::int32_t month, day;
    std::memcpy(&month, b.data() + 28, 4);
    std::memcpy(&day, b.data() + 40, 4);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    const std::size_t start = 128 + 13 * 95120;
    EXPECT_EQ(b.substr(start, 95120), std::string(95120, '\0'));
    // The summer bonus is untouched.
    EXPECT_EQ(b[20], 1);
    EXPECT_EQ(readHeader(path).bonusMonth(1), 7);
    EXPECT_EQ(b[128 + 12 * 95120], 1);
}

TEST_F(YearlyFile, LoadsWholeBlocksOrTheirLeadingParts) {
    FileHeader header;
    PeriodBlock block;
    block.basicInfo().setCompanyName("Corp");
    block.employee(80).set(EmployeeRecord::Text::Name, "Last");
    block.attendance(1).set(Attendance::WorkedDays, 20);
    savePeriod(path, header, 3, block);

    PeriodBlock whole;
    loadPeriod(path, 3, whole);
    EXPECT_EQ(whole.bytes(), block.bytes());

    PeriodBlock carry;
    carry.attendance(1).set(Attendance::WorkedDays, 7);
    readCarryOver(path, 3, carry);
    EXPECT_EQ(carry.basicInfo().companyName(), "Corp");
    EXPECT_EQ(carry.employee(80).get(EmployeeRecord::Text::Name), "Last");
    EXPECT_EQ(carry.attendance(1).get(Attendance::WorkedDays), 7) << "attendance is not carried";

    PeriodBlock info;
    readBasicInfo(path, 3, info);
    EXPECT_EQ(info.basicInfo().companyName(), "Corp");
    EXPECT_EQ(info.employee(80).get(EmployeeRecord::Text::Name), "");
}

TEST_F(YearlyFile, AMissingFileIsAnError) {
    FileHeader header;
    PeriodBlock block;
    EXPECT_THROW(loadPeriod(dir / "平成1年給与･賞与.dat", 1, block), IoError);
    EXPECT_THROW(savePeriod(dir / "平成1年給与･賞与.dat", header, 1, block), IoError);
    EXPECT_FALSE(header.saved(1));
    EXPECT_FALSE(std::filesystem::exists(dir / "平成1年給与･賞与.dat"));
}

TEST_F(YearlyFile, ASaveInterruptedMidWriteLeavesTheOldFileUnchanged) {
    FileHeader header;
    PeriodBlock block;
    block.basicInfo().setCompanyName("Old");
    savePeriod(path, header, 1, block);
    const std::string before = bytes();

    // A child process whose file size limit stops the write of the new file
    // a quarter of the way through, as a full disk would.
    pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kYearlyFileSize / 4, kYearlyFileSize / 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileHeader h = header;
        PeriodBlock changed;
        changed.basicInfo().setCompanyName("New");
        try {
            savePeriod(path, h, 12, changed);
        } catch (const IoError&) {
            ::_exit(h.saved(12) ? 2 : 0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail and leave the header unmarked";
    EXPECT_EQ(bytes(), before);
    std::filesystem::path temp = path;
    temp += ".tmp";
    EXPECT_FALSE(std::filesystem::exists(temp));
}
