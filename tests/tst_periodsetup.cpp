// Preparing a period from the stored data, and the lists of years and
// reference months.
#include "Codec.h"
#include "FileIo.h"
#include "PeriodSetup.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::TempDir;
using Emp = EmployeeRecord;

namespace {

class PeriodSetupTest : public ::testing::Test {
protected:
    PeriodSetupTest() { createYearlyFile(file); }

    // Saves a month whose company and one employee are named after it.
    void saveMonth(const std::filesystem::path& path, int period, const std::string& company) {
        createYearlyFile(path);
        FileHeader h = readHeader(path);
        PeriodBlock b;
        b.basicInfo().setCompanyName(toCp932(company));
        EmployeeRecord e = b.employee(1);
        e.set(Emp::Text::RecordId, "250101_000000");
        e.set(Emp::Text::Name, toCp932("山田"));
        e.set(Emp::Text::Remarks, toCp932("備考"));
        e.set(Emp::Byte::PayForm, 1);
        e.set(Emp::Byte::Status, 1);
        b.attendance(1).set(Attendance::WorkedDays, 20);
        savePeriod(path, h, period, b);
    }
    PreparedPeriod prepare(int period) { return preparePeriod(file, readHeader(file), period, block); }

    TempDir dir;
    std::filesystem::path file = dir / "令和8年給与･賞与.dat";
    PeriodBlock block;
};

} // namespace

TEST_F(PeriodSetupTest, AnUnsavedMonthCarriesThePreviousMonthOver) {
    saveMonth(file, 2, "二月");
    PreparedPeriod p = prepare(3);
    EXPECT_FALSE(p.wasSaved);
    EXPECT_FALSE(p.needsReference);
    EXPECT_EQ(fromCp932(block.basicInfo().companyName()), "二月");
    EXPECT_EQ(fromCp932(block.employee(1).get(Emp::Text::Name)), "山田");
    EXPECT_EQ(block.employee(1).get(Emp::Text::Remarks), "");
    EXPECT_EQ(block.attendance(1).get(Attendance::WorkedDays), 0);

    setScheduledDaysAndHours(block, 3, false, 21, 168);
    EXPECT_EQ(block.attendance(1).get(Attendance::ScheduledDays), 21);
    EXPECT_EQ(block.attendance(1).get(Attendance::ScheduledHours), 168);
}

TEST_F(PeriodSetupTest, TheChildSupportRateIsCarriedOrStartsFromTodays) {
    struct Case {
        double stored; // in the month carried over; 0 = a file from before the rate
        double carried;
    };
    for (Case c : {Case{0, 0.115}, Case{0.12, 0.12}}) {
        std::filesystem::remove(file);
        saveMonth(file, 4, "四月");
        PeriodBlock april;
        loadPeriod(file, 4, april);
        april.basicInfo().set(BasicInfo::Real::ChildSupportRate, c.stored);
        april.basicInfo().set(BasicInfo::Real::HealthRate, 4.925);
        FileHeader h = readHeader(file);
        savePeriod(file, h, 4, april);
        prepare(5);
        EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::ChildSupportRate), c.carried)
            << c.stored;
        EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::HealthRate), 4.925);
        // A bonus starts from the latest month the same way.
        prepare(13);
        EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::ChildSupportRate), c.carried)
            << c.stored;
    }
}

TEST_F(PeriodSetupTest, ASavedMonthLoadsAsItWasStored) {
    saveMonth(file, 3, "三月");
    PreparedPeriod p = prepare(3);
    EXPECT_TRUE(p.wasSaved);
    EXPECT_EQ(block.employee(1).get(Emp::Text::Remarks), toCp932("備考"));
    EXPECT_EQ(block.attendance(1).get(Attendance::WorkedDays), 20);
    setScheduledDaysAndHours(block, 3, true, 22, 176);
    EXPECT_EQ(block.attendance(1).get(Attendance::ScheduledDays), 0) << "a saved month keeps its entries";
}

