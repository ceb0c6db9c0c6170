#include "Codec.h"
#include "CsvExport.h"
#include "Payroll.h"
#include "support/ListFixture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

#ifndef PAYDESK_GOLDEN_DIR
#error "PAYDESK_GOLDEN_DIR must name the folder of the golden files"
#endif

using namespace paydesk;
using namespace paydesk::report;
using paydesk::test::fillEmployees;
using paydesk::test::ListPerson;
using paydesk::test::putEmployee;

namespace {

// A small reader of quoted CSV, as a spreadsheet reads it: records end at
// CR LF outside quotes; "" inside quotes is one quote.
std::vector<std::vector<std::string>> readCsv(const std::string& bytes) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (quoted) {
            if (ch == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            record.push_back(field);
            field.clear();
        } else if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            ++i;
        } else {
            field += ch;
        }
    }
    EXPECT_TRUE(field.empty() && record.empty()) << "text after the last line end";
    return records;
}

std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "the last line has no CR LF";
    return out;
}

std::size_t fieldCount(const std::string& line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

// Compares with the committed bytes; PAYDESK_UPDATE_GOLDEN=1 rewrites them.
void expectGolden(const std::string& bytes, const char* name) {
    const std::string path = std::string(PAYDESK_GOLDEN_DIR) + "/" + name;
    if (std::getenv("PAYDESK_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    ASSERT_FALSE(s.str().empty()) << path;
    EXPECT_EQ(bytes, s.str()) << name;
}

struct CsvTest : ::testing::Test {
    std::unique_ptr<PeriodBlock> period = std::make_unique<PeriodBlock>();
    SettingsRecord settings = SettingsRecord::defaults();
};

TEST_F(CsvTest, MonthlyListOfThreeHasFiveLinesOfFortyFields) {
    fillEmployees(*period, 3);
    const std::vector<std::string> l = lines(monthlyListCsv(*period, settings, ListMode::Normal));
    ASSERT_EQ(l.size(), 5u);
    for (const std::string& line : l)
        EXPECT_EQ(fieldCount(line), 40u) << fromCp932(line);
    EXPECT_NE(fromCp932(l[0]).find(",雇用保険料,子育て支援金,社会保険料計,"), std::string::npos);
    EXPECT_NE(fromCp932(l[0]).find(",住民税,年調過不足,"), std::string::npos);
    EXPECT_TRUE(fromCp932(l[0]).starts_with("氏名,基本給,役職手当,家族手当,")) << fromCp932(l[0]);
    EXPECT_TRUE(fromCp932(l[0]).ends_with(",控除項目合計,社保算定合計,差引支給額"));
    EXPECT_TRUE(fromCp932(l[1]).starts_with("社員1,6001,0,"));
    EXPECT_TRUE(fromCp932(l[4]).starts_with("合計,"));
    EXPECT_TRUE(l[4].ends_with(",6000")); // 1000 + 2000 + 3000
}

TEST_F(CsvTest, NegativeNetPayIsAPlainIntegerWithAMinus) {
    putEmployee(*period, 1, ListPerson{"赤字", "", 1, 0, -1500});
    putEmployee(*period, 2, ListPerson{"高給", "", 1, 0, 1234567});
    const std::vector<std::string> l = lines(monthlyListCsv(*period, settings, ListMode::Normal));
    EXPECT_TRUE(l[1].ends_with(",-1500"));
    EXPECT_TRUE(l[2].ends_with(",1234567"));
    EXPECT_TRUE(l[3].ends_with(",1233067"));
}

TEST_F(CsvTest, GroupedByDepartmentEachGroupHasItsTotalsLine) {
    putEmployee(*period, 1, ListPerson{"甲", "総務", 1, 0, 100});
    putEmployee(*period, 2, ListPerson{"乙", "製造", 1, 0, 200});
    putEmployee(*period, 3, ListPerson{"丙", "総務", 1, 0, 300});
    putEmployee(*period, 4,
                ListPerson{"丁", "総務", 2, 0, 999}); // on leave: neither listed nor summed
    const std::vector<std::string> l =
        lines(monthlyListCsv(*period, settings, ListMode::ByDepartment));
    ASSERT_EQ(l.size(), 6u);
    std::vector<std::string> heads;
    for (const std::string& line : l)
        heads.push_back(fromCp932(line.substr(0, line.find(','))));
    EXPECT_EQ(heads,
              (std::vector<std::string>{"氏名", "甲", "丙", "合計[総務]", "乙", "合計[製造]"}));
    EXPECT_TRUE(l[3].ends_with(",400"));
    EXPECT_TRUE(l[5].ends_with(",200"));
}

TEST_F(CsvTest, FieldsWithCommasQuotesOrLineBreaksSurviveACsvReader) {
    struct Case {
        const char* name;
        const char* department;
    };
    const Case cases[] = {
        {"山田,太郎", "営業,一課"}, {"O\"Neil", "総務\"本部\""}, {"改行\r\n氏名", "A"}};
    for (const Case& c : cases) {
        putEmployee(*period, 1, ListPerson{c.name, c.department, 1, 0, 4200});
        settings.freeNames[0] = sj("手当,特別");
        const std::string bytes = monthlyListCsv(*period, settings, ListMode::ByDepartment);
        const auto records = readCsv(bytes);
        ASSERT_EQ(records.size(), 3u) << c.name;
        for (const auto& r : records)
            EXPECT_EQ(r.size(), 40u) << c.name; // the name and the 39 rows
        EXPECT_EQ(fromCp932(records[0][4]), "手当,特別");
        EXPECT_EQ(fromCp932(records[1][0]), c.name);
        EXPECT_EQ(records[1][39], "4200");
        EXPECT_EQ(fromCp932(records[2][0]), std::string("合計[") + c.department + "]");
    }
    // Plain fields stay exactly as they were.
    EXPECT_EQ(csvField(sj("山田　太郎")), sj("山田　太郎"));
    EXPECT_EQ(csvField("a\"b"), "\"a\"\"b\"");
}

TEST_F(CsvTest, LedgerHasSeventeenHeadingFieldsAndEighteenInEachDataLine) {
    LedgerData d;
    d.periods[0][kListRows - 1] = -1500;
    d.periods[14][0] = 300000;
    d.totals[kListRows - 1] = -1500;
    d.totals[0] = 300000;
    settings.tokuSyoyo = sj("決算賞与");
    const std::vector<std::string> l = lines(ledgerCsv(d, settings));
    ASSERT_EQ(l.size(), 40u);
    EXPECT_EQ(fieldCount(l[0]), 17u);
    EXPECT_EQ(fromCp932(l[0]),
              ",１月給与,２月給与,３月給与,４月給与,５月給与,６月給与,７月給与,８月給与,９月給与,"
              "10月給与,11月給与,12月給与,夏期賞与,冬期賞与,決算賞与,合計");
    for (std::size_t i = 1; i < l.size(); ++i) {
        EXPECT_EQ(fieldCount(l[i]), 18u) << i;
        EXPECT_TRUE(l[i].ends_with(",")) << i;
    }
    EXPECT_EQ(fromCp932(l[1]), "基本給,0,0,0,0,0,0,0,0,0,0,0,0,0,0,300000,300000,");
    EXPECT_EQ(fromCp932(l[25]), "子育て支援金,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
    EXPECT_EQ(fromCp932(l[30]), "年調過不足,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
    EXPECT_EQ(fromCp932(l[39]), "差引支給額,-1500,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-1500,");
}

TEST(LedgerFileName, SlotNameAndChosenNameRunTogether) {
    struct Case {
        int slot;
        const char* name;
        const char* chosen;
        const char* expected;
    };
    const Case cases[] = {
        {1, "山田　太郎", "給与台帳.csv", "  1山田　太郎_給与台帳.csv"},
        {2, "鈴木花子", "給与台帳.csv", "  2鈴木花子_給与台帳.csv"},
        {45, "ＡＢＣＤＥＦＧＨＩ", "年次.csv", " 45ＡＢＣＤＥＦＧＨ_年次.csv"}, // cut at 16 bytes
        {3, "../../etc/x", "a.csv", "  3..＿..＿etc＿x_a.csv"},
        {80, "  空白  ", "a.csv", " 80空白_a.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromCp932(ledgerFileName(c.slot, sj(c.name), sj(c.chosen))), c.expected)
            << c.name;
}

// The golden files hold the exact bytes: code page 932, CR LF.
TEST_F(CsvTest, GoldenMonthlyListAndLedgerFiles) {
    fillEmployees(*period, 3);
    putEmployee(*period, 2, ListPerson{"山田　花子", "", 1, 0, -1500});
    // 子育て支援金 for two of them, and a settlement refund for the third.
    for (int slot : {1, 2}) {
        DeductionRecord ded = period->deduction(slot);
        ded.set(Deduction::ChildSupport, 414);
        ded.set(Deduction::IncomeTax, ded.get(Deduction::IncomeTax) - 414);
    }
    setYearEndSettlement(*period, 3, -30840);
    settings.tokuSyoyo = sj("決算賞与");
    expectGolden(monthlyListCsv(*period, settings, ListMode::Normal), "monthly_list.csv");

    LedgerData d;
    for (int p = 4; p <= 14; ++p) {
        d.periods[static_cast<std::size_t>(p - 1)] = rowValues(*period, 2);
        for (std::size_t i = 0; i < d.totals.size(); ++i)
            d.totals[i] += d.periods[static_cast<std::size_t>(p - 1)][i];
    }
    expectGolden(ledgerCsv(d, settings), "ledger.csv");
}

} // namespace

#include "CsvFiles.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

namespace {

using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;

struct CsvFilesTest : CsvTest {
    TempDir dir;
    ScriptedMessages messages;
    std::map<int, int> reads; // period → times read
    StoredPeriodReader reader() {
        return [this](int p, PeriodBlock& b) {
            ++reads[p];
            b = *period;
        };
    }
    std::string file(const std::string& utf8) const { return (dir / utf8).string(); }
};

TEST_F(CsvFilesTest, LedgerWritesOneFilePerEmployeeAndAsksBeforeOverwriting) {
    putEmployee(*period, 1, ListPerson{"山田　太郎", "", 1, 0, 1000});
    putEmployee(*period, 2, ListPerson{"鈴木", "", 1, 0, 2000});
    putEmployee(*period, 3, ListPerson{"佐藤", "", 1, 0, 3000});
    const auto chosen = dir / "給与台帳.csv";
    LedgerExportResult r =
        writeLedgerCsvFiles(chosen, {1, 2}, *period, settings, reader(), messages);
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(r.written.size(), 2u);
    EXPECT_EQ(r.written[0], dir / "  1山田　太郎_給与台帳.csv");
    EXPECT_EQ(r.written[1], dir / "  2鈴木_給与台帳.csv");
    EXPECT_EQ(std::filesystem::status(r.written[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(messages.shown.empty());
    for (int p = 1; p <= 15; ++p)
        EXPECT_EQ(reads[p], 2) << "each stored period is read once per employee";

    // Slot 1's file exists: No abandons it and every later employee.
    messages.answer(MessageAnswer::No);
    r = writeLedgerCsvFiles(chosen, {1, 3}, *period, settings, reader(), messages);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"同名のファイルが存在します。上書きしますか？\r\r" +
                                       file("  1山田　太郎_給与台帳.csv")});
    EXPECT_FALSE(std::filesystem::exists(dir / "  3佐藤_給与台帳.csv"));

    messages.shown.clear();
    messages.answer(MessageAnswer::Yes);
    r = writeLedgerCsvFiles(chosen, {1, 3}, *period, settings, reader(), messages);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.written.size(), 2u);
}

TEST_F(CsvFilesTest, ALedgerExportStoppedByAWriteErrorSaysSoAndKeepsTheWrittenFiles) {
    putEmployee(*period, 1, ListPerson{"山田", "", 1, 0, 1000});
    putEmployee(*period, 2, ListPerson{"鈴木", "", 1, 0, 2000});
    // The second employee's file name is taken by a folder: it cannot be written.
    std::filesystem::create_directory(dir / "  2鈴木_給与台帳.csv");
    messages.answer(MessageAnswer::Yes);
    const LedgerExportResult r =
        writeLedgerCsvFiles(dir / "給与台帳.csv", {1, 2}, *period, settings, reader(), messages);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.written, std::vector<std::filesystem::path>{dir / "  1山田_給与台帳.csv"});
    EXPECT_TRUE(std::filesystem::exists(dir / "  1山田_給与台帳.csv"));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].kind, MessageKind::Error);
    EXPECT_TRUE(
        messages.shown[1].text.starts_with("容量不足､書き込み不可等のエラーにより中断しました。\r"))
        << messages.shown[1].text;
}

TEST_F(CsvFilesTest, MonthlyListFileAsksBeforeOverwritingAndReportsAFailedWrite) {
    const auto target = dir / "月別給与･賞与一覧.csv";
    EXPECT_TRUE(writeMonthlyCsv(target, "a\r\n", messages));
    messages.answer(MessageAnswer::No);
    EXPECT_FALSE(writeMonthlyCsv(target, "b\r\n", messages));
    std::ifstream in(target, std::ios::binary);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "a\r");
    EXPECT_FALSE(writeMonthlyCsv(dir / "missing" / "x.csv", "c", messages));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[1].text.starts_with("保存できませんでした。\r"));
}

} // namespace
