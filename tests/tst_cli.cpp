// paydesk-cli as an accountant runs it: a small year file, recalculated.
#include "Codec.h"
#include "FileIo.h"
#include "Platform.h"
#include "YearlyDataFile.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

using namespace paydesk;
using paydesk::test::TempDir;
using Emp = EmployeeRecord;

namespace {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

CliRun cli(const std::string& arguments, const TempDir& dir) {
    const std::string errFile = (dir / "stderr.txt").string();
    const std::string command = "'" + (executableDir() / "paydesk-cli").string() + "' " + arguments + " 2>'" + errFile + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, readWholeFile(errFile).value_or("")};
}

std::vector<std::vector<std::string>> csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The fixture: April of 令和8, one monthly and one daily employee, and a
// settings file whose first variable allowance is named 歩合給.
class Cli : public ::testing::Test {
protected:
    Cli() {
        createYearlyFile(yearFile);
        PeriodBlock b;
        BasicInfo info = b.basicInfo();
        info.setCompanyName(toCp932("テスト商事"));
        info.set(BasicInfo::Int::ScheduledDays, 21);
        info.set(BasicInfo::Real::ScheduledHours, 168);
        info.set(BasicInfo::Real::EmploymentRate, 0.5);

        EmployeeRecord m = b.employee(1);
        m.set(Emp::Text::RecordId, "260401_090000");
        m.set(Emp::Text::Name, toCp932("山田太郎"));
        m.set(Emp::Byte::PayForm, 1);
        m.set(Emp::Byte::Status, 1);
        m.set(Emp::Int::BasicPay, 300000);
        m.set(Emp::Int::PositionAllowance, 20000);
        m.set(Emp::Int::FamilyAllowance, 10000);
        m.set(Emp::Int::OvertimeRate, 1013);
        m.set(Emp::Int::CommuteNonTaxable, 15000);
        m.set(Emp::Byte::HealthInsurance, 1);
        m.set(Emp::Int::HealthPremium, 14775);
        m.set(Emp::Byte::WelfarePension, 1);
        m.set(Emp::Int::PensionPremium, 27450);
        m.set(Emp::Byte::EmploymentInsurance, 1);
        m.set(Emp::Int::ResidentTaxOther, 12000);
        m.set(Emp::Int::TaxDependents, 2);
        b.attendance(1).set(Attendance::OvertimeHours, 10.25);

        EmployeeRecord d = b.employee(3);
        d.set(Emp::Text::RecordId, "260401_090001");
        d.set(Emp::Text::Name, toCp932("鈴木花子"));
        d.set(Emp::Byte::PayForm, 2);
        d.set(Emp::Byte::Status, 1);
        d.set(Emp::Int::BasicPay, 12000);
        d.set(Emp::Int::PaidLeaveDayPay, 6900);
        d.set(Emp::Byte::TaxColumn, 1);
        b.attendance(3).set(Attendance::WorkedDays, 20);
        b.attendance(3).set(Attendance::PaidLeaveDays, 2);
        FileHeader h;
        savePeriod(yearFile, h, 4, b);

        writeFileAtomically(settingsFile, "[Option]\r\nVarTeate1=\"" + toCp932("歩合給") + "\"\r\n");
    }