TEST_F(PeriodSetupTest, LaterSavedMonthsDiscardTheCarryOver) {
    // February saved and April saved: March starts from the reference list,
    // told that later data exists, and the list starts on April.
    saveMonth(file, 2, "二月");
    saveMonth(file, 4, "四月");
    PreparedPeriod p = prepare(3);
    EXPECT_TRUE(p.laterData);
    EXPECT_TRUE(p.needsReference);
    EXPECT_FALSE(block.slotInUse(1));
    const auto entries = referenceEntries(dir.path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "令和8年 2月分給与");
    EXPECT_EQ(entries[1].text, "令和8年 4月分給与");
    EXPECT_EQ(preselectedReference(entries, {"令和", 8}, 3), 1);
    EXPECT_TRUE(takeReference(entries[1], block));
    EXPECT_EQ(fromCp932(block.basicInfo().companyName()), "四月");
    EXPECT_EQ(block.employee(1).get(Emp::Text::Remarks), "");
}

TEST_F(PeriodSetupTest, AnEmptyPreviousMonthAsksForAReference) {
    // February unsaved, June saved: the empty February gives nothing.
    saveMonth(file, 6, "六月");
    PreparedPeriod p = prepare(3);
    EXPECT_FALSE(p.laterData);
    EXPECT_TRUE(p.needsReference);
    EXPECT_EQ(preselectedReference(referenceEntries(dir.path()), {"令和", 8}, 3), 0);
}

TEST_F(PeriodSetupTest, JanuaryComesFromDecemberOfThePreviousCalendarYear) {
    PreparedPeriod none = prepare(1);
    EXPECT_TRUE(none.needsReference);
    EXPECT_TRUE(referenceEntries(dir.path()).empty());

    saveMonth(dir / "令和7年給与･賞与.dat", 12, "前年十二月");
    PreparedPeriod p = prepare(1);
    EXPECT_FALSE(p.needsReference);
    EXPECT_EQ(fromCp932(block.basicInfo().companyName()), "前年十二月");
}

TEST_F(PeriodSetupTest, ABonusStartsFromTheLatestSavedMonth) {
    saveMonth(file, 5, "五月");
    saveMonth(file, 6, "六月");
    prepare(13);
    EXPECT_EQ(fromCp932(block.basicInfo().companyName()), "六月");
    setScheduledDaysAndHours(block, 13, false, 21, 168);
    EXPECT_EQ(block.attendance(1).get(Attendance::ScheduledDays), 0) << "a bonus has no attendance";
}

TEST_F(PeriodSetupTest, EveryYearlyFileIsListedInCalendarOrder) {
    for (const char* name : {"令和1年給与･賞与.dat", "平成31年給与･賞与.dat", "平成9年給与･賞与.dat",
                             "令和12年給与･賞与.dat", "社員情報.dat"})
        createYearlyFile(dir / name);
    std::vector<std::string> labels;
    for (const YearlyFileEntry& e : listYearlyFiles(dir.path()))
        labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"平成9年", "平成31年", "令和1年", "令和8年", "令和12年"}));
}

TEST_F(PeriodSetupTest, ADamagedPeriodOpensNowhere) {
    saveMonth(file, 3, "三月");
    // The stored March damaged: slot 1's tax column.
    std::string bytes = *readWholeFile(file);
    bytes[periodOffset(3) + kEmployeesOffset + 84] = 5;
    writeFileAtomically(file, bytes);
    block.basicInfo().setCompanyName("open");

    // Neither opened itself nor carried into April or a bonus.
    EXPECT_THROW(prepare(3), IoError);
    EXPECT_EQ(block.basicInfo().companyName(), "open") << "the block in memory is kept";
    for (int period : {4, 13})
        EXPECT_THROW(prepare(period), IoError) << period;
    EXPECT_EQ(*readWholeFile(file), bytes) << "nothing is written";
}
