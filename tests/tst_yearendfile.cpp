// The year-end side file: its text form, its refusals, and how it is kept.
#include "FileIo.h"
#include "YearEndDeclarations.h"
#include "support/TempDir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace paydesk;
using paydesk::test::TempDir;
namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(PAYDESK_GOLDEN_DIR) / "nencho_full.txt";
const fs::path kFile = "令和8年年末調整.txt";

Relative relative(const char* name, const char* relation, Date birth, std::int64_t pay) {
    Relative r;
    r.name = name;
    r.relation = relation;
    r.birthDate = birth;
    r.payIncome = pay;
    return r;
}

// Two employees: one with a spouse, three relatives, every insurance kind,
// two residences and a previous employer; one almost empty. Both have a
// stored result.
YearEndData fullData() {
    YearEndData data;
    data.taxYear = 2026;
    EmployerYearEnd& e = data.employer;
    e.corporateNumber = "1234567890123";
    e.address = "東京都千代田区霞が関3-1-1";
    e.name = "株式会社サンプル";
    e.phone = "03-0000-0000";
    e.taxOfficeNumber = "0123";
    e.specialPaymentDates = true;
    e.municipalityNumbers = {{"131016", "00012345"}, {"141003", "A-77"}};

    EmployeeDeclarations a;
    a.recordId = "100405_093012";
    a.settlementPeriod = 12;
    a.addressOnJan1 = "東京都千代田区一番町1-2";
    a.municipalityCode = "131016";
    a.individualNumber = "123456789012";
    a.householder = true;
    a.disability = Disability::Ordinary;
    a.otherIncome = -50000;
    a.incomeAdjustmentClaimed = true;
    Relative spouse = relative("山田 花子", "妻", {1980, 4, 1}, 1500000);
    spouse.reading = "ヤマダ ハナコ";
    spouse.individualNumber = "210987654321";
    spouse.livingTogether = true;
    a.spouse = spouse;
    Relative child = relative("山田 一郎", "子", {2006, 5, 10}, 1500000);
    child.specifiedRelative = true;
    child.livingTogether = true;
    Relative father = relative("山田 太郎", "父", {1950, 1, 2}, 0);
    father.otherIncome = 800000;
    father.livingTogether = true;
    father.linealAscendant = true;
    father.disability = Disability::SpecialLivingTogether;
    Relative abroad = relative("山田 次郎", "子", {2012, 3, 31}, 0);
    abroad.nonResident = NonResident::Student;
    abroad.changeDate = Date{2026, 9, 1};
    a.relatives = {child, father, abroad};
    InsurancePremiums& i = a.insurance;
    i.newGeneralLife = 100000;
    i.oldGeneralLife = 20000;
    i.careMedical = 30000;
    i.newPension = 60000;
    i.oldPension = 5000;
    i.earthquake = 30000;
    i.oldLongTerm = 8000;
    i.declaredSocial = 215040;
    i.nationalPension = 210120;
    i.mutualAid = {1000, 2000, 276000, 4000};
    a.housing.credit = 180000;
    a.housing.possible = 190000;
    a.housing.count = 2;
    a.housing.residences = {{Date{2024, 3, 15}, "住", 25714300},
                            {Date{2025, 10, 1}, "認", 3000000}};
    a.previous = {
        true, false, "有限会社 前職", "大阪府大阪市北区1-1", Date{2026, 6, 30}, 1740000, 261000, 12000,
        36000};
    a.hiredOn = Date{2026, 7, 1};
    data.employees[a.recordId] = a;

    EmployeeDeclarations b;
    b.recordId = "260401_080000";
    b.adjust = false;
    b.notAdjustedWhy = "年の中途で退職 (12月支給前)";
    b.settlementPeriod = 0;
    b.dependentsFormFiled = false;
    b.leftOn = Date{2026, 11, 30};
    b.previous.none = true; // joined with no earlier pay this year
    data.employees[b.recordId] = b;

    data.results["100405_093012"] = {Date{2026, 12, 18},
                                     {{"b07", 4020000}, {"b08", 94701}, {"b27", -36901}},
                                     "sha256:0123456789abcdef"};
    data.results["260401_080000"] = {std::nullopt, {{"b07", 0}}, ""};
    return data;
}