    std::string recalc(const std::string& extra = "") {
        CliRun r = cli("recalc --data-file '" + yearFile.string() + "' --period 4 --settings '" +
                        settingsFile.string() + "' --tables '" + executableDir().string() + "'" + extra,
                    dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    TempDir dir;
    std::filesystem::path yearFile = dir / "令和8年給与･賞与.dat";
    std::filesystem::path settingsFile = dir / "fixture.ini";
};

} // namespace

TEST_F(Cli, RecalcPrintsEveryAmountAndNetPay) {
    auto rows = csv(recalc());
    ASSERT_EQ(rows.size(), 3u); // header and the two employees in use
    const auto& header = rows[0];
    const auto column = [&](const std::string& name) {
        auto it = std::find(header.begin(), header.end(), name);
        EXPECT_NE(it, header.end()) << name;
        return static_cast<std::size_t>(it - header.begin());
    };
    EXPECT_EQ(header.size(), 2u + 22 + 22 + 1);
    EXPECT_EQ(header[column("子育て支援金")], "子育て支援金");
    EXPECT_EQ(header[column("年調過不足")], "年調過不足");
    EXPECT_EQ(header[column("歩合給")], "歩合給") << "renamed items keep their names";

    const auto& yamada = rows[1];
    EXPECT_EQ(yamada[0], "1");
    EXPECT_EQ(yamada[1], "山田太郎");
    EXPECT_EQ(yamada[column("普通残業手当")], "10384");
    EXPECT_EQ(yamada[column("支給合計")], "355384");
    EXPECT_EQ(yamada[column("所得税")], "4590");
    EXPECT_EQ(yamada[column("控除合計")], "60591");
    EXPECT_EQ(yamada[column("差引支給額")], "294793");

    const auto& suzuki = rows[2];
    EXPECT_EQ(suzuki[0], "3");
    EXPECT_EQ(suzuki[column("基本給")], "253800"); // 20 days x 12,000 + 2 x 6,900
    EXPECT_EQ(suzuki[column("所得税")], "36600"); // 乙欄, 253,800 in 251,000..254,000
    EXPECT_EQ(suzuki[column("差引支給額")], "217200");
}

TEST_F(Cli, APeriodPaidInAYearWithoutItsTaxTablesIsTold) {
    EXPECT_EQ(cli("recalc --data-file '" + yearFile.string() + "' --period 4 --settings '" + settingsFile.string() +
                      "' --tables '" + executableDir().string() + "'",
                  dir)
                  .err,
              "");
    const std::filesystem::path next = dir / "令和9年給与･賞与.dat";
    std::filesystem::copy_file(yearFile, next);
    CliRun r = cli("recalc --data-file '" + next.string() + "' --period 4 --settings '" + settingsFile.string() +
                       "' --tables '" + executableDir().string() + "'",
                   dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "令和9年分の税額表がありません。 令和8年分の税額表で計算します。\n");
    EXPECT_EQ(r.out, recalc()) << "the same tables as for 令和8年";
}

TEST_F(Cli, SavingStoresTheSameAmountsItPrinted) {
    const std::string before = *readWholeFile(yearFile);
    const std::string first = recalc();
    EXPECT_EQ(*readWholeFile(yearFile), before) << "without --save nothing is written";
    EXPECT_EQ(recalc(" --save"), first);
    EXPECT_NE(*readWholeFile(yearFile), before);
    EXPECT_EQ(recalc(), first);
    EXPECT_EQ(std::filesystem::file_size(yearFile), kYearlyFileSize);
}

TEST_F(Cli, LooksUpSingleFigures) {
    struct Case {
        const char* arguments;
        const char* out;
    };
    const std::string tables = " --tables '" + executableDir().string() + "'";
    for (Case c : {Case{"tax 775200 --dependents 3", "59477\n"},
                   Case{"tax 1,200,000 --column 乙", "447064\n"},
                   Case{"tax 446000 --column 0 --dependents 8", "1010\n"},
                   Case{"bonus-tax --previous 100000 --amount 1000000", "40840\n"},
                   Case{"bonus-tax --previous 224000 --amount 500000 --column 1", "102100\n"},
                   Case{"premiums --standard 280000 --health-rate 4.095 --care-rate 0.75 "
                        "--pension-rate 7.852",
                        "健康保険料,介護保険料,厚生年金保険,厚生年金基金,子育て支援金\n11466,2100,"
                        "21986,0,322\n"},
                   Case{"premiums --standard 1390000 --pension-rate 9.15 --support-rate 0.1",
                        "健康保険料,介護保険料,厚生年金保険,厚生年金基金,子育て支援金\n0,11259,"
                        "59475,0,1390\n"}}) {
        CliRun r = cli(std::string(c.arguments) + tables, dir);
        EXPECT_EQ(r.exitCode, 0) << c.arguments << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.arguments;
    }
}

TEST_F(Cli, BadArgumentsAndBadFilesAreReportedInOneLine) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string mentions;
    };
    const std::string shortFile = (dir / "short.dat").string();
    writeFileAtomically(shortFile, "short");
    const Case cases[] = {
        {"", 2, "no command"},
        {"tax", 2, "AMOUNT"},
        {"tax 12x", 2, "whole number"},
        {"tax 100 --column 丙", 2, "--column"},
        {"tax 100 --frob 1", 2, "--frob"},
        {"bonus-tax --amount 5", 2, "--previous"},
        {"recalc --data-file x --period 16", 2, "--period"},
        {"tax 100 --tables /nonexistent", 1, "/nonexistent/税額表(給与).dat"},
        {"recalc --data-file '" + shortFile + "' --period 1", 1, shortFile},
        {"recalc --data-file '" + (dir / "none.dat").string() + "' --period 1", 1, "none.dat"},
    };
    for (const Case& c : cases) {
        CliRun r = cli(c.arguments, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.arguments << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.arguments;
        EXPECT_TRUE(r.out.empty()) << c.arguments;
    }
}

