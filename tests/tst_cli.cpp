// paydesk-cli as an accountant runs it: a small year file, recalculated.
#include "Codec.h"
#include "FileIo.h"
#include "Platform.h"
#include "YearEndDeclarations.h"
#include "YearlyDataFile.h"
#include "support/CommandOutput.h"
#include "support/Json.h"
#include "support/TempDir.h"
#include "support/YearEndPayrollYear.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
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

namespace {

// The year-end of a small payroll year (two employees, twelve months and a
// bonus) from the data folder, with 山田's declarations in the side file.
class Nencho : public ::testing::Test {
protected:
    Nencho() {
        yearFile = paydesk::test::writeYearEndYear(dir.path());
        YearEndData data;
        data.taxYear = 2026;
        EmployeeDeclarations& d = data.employees[paydesk::test::kYamada.recordId];
        d.recordId = paydesk::test::kYamada.recordId;
        d.insurance.newGeneralLife = 80000;
        writeYearEndFile(sideFile, data);
    }

    CliRun nencho(const std::string& arguments) {
        return cli("nencho " + arguments + " --data '" + dir.path().string() + "'", dir);
    }

    TempDir dir;
    std::filesystem::path yearFile;
    std::filesystem::path sideFile = dir / yearEndFileName(2026);
};

// How often the text occurs.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

TEST_F(Nencho, PrintsEveryBoxOfEveryEmployee) {
    const CliRun r = nencho("--year 2026");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("2026年分 年末調整\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("社員コード 0001  山田太郎\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("社員コード 0002  鈴木花子\n"), std::string::npos) << r.out;
    // 12 x 300,000 + 500,000 and 12 x 6,000 + 20,000; the other's likewise.
    for (const char* line : {"  ⑦ 給与等の総額: 4,100,000\n", "  ⑧ 徴収税額の合計: 92,000\n",
                             "  ⑦ 給与等の総額: 2,700,000\n", "  ⑧ 徴収税額の合計: 46,000\n",
                             "  ⑫ 社会保険料等の控除額(給与等からの控除分): 615,000\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    for (const char* mark : {"⑦", "⑧", "⑨", "⑩", "⑪", "⑫", "⑬", "⑭", "⑮", "⑯", "⑰", "⑱", "⑲", "⑳", "㉑", "㉒", "㉓",
                             "㉔", "㉕", "㉖", "㉗"})
        EXPECT_EQ(occurrences(r.out, std::string("  ") + mark + " "), 2u) << mark;
    EXPECT_EQ(occurrences(r.out, "  精算: "), 2u) << r.out;

    const CliRun one = nencho("--year 2026 --employee 0002");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out.find("山田太郎"), std::string::npos);
    EXPECT_NE(one.out.find("  ⑦ 給与等の総額: 2,700,000\n"), std::string::npos) << one.out;
}

TEST_F(Nencho, SaysWhoIsNotAdjustedAndWhy) {
    // 鈴木 in 乙欄 at the December salary, the last pay of the year.
    PeriodBlock december;
    loadPeriod(yearFile, 12, december);
    december.employee(2).set(EmployeeRecord::Byte::TaxColumn, 1);
    FileHeader h = readHeader(yearFile);
    savePeriod(yearFile, h, 12, december);

    const paydesk::test::Json json = paydesk::test::Json::parse(nencho("--year 2026 --json --employee 0002").out);
    const paydesk::test::Json& suzuki = json["employees"][0];
    EXPECT_FALSE(suzuki["adjusted"].boolean);
    const std::string why = suzuki["notAdjustedWhy"].text;
    ASSERT_FALSE(why.empty());

    const CliRun r = nencho("--year 2026 --employee 0002");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2026年分 年末調整\n社員コード 0002  鈴木花子\n  年末調整をしません: " + why +
                         "\n  ⑦ 給与等の総額: 2,700,000\n  ⑧ 徴収税額の合計: 46,000\n");
}

