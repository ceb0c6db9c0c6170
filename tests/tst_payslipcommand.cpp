// The command line's payslip files from a stored period.
#include "Codec.h"
#include "FileIo.h"
#include "PayslipCommand.h"
#include "Platform.h"
#include "YearlyDataFile.h"
#include "support/TempDir.h"

#include <cstdio>
#include "support/CommandOutput.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace paydesk;
using paydesk::test::run;
using paydesk::test::withoutBlanks;
using paydesk::test::TempDir;
using Emp = EmployeeRecord;
namespace fs = std::filesystem;

namespace {

// Copies the file name's UTF-8 bytes into a std::string unchanged, so names compare with the UTF-8
// literals in the tests whatever the narrow path encoding is.
std::string name(const fs::path& p) {
    const std::u8string s = p.filename().u8string();
    return std::string(s.begin(), s.end());
}

// April of 令和8: a monthly employee in slot 1, a retired one in slot 2, a
// daily one in slot 3.
class PayslipCommand : public ::testing::Test {
protected:
    // Creates a fresh yearly file, stores one period block in it as period 4 and writes a settings
    // file, so every test starts from the same stored data in its own TempDir.
    PayslipCommand() {
        createYearlyFile(yearFile);
        PeriodBlock b;
        BasicInfo info = b.basicInfo();
        // Text fields are stored after toCp932, while the tests read names back as UTF-8 from file
        // names and PDF text.
        info.setCompanyName(toCp932("テスト商事"));
        info.set(BasicInfo::Int::ScheduledDays, 21);
        info.set(BasicInfo::Int::Payday, 25);
        info.set(BasicInfo::Real::ScheduledHours, 168);

        struct Person {
            int slot;
            const char* id;
            const char* name;
            int payForm;
            int status;
            int basic;
        } people[] = {{1, "260401_090000", "山田太郎", 1, 1, 300000},
                      {2, "260401_090001", "田中一郎", 1, 3, 250000},
                      {3, "260401_090002", "鈴木花子", 2, 1, 12000}};
        // Slots not listed here stay as the block created them; slot 5 is one of those and is
        // refused in RefusedSlotsAndMissingFiles.
        for (const Person& p : people) {
            EmployeeRecord e = b.employee(p.slot);
            e.set(Emp::Text::RecordId, p.id);
            e.set(Emp::Text::Name, toCp932(p.name));
            e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(p.payForm));
            e.set(Emp::Byte::Status, static_cast<std::uint8_t>(p.status));
            e.set(Emp::Int::BasicPay, p.basic);
        }
        b.attendance(3).set(Attendance::WorkedDays, 20);
        FileHeader h;
        savePeriod(yearFile, h, 4, b);
        // The settings use CRLF line ends; their FormType=5 is the form type the command uses when
        // no form-type option is given.
        writeFileAtomically(settingsFile, "[Option]\r\nFormType=5\r\n");
    }

    // Builds the option map that parsePayslipsOptions takes, with the five entries every run needs
    // and the tables from the test binary's folder; each entry of extra replaces or adds one key,
    // so a test can change a single option.
    std::map<std::string, std::string> values(std::map<std::string, std::string> extra = {}) const {
        std::map<std::string, std::string> v{{"data-file", yearFile.string()},
                                             {"period", "4"},
                                             {"out-dir", outDir.string()},
                                             {"settings", settingsFile.string()},
                                             {"tables", executableDir().string()}};
        for (auto& [k, x] : extra)
            v[k] = x;
        return v;
    }

    TempDir dir;
    fs::path yearFile = dir / "令和8年給与･賞与.dat";
    fs::path settingsFile = dir / "fixture.ini";
    fs::path outDir = dir / "out" / "04";
};

} // namespace

// The first call sets every optional value at once. The bad rows then each break one rule alone,
// while the other options keep the defaults from values().
TEST_F(PayslipCommand, OptionsAndTheirMistakes) {
    const PayslipsCommandOptions o = parsePayslipsOptions(values({{"format", "jpeg"},
                                                                  {"form-type", "5"},
                                                                  {"slots", "3,1"},
                                                                  {"pay-date", "2026-04-24"},
                                                                  {"comment", "一行目\\n二行目"}}));
    EXPECT_EQ(o.period, 4);
    EXPECT_EQ(o.format, report::PayslipFileFormat::Jpeg);
    EXPECT_EQ(o.formType, 5);
    EXPECT_EQ(o.slotNumbers, (std::vector<int>{3, 1}));
    // The backslash and n typed in the option become a real line break in the parsed comment.
    EXPECT_EQ(o.comment, "一行目\n二行目");
    EXPECT_EQ(parsePayslipsOptions(values()).format, report::PayslipFileFormat::Pdf);

    struct Row {
        const char* option;
        const char* value;
    } bad[] = {{"period", "16"},           {"period", "x"},           {"format", "png"},
               {"form-type", "8"},         {"slots", "1,,2"},         {"slots", "81"},
               {"pay-date", "2026/04/24"}, {"pay-date", "1800-01-01"}};
    // Each row breaks one rule: a period past 15, a non-number, an unknown format, form type 8, an
    // empty slot between commas, slot 81, slashes in the date and a date too early; the option and
    // value are printed on failure.
    for (const Row& r : bad)
        EXPECT_THROW(parsePayslipsOptions(values({{r.option, r.value}})), PayslipsUsageError)
            << r.option << r.value;
    auto missing = values();
    // out-dir has no default, so leaving it out fails while parsing.
    missing.erase("out-dir");
    EXPECT_THROW(parsePayslipsOptions(missing), PayslipsUsageError);
}

