#include "Codec.h"
#include "CsvExport.h"
#include "ExportCommands.h"
#include "FileIo.h"
#include "Platform.h"
#include "YearlyDataFile.h"
#include "support/ListFixture.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace paydesk;
using paydesk::test::ListPerson;
using paydesk::test::putEmployee;
using paydesk::test::TempDir;
using Emp = EmployeeRecord;

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t lineCount(const std::string& s, const std::string& end = "\r\n") {
    std::size_t n = 0;
    for (std::size_t i = 0; (i = s.find(end, i)) != std::string::npos; i += end.size())
        ++n;
    return n;
}

// A yearly file whose April holds three monthly-paid employees; the second
// joined in April, the first was there from January.
struct ExportCommand : ::testing::Test {
    void SetUp() override {
        createYearlyFile(yearFile);
        FileHeader h;
        for (int p = 1; p <= 4; ++p) {
            auto b = std::make_unique<PeriodBlock>();
            BasicInfo info = b->basicInfo();
            info.setCompanyName(sj("テスト商事"));
            info.set(BasicInfo::Int::Payday, 25);
            info.set(BasicInfo::Int::ScheduledDays, 21);
            info.set(BasicInfo::Real::ScheduledHours, 168);
            putEmployee(*b, 1, ListPerson{"山田,太郎", "総務", 1, 0, 0});
            if (p == 4) {
                putEmployee(*b, 2, ListPerson{"鈴木/花子", "製造", 1, 0, 0});
                putEmployee(*b, 3, ListPerson{"休職中", "製造", 2, 0, 0});
            }
            for (int s = 1; s <= 3 && b->slotInUse(s); ++s) {
                Emp e = b->employee(s);
                e.set(Emp::Int::BasicPay, 200000 + 1000 * s);
                b->payment(s).setManual(Payment::BasicPay, false);
            }
            savePeriod(yearFile, h, p, *b);
        }
        writeFileAtomically(settingsFile,
                            "[Option]\r\nFixTeate1=\"" + toCp932("資格手当") + "\"\r\n");
    }

    int run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-file", yearFile.string(), "--settings",
                                 settingsFile.string(), "--tables", executableDir().string()});
        err.str("");
        return cli::runExportCommand(args, err);
    }

    TempDir dir;
    std::filesystem::path yearFile = dir / "令和8年給与･賞与.dat";
    std::filesystem::path settingsFile = dir / "Paydesk.ini";
    std::ostringstream err;
};

TEST_F(ExportCommand, MonthlyListIsRecalculatedAndWrittenLikeTheDialog) {
    const auto out = dir / "list.csv";
    ASSERT_EQ(run({"csv", "--period", "4", "--out", out.string()}), 0) << err.str();
    const std::string bytes = readAll(out);
    EXPECT_EQ(lineCount(bytes), 4u); // header, two employed, totals
    EXPECT_NE(bytes.find(sj("資格手当")), std::string::npos);
    EXPECT_NE(bytes.find(sj("\"山田,太郎\",201000,")), std::string::npos)
        << "the basic pay comes from the master";
    EXPECT_EQ(bytes.find(sj("休職中")), std::string::npos);

    const auto grouped = dir / "grouped.csv";
    ASSERT_EQ(run({"csv", "--period", "4", "--group", "department", "--out", grouped.string()}), 0)
        << err.str();
    EXPECT_NE(readAll(grouped).find(sj("合計[製造],")), std::string::npos);
}

TEST_F(ExportCommand, AnExistingFileIsKeptUnlessForced) {
    const auto out = dir / "list.csv";
    writeFileAtomically(out, "keep");
    EXPECT_EQ(run({"csv", "--period", "4", "--out", out.string()}), 1);
    EXPECT_EQ(readAll(out), "keep");
    EXPECT_NE(err.str().find(out.string()), std::string::npos);
    EXPECT_EQ(lineCount(err.str(), "\n"), 1u) << err.str();
    EXPECT_EQ(run({"csv", "--period", "4", "--out", out.string(), "--force"}), 0) << err.str();
    EXPECT_NE(readAll(out), "keep");
}

TEST_F(ExportCommand, LedgerFilesAreNamedBySlotAndNameInTheFolder) {
    const auto outDir = dir / "out";
    std::filesystem::create_directory(outDir);
    ASSERT_EQ(run({"ledger-csv", "--slots", "1,2", "--out-dir", outDir.string()}), 0) << err.str();
    const auto first = outDir / "  1山田,太郎_給与台帳.csv";
    const auto second = outDir / "  2鈴木＿花子_給与台帳.csv";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));
    const std::string ledger = readAll(second);
    EXPECT_EQ(lineCount(ledger), 40u); // the heading and the 39 rows
    // Joined in April: January to March are 0, April holds the stored value.
    EXPECT_NE(ledger.find(sj("基本給,0,0,0,")), std::string::npos);
    // The first employee is found in all four stored months.
    EXPECT_EQ(readAll(first).find(sj("基本給,0,")), std::string::npos);
    EXPECT_EQ(std::filesystem::status(second).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_EQ(run({"ledger-csv", "--slots", "1,2", "--out-dir", outDir.string()}), 1);
    EXPECT_EQ(run({"ledger-csv", "--slots", "2", "--out-dir", outDir.string(), "--force",
                   "--period", "4"}),
              0);
}

TEST_F(ExportCommand, UsageErrorsExitTwoAndFileErrorsOne) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::string out = (dir / "x.csv").string();
    const Case cases[] = {
        {{"csv", "--period", "4"}, 2},
        {{"csv", "--period", "16", "--out", out}, 2},
        {{"csv", "--period", "4", "--group", "team", "--out", out}, 2},
        {{"csv", "--period", "4", "--out", out, "--bogus"}, 2},
        {{"ledger-csv", "--slots", "1,x", "--out-dir", dir.path().string()}, 2},
        {{"ledger-csv", "--slots", "9", "--out-dir", dir.path().string()}, 2},
        {{"ledger-csv", "--slots", "1", "--out-dir", (dir / "missing").string()}, 1},
        {{"csv", "--period", "4", "--out", (dir / "missing" / "x.csv").string()}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(lineCount(err.str(), "\n"), 1u) << err.str();
    }
    std::vector<std::string> missing = {
        "csv", "--period", "4", "--out", out, "--data-file", (dir / "none.dat").string()};
    err.str("");
    EXPECT_EQ(cli::runExportCommand(missing, err), 1);
}

} // namespace