TEST_F(Cli, StrayWordsRepeatedOptionsAndOddNumbersAreUsageErrors) {
    struct Case {
        std::string arguments;
        std::string mentions;
    };
    const Case cases[] = {
        {"tax 100 200", "unexpected 200"},
        {"bonus-tax --previous 1 --amount 2 3", "unexpected 3"},
        {"recalc --data-file x --period 4 extra", "unexpected extra"},
        {"premiums --standard 280000 --period 3", "--period"},
        {"tax 100 --previous 5", "--previous"},
        {"bonus-tax --previous 1 --amount 2 --save", "--save"},
        {"tax 100 --dependents 1 --dependents 2", "--dependents given twice"},
        {"recalc --data-file x --period 4 --save --save", "--save given twice"},
        {"tax 1,0,0", "1,0,0"},
        {"tax ,100", ",100"},
        {"tax '1 000'", "1 000"},
        {"tax -5", "-5"},
        {"bonus-tax --previous -1 --amount 5", "--previous"},
        {"bonus-tax --previous 1 --amount -5", "--amount"},
        {"premiums --standard -280000", "--standard"},
        {"premiums --standard 280000 --pension-standard -1", "--pension-standard"},
        {"premiums --standard 280000 --health-rate -1", "--health-rate"},
        {"premiums --standard 280000 --care-rate nan", "--care-rate"},
        {"premiums --standard 280000 --fund-rate inf", "--fund-rate"},
        {"frob", "frob"},
    };
    for (const Case& c : cases) {
        CliRun r = cli(c.arguments, dir);
        EXPECT_EQ(r.exitCode, 2) << c.arguments << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.arguments << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.arguments;
        EXPECT_TRUE(r.out.empty()) << c.arguments;
    }
    // Grouped thousands are still a number.
    EXPECT_EQ(cli("tax 1,200,000 --column 乙 --tables '" + executableDir().string() + "'", dir).out,
              "447064\n");
}

TEST_F(Cli, HelpPrintsTheUsage) {
    for (const char* arguments : {"help", "--help", "tax --help", "recalc --data-file x --help"}) {
        CliRun r = cli(arguments, dir);
        EXPECT_EQ(r.exitCode, 0) << arguments;
        EXPECT_TRUE(r.out.starts_with("usage:\n")) << arguments;
        for (const char* command : {"tax AMOUNT", "bonus-tax", "premiums", "recalc", "help"})
            EXPECT_NE(r.out.find(command), std::string::npos) << arguments << " " << command;
        EXPECT_TRUE(r.err.empty()) << arguments;
    }
}