TEST_F(PayslipCommand, EveryEmployeeInServiceGetsAPdf) {
    const PayslipsCommandResult r =
        runPayslipsCommand(parsePayslipsOptions(values({{"pay-date", "2026-04-24"}})));
    // Slot 2, with status 3, is left out when no slots are given, so files come for slots 1 and 3
    // in slot order, named by the period tag (era year 08, month 04), the name in brackets and the
    // extension.
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(name(r.files[0]), "給与08-04[山田太郎].pdf");
    EXPECT_EQ(name(r.files[1]), "給与08-04[鈴木花子].pdf");
    struct stat st {};
    // outDir did not exist before the run; the command creates it, nested under out, with
    // owner-only permissions.
    ASSERT_EQ(::stat(outDir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string text =
        withoutBlanks(run("pdftotext -enc UTF-8 '" + r.files[0].string() + "' -"));
    EXPECT_NE(text.find("山田太郎"), std::string::npos) << text;
    EXPECT_NE(text.find("300,000"), std::string::npos) << text;    // the basic pay, recalculated
    EXPECT_NE(text.find("8年4月24日"), std::string::npos) << text; // the pay date given
    // The settings' form type 5 is JIS B5 landscape; --form-type overrides it.
    const std::string info = run("pdfinfo '" + r.files[0].string() + "'");
    // 729 x 516 points is 257 × 182 mm to the nearest point, while 595 x 842 below is A4 portrait,
    // showing form-type 2 winning over the settings.
    EXPECT_NE(info.find("729 x 516"), std::string::npos) << info;
    // A separate out-dir keeps this run's single file apart from the first run's two.
    const PayslipsCommandResult a4 = runPayslipsCommand(parsePayslipsOptions(
        values({{"slots", "1"}, {"form-type", "2"}, {"out-dir", (dir / "a4").string()}})));
    ASSERT_EQ(a4.files.size(), 1u);
    EXPECT_NE(run("pdfinfo '" + a4.files[0].string() + "'").find("595 x 842"), std::string::npos);
}

TEST_F(PayslipCommand, ChosenSlotsAsPictures) {
    const PayslipsCommandResult r = runPayslipsCommand(
        parsePayslipsOptions(values({{"format", "jpeg"}, {"slots", "3"}, {"form-type", "5"}})));
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(name(r.files[0]), "給与08-04[鈴木花子].jpg");
    // value_or turns an unreadable file into an empty string rather than an exception.
    const report::JpegSize size = report::decodeJpegSize(readWholeFile(r.files[0]).value_or(""));
    EXPECT_EQ(size.width, 840);
    EXPECT_EQ(size.height, 592);
}

TEST_F(PayslipCommand, RefusedSlotsAndMissingFiles) {
    // An explicit choice of slot 2 or of the unfilled slot 5 is refused as a usage error, not
    // skipped as slot 2 is when no slots are given.
    EXPECT_THROW(runPayslipsCommand(parsePayslipsOptions(values({{"slots", "2"}}))),
                 PayslipsUsageError);
    EXPECT_THROW(runPayslipsCommand(parsePayslipsOptions(values({{"slots", "5"}}))),
                 PayslipsUsageError);
    // Both data files are missing, yet only the one named like a yearly file gives IoError;
    // year.dat is refused as a usage error, so its name is checked before it is opened.
    EXPECT_THROW(runPayslipsCommand(parsePayslipsOptions(
                     values({{"data-file", (dir / "令和7年給与･賞与.dat").string()}}))),
                 IoError);
    EXPECT_THROW(runPayslipsCommand(
                     parsePayslipsOptions(values({{"data-file", (dir / "year.dat").string()}}))),
                 PayslipsUsageError);
    // None of the failed runs created the output folder.
    EXPECT_FALSE(fs::exists(outDir));
}
