#include "Codec.h"
#include "Platform.h"
#include "ReferenceTables.h"
#include "support/TempDir.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::TempDir;

namespace {

// The deduction rounding by default: truncation, with the nudge that makes
// 0.9999999 count as 1.
std::int32_t truncateYen(double v) {
    return static_cast<std::int32_t>(std::trunc(v + (v >= 0 ? 0.000001 : -0.000001)));
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The tables the build generated beside the test executable.
class ShippedTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tables = new ReferenceTables(loadReferenceTables({executableDir()})); }
    static void TearDownTestSuite() { delete tables; }
    static ReferenceTables* tables;
};
ReferenceTables* ShippedTables::tables = nullptr;

} // namespace

TEST_F(ShippedTables, AreGeneratedWithTheirFixedSizesAndExtensions) {
    ASSERT_EQ(tables->loadedCount, 3);
    struct Case {
        const ReferenceTableFile* file;
        std::size_t size;
    };
    // Fixed part + 16 bytes of extension head + 9 formula rows of 60 bytes;
    // the bonus table carries its 21 甲 rows of 72 bytes.
    for (Case c : {Case{&kSalaryTaxTable, 16764 + 16 + 9 * 60}, Case{&kBonusTaxTable, 1568 + 16 + 21 * 72},
                   Case{&kHealthGradeTable, 972}}) {
        auto path = findTableFile({executableDir()}, c.file->name);
        ASSERT_FALSE(path.empty()) << c.file->name;
        EXPECT_EQ(std::filesystem::file_size(path), c.size) << c.file->name;
    }
    EXPECT_EQ(tables->salaryTax->rows.size(), 233u); // 231 ordinary rows + two formula bases
    EXPECT_EQ(tables->salaryTax->formulas.size(), 9u);
    EXPECT_EQ(tables->bonusTax->kou.size(), 20u);
    EXPECT_EQ(tables->bonusTax->kouExtended.size(), 21u);
    EXPECT_EQ(tables->bonusTax->otsu.size(), 5u);
}

TEST_F(ShippedTables, SalaryTaxMatchesTheOfficialMonthlyTable) {
    struct Case {
        std::int32_t amount;
        int column;
        int dependents;
        std::int32_t tax;
    };
    const Case cases[] = {
        {104999, 0, 0, 0},          // below the table: 甲 0
        {100000, 1, 0, 3063},       // 乙 3.063% of the whole amount
        {105000, 0, 0, 170},        // first row
        {105000, 1, 0, 3800},
        {175000, 0, 2, 250},
        {193500, 1, 0, 17600},
        {440000, 0, 0, 19080},
        {446000, 0, 7, 2620},
        {446000, 0, 8, 1010},       // 7-dependent column less 1,610
        {500000, 0, 0, 28190},
        {737000, 0, 0, 71380},      // last ordinary row
        {740000, 0, 0, 71680},      // first formula base, no excess
        {740000, 1, 0, 259200},
        {775200, 0, 3, 59477},      // the tax office's worked example
        {1200000, 0, 0, 202683},    // 121,820 + 33.693% of 240,000
        {1200000, 0, 2, 189743},
        {1200000, 1, 0, 447064},    // 乙 259,200 + 40.84% of the excess over 740,000
        {2000000, 0, 0, 492956},    // 374,520 + 40.84% of 290,000
        {2000000, 1, 0, 788640},    // 乙 655,400 + 45.945% of 290,000
        {4000000, 0, 0, 1354995},   // 1,125,270 + 45.945% of 500,000
        {4000000, 0, 9, 1306505},   // 7-dependent base 1,080,000 + 229,725, less 2 x 1,610
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tables->salaryTax->tax(c.amount, c.column, c.dependents, truncateYen), c.tax)
            << c.amount << " column " << c.column << " dependents " << c.dependents;
    }
}

TEST_F(ShippedTables, BonusRatesMatchTheOfficialTable) {
    struct Case {
        std::int32_t previous;
        int column;
        int dependents;
        double rate;
    };
    const Case cases[] = {
        {81999, 0, 0, 0.0},        {82000, 0, 0, 0.02042},   {94000, 0, 0, 0.04084},
        {196616, 0, 2, 0.02042},   {316999, 0, 7, 0.0},      {317000, 0, 7, 0.02042},
        {317000, 0, 9, 0.02042},   {1013000, 0, 3, 0.32672}, {3494999, 0, 0, 0.41861},
        {3495000, 0, 0, 0.45945},  {3717000, 0, 7, 0.45945}, {223999, 1, 0, 0.1021},
        {224000, 1, 0, 0.2042},    {1117999, 1, 0, 0.38798}, {1118000, 1, 0, 0.45945},
        {9000000, 1, 0, 0.45945},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(tables->bonusTax->rate(c.previous, c.column, c.dependents), c.rate)
            << c.previous << " column " << c.column << " dependents " << c.dependents;
    }
    // 2.042% of a 500,000-yen bonus, truncated.
    EXPECT_EQ(tables->bonusTax->tax(200000, 500000, 0, 2, truncateYen), 10210);
}