TEST_F(Cli, TaxLookupsRoundAsTheSettingsSay) {
    // 乙欄 below the first row is 3.063% of the pay: 1,531.5 yen for 50,000.
    const std::string tables = " --tables '" + executableDir().string() + "'";
    const std::string halfUp = (dir / "halfup.ini").string();
    writeFileAtomically(halfUp, "[Option]\r\nHasuuKou=2\r\n");
    EXPECT_EQ(cli("tax 50000 --column 乙" + tables, dir).out, "1531\n");
    EXPECT_EQ(cli("tax 50000 --column 乙 --settings '" + halfUp + "'" + tables, dir).out, "1532\n");
    EXPECT_EQ(
        cli("tax 50000 --column 乙 --settings '" + settingsFile.string() + "'" + tables, dir).out,
        "1531\n");
    // 4.084% of a 1,001-yen bonus is 40.88 yen.
    EXPECT_EQ(cli("bonus-tax --previous 100000 --amount 1001" + tables, dir).out, "40\n");
    EXPECT_EQ(
        cli("bonus-tax --previous 100000 --amount 1001 --settings '" + halfUp + "'" + tables, dir)
            .out,
        "41\n");
    CliRun missing =
        cli("tax 50000 --settings '" + (dir / "none.ini").string() + "'" + tables, dir);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none.ini"), std::string::npos);
}

TEST_F(Cli, WithoutTheTablesNothingIsCalculatedOrSaved) {
    const std::string before = *readWholeFile(yearFile);
    for (const char* extra : {"", " --save"}) {
        CliRun r = cli("recalc --data-file '" + yearFile.string() + "' --period 4 --settings '" +
                           settingsFile.string() + "' --tables '" + (dir / "mistyped").string() +
                           "'" + extra,
                       dir);
        EXPECT_EQ(r.exitCode, 1) << extra;
        EXPECT_NE(r.err.find((dir / "mistyped" / "税額表(給与).dat").string()), std::string::npos)
            << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(*readWholeFile(yearFile), before);
    }
    CliRun premiums =
        cli("premiums --standard 280000 --tables '" + (dir / "mistyped").string() + "'", dir);
    EXPECT_EQ(premiums.exitCode, 1);
    EXPECT_NE(premiums.err.find("健康保険料額表.dat"), std::string::npos) << premiums.err;
}