std::string goldenBytes() {
    return readWholeFile(kGolden).value_or("<golden file missing>");
}

struct Refusal {
    const char* what;
    std::string text;
    int line;
    const char* fragment; // part of the reason
};

// A minimal valid file with one line changed: the line at lineNo replaced.
std::string minimal() {
    return "#PD3NENCHO 1\n"
           "nen = 2026\n"
           "[kaisha]\n"
           "meishou = 見本商事\n"
           "[shain 100405_093012]\n"
           "seisan_kikan = 12\n"
           "seiho.shin_ippan = 100000\n"
           "nyuusha = 2026-07-01\n"
           "[kekka 100405_093012]\n"
           "b07 = 4020000\n";
}

std::string withLine(int lineNo, const std::string& replacement) {
    const std::string text = minimal();
    std::size_t at = 0;
    for (int n = 1; n < lineNo; ++n)
        at = text.find('\n', at) + 1;
    const std::size_t end = text.find('\n', at);
    return text.substr(0, at) + replacement + text.substr(end);
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

} // namespace

TEST(YearEndFile, FullDataIsTheGoldenFileAndRoundTripsByteForByte) {
    const YearEndData data = fullData();
    const std::string text = formatYearEndData(data);
    if (std::getenv("PAYDESK_REGENERATE_GOLDEN"))
        writeFileAtomically(kGolden, text);
    EXPECT_EQ(text, goldenBytes())
        << "canonical bytes changed; PAYDESK_REGENERATE_GOLDEN=1 rewrites the golden file";
    const YearEndData back = parseYearEndData(goldenBytes(), kGolden);
    EXPECT_TRUE(back == data);
    EXPECT_EQ(formatYearEndData(back), text);
    // A few fields by name, so that a mistake shared by writer and reader shows.
    const EmployeeDeclarations& a = back.employees.at("100405_093012");
    EXPECT_EQ(a.relatives.size(), 3u);
    EXPECT_EQ(a.relatives[1].disability, Disability::SpecialLivingTogether);
    EXPECT_EQ(a.housing.residences[1].yearEndBalance, 3000000);
    EXPECT_EQ(a.previous.withheld, 36000);
    EXPECT_EQ(back.results.at("100405_093012").boxes.at("b27"), -36901);
    EXPECT_EQ(back.employer.municipalityNumbers.at("141003"), "A-77");
}