TEST_F(ShippedTables, HealthGradesHoldFiftyGradesAndThePensionRange) {
    const HealthGradeTable& g = *tables->healthGrades;
    ASSERT_EQ(g.grades.size(), 50u);
    EXPECT_EQ(g.pensionLowest, 4);
    EXPECT_EQ(g.pensionHighest, 35);
    EXPECT_EQ(g.gradeFor(62999), 1);
    EXPECT_EQ(g.grades[0].standard, 58000);
    EXPECT_EQ(g.gradeFor(63000), 2);
    EXPECT_EQ(g.gradeFor(1355000), 50);
    EXPECT_EQ(g.gradeFor(50000000), 50);
    EXPECT_EQ(g.grades[49].standard, 1390000);
    EXPECT_EQ(g.grades[3].standard, 88000);
    EXPECT_EQ(g.grades[34].standard, 650000);
}

TEST_F(ShippedTables, TheRateListHasEveryPrefecture) {
    std::vector<HealthRateLine> lines = loadHealthRateList({executableDir()});
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(fromCp932(lines[0].text), "北海道    10.28");
    EXPECT_DOUBLE_EQ(lines[0].totalRate, 10.28);
    EXPECT_EQ(fromCp932(lines[1].text), "青森県    9.85");
    EXPECT_DOUBLE_EQ(lines[1].totalRate, 9.85);
    EXPECT_EQ(fromCp932(lines[46].text).substr(0, 9), "沖縄県");
}

TEST(RateList, TheRateRunsFromTheEleventhByteToTheEndOfTheLine) {
    struct Case {
        const char* line;
        double rate;
    };
    for (Case c : {Case{"神奈川県  8.19", 8.19}, {"北海道    10.28", 10.28}, {"佐賀県    9.34", 9.34},
                   {"短い", 0.0}, {"東京都    abc", 0.0}}) {
        EXPECT_DOUBLE_EQ(rateOfRateLine(toCp932(c.line)), c.rate) << c.line;
    }
    EXPECT_TRUE(loadHealthRateList({"/nonexistent"}).empty());
}

// A table of the fixed layout alone, as an older installation has it: one
// ordinary bracket and the two formula bases.
TEST(FixedLayoutTables, SalaryTaxFollowsTheFixedBrackets) {
    SalaryTaxTable t;
    t.rows = {
        {100000, 200000, {5000, 4000, 3000, 2000, 1000, 500, 100, 50}, 10000},
        {200000, 300000, {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000}, 40000},
        {300000, kNoUpperBound, {20000, 19000, 18000, 17000, 16000, 15000, 14000, 13000}, 60000},
    };
    t.kouRatePenultimate = 0.10;
    t.kouRateLast = 0.20;
    t.otsuRateBelow = 0.03;
    t.otsuRateTop = 0.40;
    t.kouPerDependentOver7 = 100;
    t.otsuPerDependent = 1000;
    TempDir dir;
    Bytes bytes = t.serialize();
    ASSERT_EQ(bytes.size(), kSalaryTaxTable.size) << "no extension without formula rows";
    writeBytes(dir / kSalaryTaxTable.name, bytes);
    writeBytes(dir / kBonusTaxTable.name, Bytes(kBonusTaxTable.size, 0));
    writeBytes(dir / kHealthGradeTable.name, Bytes(kHealthGradeTable.size, 0));
    ReferenceTables loaded = loadReferenceTables({dir.path()});
    ASSERT_EQ(loaded.loadedCount, 3);
    const SalaryTaxTable& s = *loaded.salaryTax;
    ASSERT_TRUE(s.formulas.empty());

    struct Case {
        std::int32_t amount;
        int column;
        int dependents;
        std::int32_t tax;
    };
    const Case cases[] = {
        {99999, 0, 3, 0},            // below row 1
        {99999, 1, 0, 2999},         // 3% of 99,999
        {100000, 0, 0, 5000},        // the ordinary bracket
        {199999, 0, 9, 0},           // 50 less 2 x 100, never below 0
        {199999, 1, 2, 8000},        // 10,000 less 2 x 1,000
        {200000, 0, 0, 9000},        // row n-1 base, excess 0
        {250000, 0, 1, 13000},       // 8,000 + 10% of 50,000
        {250000, 1, 0, 60000},       // 40,000 + 40% of 50,000
        {300000, 0, 0, 20000},       // row n base
        {350000, 0, 0, 30000},       // 20,000 + 20% of 50,000
        {350000, 1, 0, 120000},      // 乙: 60,000 + 40% of (350,000 - 200,000)
        {-5000, 1, 0, 0},            // a negative amount never gives a negative tax
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.tax(c.amount, c.column, c.dependents, truncateYen), c.tax)
            << c.amount << " column " << c.column << " dependents " << c.dependents;
    }
}