TEST_F(Nencho, JsonGivesTheSameBoxesInAFixedOrder) {
    using paydesk::test::Json;
    const CliRun r = nencho("--year 2026 --json --explain");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json json = Json::parse(r.out);
    EXPECT_EQ(json.keys(), (std::vector<std::string>{"year", "warnings", "employees"}));
    EXPECT_EQ(json["year"].number, 2026);
    ASSERT_EQ(json["employees"].items.size(), 2u);
    const Json& yamada = json["employees"][0];
    EXPECT_EQ(yamada.keys(), (std::vector<std::string>{"recordId", "code", "name", "adjusted", "notAdjustedWhy",
                                                       "settlementPeriod", "boxes", "explanation"}));
    EXPECT_EQ(yamada["recordId"].text, paydesk::test::kYamada.recordId);
    EXPECT_EQ(yamada["code"].text, "0001");
    EXPECT_EQ(yamada["name"].text, "山田太郎");
    EXPECT_TRUE(yamada["adjusted"].boolean);
    EXPECT_EQ(yamada["settlementPeriod"].number, 12);
    std::vector<std::string> boxes;
    for (int b = 7; b <= 27; ++b)
        boxes.push_back((b < 10 ? "b0" : "b") + std::to_string(b));
    EXPECT_EQ(yamada["boxes"].keys(), boxes);
    EXPECT_EQ(yamada["boxes"]["b07"].number, 4100000);
    EXPECT_EQ(yamada["boxes"]["b08"].number, 92000);
    EXPECT_EQ(yamada["boxes"]["b12"].number, 615000);
    EXPECT_EQ(yamada["boxes"]["b27"].number, yamada["boxes"]["b26"].number - 92000);
    EXPECT_EQ(json["employees"][1]["boxes"]["b07"].number, 2700000);

    // The text form shows the same rules.
    const CliRun text = nencho("--year 2026 --explain");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    ASSERT_FALSE(yamada["explanation"].items.empty());
    for (const Json& x : yamada["explanation"].items)
        EXPECT_NE(text.out.find(x["rule"].text), std::string::npos) << x["rule"].text;
    EXPECT_GT(text.out.size(), nencho("--year 2026").out.size());

    EXPECT_EQ(nencho("--year 2026 --json --explain").out, r.out) << "the same bytes each time";
    EXPECT_EQ(Json::parse(nencho("--year 2026 --json").out)["employees"][0].keys().size(), 7u) << "no rules without --explain";
}

TEST_F(Nencho, CheckFindsWhatChangedSinceFix) {
    using paydesk::test::Json;
    CliRun r = nencho("check --year 2026");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(occurrences(r.out, "未確定: "), 2u) << r.out;

    r = nencho("fix --year 2026 --employee 0002");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "確定しました: 社員コード 0002  鈴木花子\n");
    r = nencho("fix --year 2026");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(occurrences(r.out, "確定しました: "), 2u);
    struct stat st {};
    ASSERT_EQ(::stat(sideFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    r = nencho("check --year 2026");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "確定した結果はすべて今の計算と一致します。\n");

    // 鈴木's May: 1,000 more income tax withheld after 確定.
    PeriodBlock may;
    loadPeriod(yearFile, 5, may);
    may.deduction(2).set(Deduction::IncomeTax, paydesk::test::kSuzuki.tax + 1000);
    FileHeader h = readHeader(yearFile);
    savePeriod(yearFile, h, 5, may);
    r = nencho("check --year 2026");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("社員コード 0002  鈴木花子 (260101_090001)\n  確定の後に給与または申告の内容が変わりました。\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  ⑧ 徴収税額の合計: 確定 46,000 → 現在 47,000\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("山田太郎"), std::string::npos) << "山田 still matches";
    EXPECT_EQ(nencho("check --year 2026 --employee 0001").exitCode, 0);

    r = nencho("check --year 2026 --json");
    EXPECT_EQ(r.exitCode, 1);
    const Json json = Json::parse(r.out);
    EXPECT_FALSE(json["matches"].boolean);
    ASSERT_EQ(json["differences"].items.size(), 1u);
    const Json& d = json["differences"][0];
    EXPECT_EQ(d["code"].text, "0002");
    EXPECT_TRUE(d["stale"].boolean);
    EXPECT_EQ(d["boxes"]["b08"]["stored"].number, 46000);
    EXPECT_EQ(d["boxes"]["b08"]["now"].number, 47000);
}

TEST_F(Nencho, SettleWritesTheSettlementIntoDecember) {
    using paydesk::test::Json;
    const Json json = Json::parse(nencho("--year 2026 --json").out);
    const CliRun r = nencho("settle --year 2026");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "年調過不足を記入しました: 山田太郎\n年調過不足を記入しました: 鈴木花子\n");
    PeriodBlock december;
    loadPeriod(yearFile, 12, december);
    for (int slot : {1, 2}) {
        const std::int64_t b27 = json["employees"][static_cast<std::size_t>(slot - 1)]["boxes"]["b27"].number;
        EXPECT_EQ(december.deduction(slot).get(Deduction::YearEndSettlement), b27) << slot;
        EXPECT_EQ(december.deduction(slot).get(Deduction::Total),
                  (slot == 1 ? 45000 + 6000 : 30000 + 3000) + b27)
            << slot;
    }
}