TEST(YearEndFile, CanonicalFormLines) {
    const std::string text = formatYearEndData(fullData());
    // The form's label follows each key as a comment; an empty value stays empty.
    for (const char* line :
         {"#PD3NENCHO 1\nnen = 2026 ; 年分\n\n[kaisha]\n",
          "\nseiho.shin_ippan = 100000 ; 一般の生命保険料(新)\n",
          "\nshinzoku.3.hikyojusha = 1 ; 非居住者(0 非該当、1 留学、2 障害者、3 "
          "38万円以上の送金)\n",
          "\njutaku.2.kyojuu_kaishi = 2025-10-01 ; 居住開始年月日\n",
          "\nnyuusha = ; 入社年月日(社員情報にない時)\n", "\nb27 = -36901 ; 源泉徴収簿の㉗\n",
          "\nshitei.131016 = 00012345 ; 特別徴収義務者の指定番号\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(text.find("haigusha.", text.find("[shain 260401_080000]")), std::string::npos)
        << "no spouse, no spouse keys";
    EXPECT_EQ(text.find("zenshoku.", text.find("[shain 260401_080000]")), std::string::npos);
}

TEST(YearEndFile, TextsThatNeedEscapesRoundTrip) {
    struct Case {
        std::string value;
        std::string written; // as it stands after "shozaichi = "
    } cases[] = {
        {"", ""},
        {"東京都", "東京都"},
        {" 先頭の空白", "\" 先頭の空白\""},
        {"末尾の空白 ", "\"末尾の空白 \""},
        {"a = b", "\"a = b\""},
        {"a;b", "\"a;b\""},
        {"一行目\n二行目", "\"一行目\\n二行目\""},
        {"CR\rLF\n", "\"CR\\rLF\\n\""},
        {"tab\there", "\"tab\\there\""},
        {"引用符\"と\\", "\"引用符\\\"と\\\\\""},
        {std::string("bell\x07", 5), "\"bell\\x07\""},
        {"[shain x]", "[shain x]"},
        {"#not a comment", "#not a comment"},
        {"全角＝；は そのまま", "全角＝；は そのまま"},
    };
    for (const Case& c : cases) {
        YearEndData data;
        data.taxYear = 2026;
        data.employer.address = c.value;
        const std::string text = formatYearEndData(data);
        EXPECT_NE(text.find("\nshozaichi = " + c.written + (c.written.empty() ? "; " : " ; ")),
                  std::string::npos)
            << c.written;
        EXPECT_EQ(parseYearEndData(text, kFile).employer.address, c.value) << c.written;
    }
}

TEST(YearEndFile, TheReaderTakesHandEditedTextAndTheWriterMakesItCanonical) {
    // Comments, blank lines, CR LF, a byte order mark, keys in any order, a
    // relative left out in the middle and a section ahead of another.
    const std::string edited = "\xEF\xBB\xBF#PD3NENCHO 1\r\n"
                               "; 手で直したファイル\r\n"
                               "nen=2026\r\n"
                               "\r\n"
                               "[shain 100405_093012]   ; 山田\n"
                               "  shinzoku.3.shimei   =   山田 三郎   ; 三番目\n"
                               "# コメント\n"
                               "shinzoku.1.shimei = 山田 一郎\n"
                               "seisan_kikan = 13\n"
                               "[kaisha]\n"
                               "meishou = \"見本 ; 商事\"   ; 引用符の後のコメント\n";
    const YearEndData data = parseYearEndData(edited, kFile);
    EXPECT_EQ(data.taxYear, 2026);
    EXPECT_EQ(data.employer.name, "見本 ; 商事");
    const EmployeeDeclarations& d = data.employees.at("100405_093012");
    EXPECT_EQ(d.recordId, "100405_093012");
    EXPECT_EQ(d.settlementPeriod, 13);
    EXPECT_TRUE(d.adjust) << "an absent key keeps its default";
    ASSERT_EQ(d.relatives.size(), 2u);
    EXPECT_EQ(d.relatives[0].name, "山田 一郎");
    EXPECT_EQ(d.relatives[1].name, "山田 三郎");
    const std::string canonical = formatYearEndData(data);
    EXPECT_NE(canonical.find("\nshinzoku.2.shimei = 山田 三郎 ; 氏名\n"), std::string::npos)
        << "renumbered";
    EXPECT_EQ(formatYearEndData(parseYearEndData(canonical, kFile)), canonical);
}

TEST(YearEndFile, EveryRefusalNamesTheFileAndTheLine) {
    const Refusal cases[] = {
        {"empty file", "", 1, "空のファイル"},
        {"another file", "[Option]\nCorpName=x\n", 1, "#PD3NENCHO 1"},
        {"no version", "#PD3NENCHO\nnen = 2026\n", 1, "#PD3NENCHO 1"},
        {"a newer version", "#PD3NENCHO 2\nnen = 2026\n", 1, "新しい版"},
        {"no year", "#PD3NENCHO 1\n[kaisha]\n", 2, "nen"},
        {"year out of range", withLine(2, "nen = 1867"), 2, "範囲外"},
        {"a line without =", withLine(4, "meishou 見本商事"), 4, "「項目 = 値」"},
        {"a key in capitals", withLine(4, "Meishou = x"), 4, "項目名"},
        {"an unknown key", withLine(7, "seiho.shin_ipan = 100000"), 7,
         "不明な項目「seiho.shin_ipan」"},
        {"an unknown key of the preamble", withLine(2, "nendo = 2026"), 2, "不明な項目"},
        {"a relative's index with a zero", withLine(7, "shinzoku.01.shimei = x"), 7, "不明な項目"},
        {"a third residence", withLine(7, "jutaku.3.kubun = 住"), 7, "不明な項目"},
        {"a duplicate key", withLine(8, "seisan_kikan = 11"), 8, "二度あります(6 行目"},
        {"a duplicate section", withLine(9, "[shain 100405_093012]"), 9, "二度あります"},
        {"an unknown section", withLine(9, "[kyuuyo 1]"), 9, "不明な見出し"},
        {"a record ID with a blank", withLine(5, "[shain 1 2]"), 5, "不明な見出し"},
        {"kaisha with an ID", withLine(3, "[kaisha 1]"), 3, "不明な見出し"},
        {"an unclosed heading", withLine(3, "[kaisha"), 3, "見出しの形"},
        {"period above 15", withLine(6, "seisan_kikan = 16"), 6, "範囲外です(0～15)"},
        {"period below 0", withLine(6, "seisan_kikan = -1"), 6, "範囲外"},
        {"a flag of 2", withLine(6, "taishou = 2"), 6, "範囲外です(0～1)"},
        {"disability of the employee 3", withLine(6, "honnin.shougai = 3"), 6, "範囲外です(0～2)"},
        {"a relative's disability 4", withLine(6, "haigusha.shougai = 4"), 6, "範囲外です(0～3)"},
        {"non-resident 4", withLine(6, "shinzoku.1.hikyojusha = 4"), 6, "範囲外"},
        {"an amount above 10^11", withLine(7, "seiho.shin_ippan = 100000000001"), 7, "範囲外"},
        {"a negative premium", withLine(7, "seiho.shin_ippan = -1"), 7, "範囲外"},
        {"other income below -10^11", withLine(7, "honnin.sonota_shotoku = -100000000001"), 7,
         "範囲外"},
        {"a box above 10^11", withLine(10, "b07 = 100000000001"), 10, "範囲外"},
        {"an amount with separators", withLine(7, "seiho.shin_ippan = 100,000"), 7,
         "整数ではありません"},
        {"an amount with a plus", withLine(7, "seiho.shin_ippan = +100000"), 7,
         "整数ではありません"},
        {"an amount too large for 64 bits", withLine(7, "seiho.shin_ippan = 99999999999999999999"),
         7, "整数ではありません"},
        {"a date that does not exist", withLine(8, "nyuusha = 2026-02-29"), 8, "日付"},
        {"a date in another form", withLine(8, "nyuusha = 2026/07/01"), 8, "日付"},
        {"a date without padding", withLine(8, "nyuusha = 2026-7-1"), 8, "日付"},
        {"a date before 1868", withLine(8, "nyuusha = 1867-12-31"), 8, "日付"},
        {"an individual number of 11 digits", withLine(6, "kojin_bangou = 12345678901"), 6,
         "12 桁の数字"},
        {"a municipality code with a letter", withLine(6, "shichouson_code = 13101A"), 6,
         "6 桁の数字"},
        {"an unclosed quote", withLine(4, "meishou = \"見本"), 4, "閉じていません"},
        {"text after the quote", withLine(4, "meishou = \"見本\" 商事"), 4, "余分な文字"},
        {"an unknown escape", withLine(4, "meishou = \"見本\\q\""), 4, "エスケープ"},
        {"a short hex escape", withLine(4, "meishou = \"\\x4\""), 4, "16 進数"},
        {"an escape that makes bad UTF-8", withLine(4, "meishou = \"\\xFF\""), 4, "UTF-8"},
        {"bytes that are not UTF-8", withLine(4, "meishou = \x8C\xA9\x96\x7B"), 4, "UTF-8"},
        {"a control character", withLine(4, std::string("meishou = a\x01") + "b"), 4, "制御文字"},
        {"a text too long", withLine(4, "meishou = " + std::string(1025, 'x')), 4, "長過ぎます"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parseYearEndData(c.text, kFile);
            ADD_FAILURE() << "accepted";
        } catch (const IoError& e) {
            EXPECT_EQ(e.path(), kFile);
            EXPECT_EQ(e.errorCode(), EINVAL);
            const std::string lineText = std::to_string(c.line) + " 行目: ";
            EXPECT_EQ(e.reason().substr(0, lineText.size()), lineText) << e.reason();
            EXPECT_NE(e.reason().find(c.fragment), std::string::npos) << e.reason();
        }
    }
    EXPECT_NO_THROW(parseYearEndData(minimal(), kFile)) << "the base of the cases is valid";
}

TEST(YearEndFile, TheWriterRefusesWhatTheReaderWouldRefuse) {
    struct Case {
        const char* what;
        void (*change)(YearEndData&);
    } cases[] = {
        {"an individual number of 11 digits",
         [](YearEndData& d) { d.employees.begin()->second.individualNumber = "12345678901"; }},
        {"a spouse's number with a letter",
         [](YearEndData& d) {
             d.employees.begin()->second.spouse->individualNumber = "12345678901X";
         }},
        {"an amount above 10^11",
         [](YearEndData& d) { d.employees.begin()->second.insurance.careMedical = 100000000001; }},
        {"a negative premium",
         [](YearEndData& d) { d.employees.begin()->second.insurance.earthquake = -1; }},
        {"a box below -10^11",
         [](YearEndData& d) { d.results.begin()->second.boxes["b27"] = -100000000001; }},
        {"a box key with a dot",
         [](YearEndData& d) { d.results.begin()->second.boxes["b.7"] = 1; }},
        {"a box key that is a field",
         [](YearEndData& d) { d.results.begin()->second.boxes["kakutei"] = 1; }},
        {"period 16", [](YearEndData& d) { d.employees.begin()->second.settlementPeriod = 16; }},
        {"a date that does not exist",
         [](YearEndData& d) {
             d.employees.begin()->second.hiredOn = Date{2026, 2, 29};
         }},
        {"a disability out of the list",
         [](YearEndData& d) {
             d.employees.begin()->second.relatives[0].disability = static_cast<Disability>(9);
         }},
        {"an employee's own 同居特別障害者",
         [](YearEndData& d) {
             d.employees.begin()->second.disability = Disability::SpecialLivingTogether;
         }},
        {"text that is not UTF-8", [](YearEndData& d) { d.employer.name = "\x8C\xA9\x96\x7B"; }},
        {"a record ID with a blank", [](YearEndData& d) { d.employees["1 2"] = {}; }},
        {"a record ID that differs from its key",
         [](YearEndData& d) { d.employees.begin()->second.recordId = "999999_999999"; }},
        {"three residences",
         [](YearEndData& d) { d.employees.begin()->second.housing.residences.push_back({}); }},
        {"a municipality code of 5 digits",
         [](YearEndData& d) { d.employer.municipalityNumbers["13101"] = "1"; }},
        {"a year before the eras", [](YearEndData& d) { d.taxYear = 1867; }},
    };
    for (const Case& c : cases) {
        YearEndData data = fullData();
        c.change(data);
        EXPECT_THROW(formatYearEndData(data), std::invalid_argument) << c.what;
    }
}

TEST(YearEndFile, NamesFollowTheEraOfTheYearsLastDay) {
    struct Case {
        int year;
        const char* name;
    } cases[] = {{2026, "令和8年年末調整.txt"},
                 {2019, "令和1年年末調整.txt"},
                 {2018, "平成30年年末調整.txt"},
                 {1989, "平成1年年末調整.txt"},
                 {2027, "令和9年年末調整.txt"}};
    for (const Case& c : cases) {
        EXPECT_EQ(yearEndFileName(c.year), c.name);
        EXPECT_EQ(parseYearEndFileName(c.name), c.year) << c.name;
    }
    EXPECT_EQ(parseYearEndFileName("令和8年年末調整.TXT"), 2026);
    for (const char* other :
         {"平成31年年末調整.txt", "令和08年年末調整.txt", "令和0年年末調整.txt", "年末調整.txt",
          "2026年末調整.txt", "令和8年給与･賞与.dat", "令和8年年末調整.txt.bak",
          "西暦8年年末調整.txt", "令和 8年年末調整.txt"})
        EXPECT_FALSE(parseYearEndFileName(other)) << other;
}

TEST(YearEndFile, IndividualNumbersAreMaskedButTheirLastFourDigits) {
    struct Case {
        const char* number;
        const char* shown;
    } cases[] = {{"123456789012", "********9012"},
                 {"", ""},
                 {"12345", "*2345"},
                 {"1234", "****"},
                 {"12", "**"}};
    for (const Case& c : cases)
        EXPECT_EQ(maskIndividualNumber(c.number), c.shown) << c.number;
}

TEST(YearEndFile, AnAbsentFileIsEmptyDataOfTheYearAndAWrittenOneIsPrivate) {
    TempDir dir;
    const fs::path file = dir / yearEndFileName(2026);
    const YearEndData empty = readYearEndFile(file, 2026);
    EXPECT_EQ(empty.taxYear, 2026);
    EXPECT_TRUE(empty.employees.empty() && empty.results.empty());
    EXPECT_TRUE(empty.employer == EmployerYearEnd{});
    EXPECT_FALSE(fs::exists(file)) << "reading makes no file";

    const mode_t old = ::umask(0);
    writeYearEndFile(file, fullData());
    ::umask(old);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(readWholeFile(file), goldenBytes());
    EXPECT_TRUE(readYearEndFile(file, 2026) == fullData());

    // A file of another year under this year's name is refused.
    try {
        readYearEndFile(file, 2027);
        ADD_FAILURE() << "accepted";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), file);
        EXPECT_NE(e.reason().find("2026 年分のファイル"), std::string::npos) << e.reason();
    }
    // A damaged file throws rather than reading as empty.
    writeFileAtomically(file, "#PD3NENCHO 1\nnen = 2026\n[kaisha]\nmeishou\n");
    EXPECT_THROW(readYearEndFile(file, 2026), IoError);
}