TEST(FixedLayoutTables, BonusRatesFallBackToTheLastRowInUse) {
    BonusTaxTable t;
    t.kou = {{0.0, {0, 0, 0, 0, 0, 0, 0, 0}, {100, 200, 300, 400, 500, 600, 700, 800}},
             {0.1, {100, 200, 300, 400, 500, 600, 700, 800}, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}},
             {0.5, {}, {}}};
    t.otsu = {{0.2, 1000}, {0.4, kNoUpperBound}};
    Bytes bytes = t.serialize();
    ASSERT_EQ(bytes.size(), kBonusTaxTable.size);
    BonusTaxTable back = BonusTaxTable::parse(bytes);
    EXPECT_TRUE(back.kouExtended.empty());
    EXPECT_DOUBLE_EQ(back.rate(99, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(back.rate(100, 0, 0), 0.1);
    EXPECT_DOUBLE_EQ(back.rate(1000, 0, 0), 0.5);   // no range matches: the last row
    EXPECT_DOUBLE_EQ(back.rate(7999, 0, 12), 0.1);  // 7-dependent ranges
    EXPECT_DOUBLE_EQ(back.rate(999, 1, 0), 0.2);
    EXPECT_DOUBLE_EQ(back.rate(1000, 1, 0), 0.4);
}

TEST(FixedLayoutTables, HealthGradesRoundTrip) {
    HealthGradeTable t;
    t.pensionLowest = 4;
    t.pensionHighest = 35;
    for (int g = 0; g < 47; ++g)
        t.grades.push_back({g * 1000, (g + 1) * 1000, g * 1000 + 500});
    Bytes bytes = t.serialize();
    ASSERT_EQ(bytes.size(), kHealthGradeTable.size);
    HealthGradeTable back = HealthGradeTable::parse(bytes);
    EXPECT_EQ(back.grades.size(), 47u);
    EXPECT_EQ(back.grades[46].standard, 46500);
    EXPECT_EQ(back.gradeFor(47000), 0);
    EXPECT_EQ(back.serialize(), bytes);
}

TEST(FixedLayoutTables, DamagedFilesAreReadErrors) {
    TempDir dir;
    // Shorter than the layout.
    writeBytes(dir / kHealthGradeTable.name, Bytes(kHealthGradeTable.size - 1, 0));
    EXPECT_THROW(loadReferenceTables({dir.path()}), IoError);
    // A row count beyond the layout.
    Bytes grades(kHealthGradeTable.size, 0);
    grades[0] = 81;
    writeBytes(dir / kHealthGradeTable.name, grades);
    EXPECT_THROW(loadReferenceTables({dir.path()}), IoError);
    // Unknown bytes after the fixed part.
    Bytes bonus(kBonusTaxTable.size + 3, 0);
    writeBytes(dir / kBonusTaxTable.name, bonus);
    std::filesystem::remove(dir / kHealthGradeTable.name);
    EXPECT_THROW(loadReferenceTables({dir.path()}), IoError);
}

TEST(FixedLayoutTables, MissingFilesAreSkipped) {
    TempDir exeDir, installed;
    writeBytes(installed / kBonusTaxTable.name, BonusTaxTable{}.serialize());
    writeBytes(exeDir / kHealthGradeTable.name, HealthGradeTable{}.serialize());
    ReferenceTables t = loadReferenceTables({exeDir.path(), installed.path()});
    EXPECT_EQ(t.loadedCount, 2);
    EXPECT_FALSE(t.salaryTax.has_value());
    EXPECT_TRUE(t.bonusTax.has_value());
}

// --- tax tables by year ------------------------------------------------------

namespace {

// The shipped tables beside the others, and year folders whose salary table
// differs from them by a marked tax in the first ordinary row.
class TablesByYear : public ::testing::Test {
protected:
    TablesByYear() {
        for (const ReferenceTableFile* f : {&kSalaryTaxTable, &kBonusTaxTable, &kHealthGradeTable})
            std::filesystem::copy_file(executableDir() / f->name, dir / f->name);
    }

    // A year folder; without the bonus table when told so.
    void yearFolder(const std::string& name, std::int32_t marker, bool bonus = true) {
        const std::filesystem::path folder = dir / name;
        std::filesystem::create_directories(folder);
        SalaryTaxTable salary = *loadReferenceTables({executableDir()}).salaryTax;
        salary.rows[1].kou[0] = marker;
        writeBytes(folder / kSalaryTaxTable.name, salary.serialize());
        if (bonus)
            std::filesystem::copy_file(executableDir() / kBonusTaxTable.name, folder / kBonusTaxTable.name);
    }

    static std::int32_t marker(const TaxTableChoice& c) { return c.salaryTax->rows[1].kou[0]; }

    TempDir dir;
};

} // namespace

TEST_F(TablesByYear, EachYearFolderHoldsOneYearsPair) {
    yearFolder("2027", 2027);
    yearFolder("2029", 2029);
    yearFolder("2028", 2028, false); // half a pair is not a year's set
    yearFolder("tmp1", 1);
    const ReferenceTables tables = loadReferenceTables({dir.path()});
    EXPECT_EQ(tables.loadedCount, 3);
    ASSERT_EQ(tables.yearSets.size(), 2U);
    EXPECT_EQ(tables.yearSets[0].year, 2027);
    EXPECT_EQ(tables.yearSets[0].folder, dir / "2027");
    EXPECT_EQ(tables.yearSets[1].year, 2029);
    const std::int32_t base = tables.salaryTax->rows[1].kou[0];

    struct Case {
        int payYear;
        int year;
        bool forYear;
        std::int32_t marker;
    };
    for (Case c : {Case{2026, 2026, true, base}, {2027, 2027, true, 2027}, {2028, 2027, false, 2027},
                   {2029, 2029, true, 2029}, {2031, 2029, false, 2029}, {2025, 2026, false, base}}) {
        const TaxTableChoice chosen = taxTablesFor(tables, c.payYear);
        EXPECT_EQ(chosen.year, c.year) << c.payYear;
        EXPECT_EQ(chosen.forYear, c.forYear) << c.payYear;
        EXPECT_EQ(marker(chosen), c.marker) << c.payYear;
        EXPECT_EQ(chosen.bonusTax != nullptr, true) << c.payYear;
    }
    EXPECT_EQ(taxTablesFor(tables, 2026).folder, std::filesystem::path());
}

TEST_F(TablesByYear, AFolderOfTheBaseYearReplacesTheTablesBesideIt) {
    yearFolder("2026", 7);
    const ReferenceTables tables = loadReferenceTables({dir.path()});
    const TaxTableChoice chosen = taxTablesFor(tables, 2026);
    EXPECT_TRUE(chosen.forYear);
    EXPECT_EQ(marker(chosen), 7);
}

TEST_F(TablesByYear, TheFirstTableFolderWithTheYearCounts) {
    TempDir other;
    yearFolder("2027", 1);
    std::filesystem::create_directories(other / "2027");
    std::filesystem::copy(dir / "2027", other / "2027");
    const ReferenceTables tables = loadReferenceTables({other.path(), dir.path()});
    ASSERT_EQ(tables.yearSets.size(), 1U);
    EXPECT_EQ(tables.yearSets[0].folder, other / "2027");
}

TEST_F(TablesByYear, ADamagedYearTableIsRefused) {
    yearFolder("2027", 1);
    writeBytes(dir / "2027" / kBonusTaxTable.name, Bytes(10, 0));
    EXPECT_THROW(loadReferenceTables({dir.path()}), IoError);
}

TEST(TaxTablesNotice, NamesTheMissingYearAndTheTablesUsed) {
    ReferenceTables none;
    EXPECT_EQ(taxTablesFor(none, 2027).year, 0);
    EXPECT_EQ(missingTaxTablesNotice(2027, taxTablesFor(none, 2027)), "");

    ReferenceTables base;
    base.salaryTax = SalaryTaxTable{};
    base.bonusTax = BonusTaxTable{};
    EXPECT_EQ(missingTaxTablesNotice(2027, taxTablesFor(base, 2027)),
              "令和9年分の税額表がありません。\r令和8年分の税額表で計算します。");
    EXPECT_EQ(missingTaxTablesNotice(2019, taxTablesFor(base, 2019)),
              "令和1年分の税額表がありません。\r令和8年分の税額表で計算します。");
    EXPECT_EQ(missingTaxTablesNotice(2026, taxTablesFor(base, 2026)), "");
}