TEST_F(Cli, ADamagedPeriodIsNeitherCalculatedNorSavedOver) {
    std::string bytes = *readWholeFile(yearFile);
    bytes[periodOffset(4) + 400 + 2 * 700 + 82] = 9; // slot 3's pay form
    writeFileAtomically(yearFile, bytes);
    CliRun r =
        cli("recalc --data-file '" + yearFile.string() + "' --period 4 --settings '" +
                settingsFile.string() + "' --tables '" + executableDir().string() + "' --save",
            dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        r.err.find(yearFile.string() + " 期間 4 の社員 3 の「給与形態」が正しくありません(値 9)。"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(*readWholeFile(yearFile), bytes);
}

TEST_F(Cli, AnAmountBeyondTheRangeNamesTheEmployee) {
    PeriodBlock b;
    loadPeriod(yearFile, 4, b);
    b.employee(3).set(Emp::Int::BasicPay, 2000000000);
    FileHeader h = readHeader(yearFile);
    savePeriod(yearFile, h, 4, b);
    const std::string before = *readWholeFile(yearFile);
    CliRun r =
        cli("recalc --data-file '" + yearFile.string() + "' --period 4 --settings '" +
                settingsFile.string() + "' --tables '" + executableDir().string() + "' --save",
            dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("slot 3 鈴木花子"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(*readWholeFile(yearFile), before);
}

TEST_F(Cli, TwoSavesAtOnceNeverTearTheFile) {
    const std::string command =
        "'" + (executableDir() / "paydesk-cli").string() + "' recalc --data-file '" +
        yearFile.string() + "' --period 4 --settings '" + settingsFile.string() + "' --tables '" +
        executableDir().string() + "' --save >/dev/null 2>&1";
    const std::string expected = recalc();
    const std::string loop = "for i in $(seq 15); do " + command + " || exit 1; done";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int mine = std::system(loop.c_str());
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(mine, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::filesystem::file_size(yearFile), kYearlyFileSize);
    EXPECT_TRUE(readHeader(yearFile).saved(4));
    EXPECT_EQ(recalc(), expected) << "the stored period is whole";
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

// The exports, the payslip files and the backup answer from the real binary,
// with the same arguments as the print dialog and the backup menu use.
TEST_F(Cli, ExportsPayslipsAndBackupAreReachable) {
    const std::string common = " --data-file '" + yearFile.string() + "' --period 4 --settings '" +
                               settingsFile.string() + "' --tables '" + executableDir().string() + "'";
    CliRun r = cli("csv" + common + " --out '" + (dir / "一覧.csv").string() + "'", dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string listed = readWholeFile(dir / "一覧.csv").value_or("");
    EXPECT_NE(listed.find(toCp932("山田太郎")), std::string::npos);
    EXPECT_NE(listed.find("\r\n"), std::string::npos);

    std::filesystem::create_directories(dir / "ledgers");
    r = cli("ledger-csv" + common + " --slots 1,3 --out-dir '" + (dir / "ledgers").string() + "'", dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "ledgers"),
                            std::filesystem::directory_iterator()),
              2);

    r = cli("payslips" + common + " --slots 1 --out-dir '" + (dir / "slips").string() + "'", dir);
    if (r.err.find("unknown command payslips") == std::string::npos) { // a build without Qt has none
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir / "slips" / "給与08-04[山田太郎].pdf")) << r.out;
    }

    // A backup of the program's own folders, wherever XDG_DATA_HOME points.
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directories(home / "Tesmar" / "Paydesk3" / "Data");
    std::filesystem::copy_file(yearFile, home / "Tesmar" / "Paydesk3" / "Data" / yearFile.filename());
    std::filesystem::copy_file(settingsFile, home / "Tesmar" / "Paydesk3" / "Paydesk.ini");
    std::filesystem::create_directories(dir / "backup");
    const std::string withHome = "env XDG_DATA_HOME='" + home.string() + "' '" +
                                 (executableDir() / "paydesk-cli").string() + "' backup --to '" +
                                 (dir / "backup").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(withHome.c_str()), 0);
    EXPECT_EQ(readWholeFile(dir / "backup" / yearFile.filename()), readWholeFile(yearFile));
    EXPECT_TRUE(std::filesystem::exists(dir / "backup" / "Paydesk.ini"));
}

// Every command that calculates checks the tables first: without them the
// income tax would come out 0 in the export.
TEST_F(Cli, ExportsWithoutTheTablesWriteNothing) {
    std::filesystem::create_directories(dir / "no-tables");
    const std::string common = " --data-file '" + yearFile.string() + "' --period 4 --settings '" +
                               settingsFile.string() + "' --tables '" + (dir / "no-tables").string() + "'";
    for (const std::string& command :
         {"csv" + common + " --out '" + (dir / "一覧.csv").string() + "'",
          "payslips" + common + " --out-dir '" + (dir / "slips").string() + "'"}) {
        const CliRun r = cli(command, dir);
        if (r.err.find("unknown command payslips") != std::string::npos)
            continue; // a build without Qt has no payslips
        EXPECT_EQ(r.exitCode, 1) << command << "\n" << r.err;
        EXPECT_NE(r.err.find("税額表(給与).dat"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "一覧.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "slips" / "給与08-04[山田太郎].pdf"));
}