TEST(YearEndFile, AWriterKilledDuringItsSaveLeavesTheOldFile) {
    TempDir dir;
    const fs::path file = dir / yearEndFileName(2026);
    YearEndData before = fullData();
    writeYearEndFile(file, before);
    const std::string oldBytes = *readWholeFile(file);

    // A larger file, so that the limit falls in the middle of its bytes.
    YearEndData bigger = fullData();
    for (int n = 0; n < 40; ++n) {
        EmployeeDeclarations d = bigger.employees.begin()->second;
        d.recordId = "2601" + std::to_string(10 + n) + "_000000";
        bigger.employees[d.recordId] = d;
    }
    const std::string newBytes = formatYearEndData(bigger);
    ASSERT_GT(newBytes.size(), 4 * oldBytes.size());

    const pid_t pid = ::fork();
    if (pid == 0) {
        // SIGXFSZ at its default kills the writer the moment the file
        // passes the limit, in the middle of its write; no core file.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{newBytes.size() / 2, newBytes.size() / 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            writeYearEndFile(file, bigger);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was killed during the write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    EXPECT_EQ(readWholeFile(file), oldBytes);
    EXPECT_TRUE(readYearEndFile(file, 2026) == before);
    // The next save completes and leaves no half file behind.
    writeYearEndFile(file, bigger);
    EXPECT_EQ(readWholeFile(file), newBytes);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{file.filename().string()});
}