TEST_F(Nencho, BadArgumentsAndMissingDataAreOneLine) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string mentions;
    };
    const TempDir empty;
    const Case cases[] = {
        {"nencho", 2, "--year"},
        {"nencho --year 20x6", 2, "--year"},
        {"nencho --year 1200", 2, "--year"},
        {"nencho frob --year 2026", 2, "frob"},
        {"nencho settle --year 2026 --employee 0001", 2, "--employee"},
        {"nencho fix --year 2026 --explain", 2, "--explain"},
        {"nencho --year 2026 --data /nonexistent", 1, "/nonexistent"},
        {"nencho --year 2026 --data '" + empty.path().string() + "'", 1, "2026年分の給与がありません。"},
        {"nencho --year 2026 --employee 9999 --data '" + dir.path().string() + "'", 1, "社員コード 9999"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.arguments, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.arguments << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.arguments;
        EXPECT_TRUE(r.out.empty()) << c.arguments;
    }
}

TEST_F(Nencho, SettleNamesWhoseSettlementHasNoPeriodYet) {
    // 鈴木 settles with next January's pay, which is not saved yet.
    YearEndData data = readYearEndFile(sideFile, 2026);
    EmployeeDeclarations& d = data.employees[paydesk::test::kSuzuki.recordId];
    d.recordId = paydesk::test::kSuzuki.recordId;
    d.settlementPeriod = 1;
    writeYearEndFile(sideFile, data);

    const CliRun r = nencho("settle --year 2026");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "年調過不足を記入しました: 山田太郎\n");
    EXPECT_NE(r.err.find("鈴木花子"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1月"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST_F(Nencho, WarnsOfTwoRecordsUnderOneCode) {
    // 山田 entered again in December under a new record ID, same 社員コード.
    PeriodBlock december;
    loadPeriod(yearFile, 12, december);
    paydesk::test::YearEndPerson again = paydesk::test::kYamada;
    again.recordId = "261201_090000";
    paydesk::test::putYearEndPerson(december, 3, again, false);
    FileHeader h = readHeader(yearFile);
    savePeriod(yearFile, h, 12, december);

    const paydesk::test::Json json = paydesk::test::Json::parse(nencho("--year 2026 --json").out);
    ASSERT_EQ(json["warnings"].items.size(), 1u);
    const std::string warning = json["warnings"][0].text;
    EXPECT_NE(warning.find("0001"), std::string::npos) << warning;
    EXPECT_EQ(json["employees"].items.size(), 3u);
    const CliRun r = nencho("--year 2026");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("2026年分 年末調整\n注意: " + warning + "\n", 0), 0u) << r.out;
}

// Every paper of the year as PDF files, for the employees of a script; a
// build without Qt draws no papers.
TEST_F(Nencho, PapersWritesEveryPdfPrivatelyAndSaysWhoHasNoMunicipality) {
    namespace fs = std::filesystem;
    using paydesk::test::kSuzuki;
    using paydesk::test::kYamada;
    YearEndData data = readYearEndFile(sideFile, 2026);
    EmployeeDeclarations& d = data.employees[kYamada.recordId];
    d.municipalityCode = "131016";
    d.individualNumber = "123456789018";
    writeYearEndFile(sideFile, data);

    const fs::path out = dir / "papers";
    const CliRun r = nencho("papers --year 2026 --out-dir '" + out.string() + "'");
    if (r.err.find("unknown nencho action papers") != std::string::npos)
        GTEST_SKIP() << "no Qt in this build";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected;
    for (const char* name : {kYamada.name, kSuzuki.name})
        for (const char* paper : {"源泉徴収簿 ", "源泉徴収票 ", "源泉徴収票（受給者交付用） "})
            expected += (out / fs::u8path(std::string("令和8年分 ") + paper + name + ".pdf")).string() + "\n";
    expected += (out / fs::u8path("令和8年分 給与支払報告書 131016.pdf")).string() + "\n";
    expected += (out / fs::u8path("令和8年分 法定調書合計表.pdf")).string() + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(r.err.find("paydesk-cli: 地方公共団体コードがないため給与支払報告書に含めていません: 鈴木花子\n"),
              std::string::npos)
        << r.err;

    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_all);
    std::size_t files = 0;
    for (const fs::directory_entry& f : fs::directory_iterator(out)) {
        ++files;
        EXPECT_EQ(f.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << f.path();
    }
    EXPECT_EQ(files, 8u) << "no temporary file left behind";

    const auto text = [&](const std::string& file) {
        return paydesk::test::withoutBlanks(
            paydesk::test::run("pdftotext -enc UTF-8 '" + (out / fs::u8path(file)).string() + "' -"));
    };
    const std::string copy = text("令和8年分 源泉徴収票（受給者交付用） 山田太郎.pdf");
    EXPECT_NE(copy.find("山田太郎"), std::string::npos) << copy;
    EXPECT_NE(copy.find("4,100,000"), std::string::npos) << copy;
    EXPECT_EQ(copy.find("9018"), std::string::npos) << "the employee's copy shows no individual number";
    EXPECT_NE(text("令和8年分 源泉徴収票 山田太郎.pdf").find("123456789018"), std::string::npos)
        << "the tax office's copy does";
    const std::string municipal = text("令和8年分 給与支払報告書 131016.pdf");
    EXPECT_NE(municipal.find("131016"), std::string::npos) << municipal;
    EXPECT_NE(municipal.find("山田太郎"), std::string::npos) << municipal;
    EXPECT_EQ(municipal.find("鈴木花子"), std::string::npos) << municipal;
    const std::string totals = text("令和8年分 法定調書合計表.pdf");
    EXPECT_NE(totals.find("6,800,000"), std::string::npos) << "both employees' pay: " << totals;

    // One employee: his papers, and the year's totals all the same.
    const fs::path one = dir / "one";
    const CliRun r2 = nencho("papers --year 2026 --employee 0002 --out-dir '" + one.string() + "'");
    ASSERT_EQ(r2.exitCode, 0) << r2.err;
    EXPECT_EQ(std::count(r2.out.begin(), r2.out.end(), '\n'), 4) << r2.out;
    EXPECT_EQ(r2.out.find("山田太郎"), std::string::npos) << r2.out;
    EXPECT_NE(r2.out.find("法定調書合計表.pdf"), std::string::npos) << r2.out;

    const CliRun missing = nencho("papers --year 2026");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("--out-dir"), std::string::npos) << missing.err;
    const CliRun stray = nencho("--year 2026 --out-dir '" + one.string() + "'");
    EXPECT_EQ(stray.exitCode, 2);
    EXPECT_NE(stray.err.find("--out-dir is for nencho papers"), std::string::npos) << stray.err;
}

// A name twice (here 山田 entered again under a new record ID): the second
// set of papers would replace the first, so nothing is written.
TEST_F(Nencho, PapersRefuseTwoEmployeesOfOneName) {
    PeriodBlock december;
    loadPeriod(yearFile, 12, december);
    paydesk::test::YearEndPerson again = paydesk::test::kYamada;
    again.recordId = "261201_090000";
    again.code = "0003";
    paydesk::test::putYearEndPerson(december, 3, again, false);
    FileHeader h = readHeader(yearFile);
    savePeriod(yearFile, h, 12, december);

    const std::filesystem::path out = dir / "papers";
    const CliRun r = nencho("papers --year 2026 --out-dir '" + out.string() + "'");
    if (r.err.find("unknown nencho action papers") != std::string::npos)
        GTEST_SKIP() << "no Qt in this build";
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("ファイル名が重なります (山田太郎)"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    // One of them alone is fine.
    EXPECT_EQ(nencho("papers --year 2026 --employee 0003 --out-dir '" + out.string() + "'").exitCode, 0);
}
