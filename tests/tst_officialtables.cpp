// The shipped tables against the statutory CSV sources, row by row.
#include "FileIo.h"
#include "Payroll.h"
#include "Platform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace paydesk;

namespace {

using Row = std::map<std::string, std::string>;

// Reads a CSV from the PAYDESK_SOURCE_DATA directory and throws if the file is missing. The first
// line gives the column names, and every later line becomes a map from column name to cell. Cells
// are split on every comma, with no quoting.
std::vector<Row> readCsv(const std::string& name) {
    std::optional<std::string> text = readWholeFile(std::filesystem::path(PAYDESK_SOURCE_DATA) / name);
    if (!text)
        throw std::runtime_error("missing " + name);
    std::istringstream in(*text);
    std::string line;
    std::vector<std::string> header;
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            cells.push_back(cell);
        // getline on ',' yields no field after a trailing comma, so "a,b," would give two cells;
        // this adds the empty third cell.
        if (!line.empty() && line.back() == ',')
            cells.emplace_back();
        if (header.empty()) {
            header = cells;
            continue;
        }
        Row row;
        // A short row gets "" for its missing columns, and cells beyond the header are dropped.
        for (std::size_t i = 0; i < header.size(); ++i)
            row[header[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(row);
    }
    return rows;
}

// at() throws for a column that does not exist and stoll throws on an empty cell, so this is only
// called on columns that must hold a number.
long long yen(const Row& r, const std::string& column) { return std::stoll(r.at(column)); }

// The program's calculation with the settings' defaults (truncation).
class Official : public ::testing::Test {
protected:
    // The tables are loaded from, and the Payroll is pointed at, the executable's directory; the
    // test at the end shows that a directory without table files gives zero tax.
    Payroll payroll() {
        return Payroll(PayrollInputs{period, header, settings, layout, tables, {executableDir()}, 1, {}});
    }
    PeriodBlock period;
    FileHeader header;
    SettingsRecord settings = SettingsRecord::defaults();
    PayslipLayout layout;
    ReferenceTables tables = loadReferenceTables({executableDir()});
};

// The official tax for an amount, straight from the CSV rows.
long long officialTax(const std::vector<Row>& rows, long long amount, int column, int dependents) {
    // Keeps the last row whose [lower, upper) range holds the amount; an empty upper leaves the
    // range open at the top.
    const Row* hit = nullptr;
    for (const Row& r : rows)
        if (yen(r, "lower") <= amount && (r.at("upper").empty() || amount < yen(r, "upper")))
            hit = &r;
    long long tax = 0;
    // Dependents above seven use the seven column, and in the kou column 1610 yen is then taken
    // off for each one beyond seven.
    const int g = std::min(dependents, 7);
    if (column == 0) {
        tax = yen(*hit, "kou" + std::to_string(g));
        if (!hit->at("kou_rate").empty())
            tax += static_cast<long long>(std::floor(std::stod(hit->at("kou_rate")) * (amount - yen(*hit, "lower")) + 1e-6));
        if (dependents > 7)
            tax -= 1610LL * (dependents - 7);
    } else {
        tax = yen(*hit, "otsu");
        if (!hit->at("otsu_rate").empty())
            tax += static_cast<long long>(std::floor(std::stod(hit->at("otsu_rate")) * (amount - yen(*hit, "otsu_from")) + 1e-6));
        // In the otsu column every declared dependent takes 1610 yen off; the result is never
        // below zero.
        tax -= 1610LL * dependents;
    }
    return std::max(tax, 0LL);
}

} // namespace

// Checks each row's first yen and the yen before it, which is the last yen of the previous row.
// For every row that is eight kou dependent counts and one otsu case, nine checks per amount. A
// count above 4000 therefore needs more than 222 rows, so an empty or short CSV cannot pass.
TEST_F(Official, SalaryTaxAtEveryRowBoundary) {
    const std::vector<Row> rows = readCsv("withholding_monthly_2026.csv");
    Payroll p = payroll();
    int checked = 0;
    for (const Row& r : rows) {
        const long long lower = yen(r, "lower");
        for (long long amount : {lower, lower - 1}) {
            // Only the first row can start at 0, and its lower − 1 of −1 is skipped.
            if (amount < 0)
                continue;
            for (int column = 0; column <= 1; ++column) {
                for (int dependents = 0; dependents <= (column == 0 ? 7 : 0); ++dependents) {
                    ASSERT_EQ(p.SalaryTax(static_cast<std::int32_t>(amount), column, dependents),
                              officialTax(rows, amount, column, dependents))
                        << amount << " column " << column << " dependents " << dependents;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 4000);
}

TEST_F(Official, SalaryTaxInTheFormulaBracketsAndBeyondSevenDependents) {
    const std::vector<Row> rows = readCsv("withholding_monthly_2026.csv");
    Payroll p = payroll();
    for (long long amount : {775200LL, 800000LL, 1000000LL, 1709999LL, 2200000LL, 3499999LL, 4000000LL, 12345678LL}) {
        for (int column = 0; column <= 1; ++column) {
            for (int dependents : {0, 3, 7, 9}) {
                // The otsu column is always checked with no dependents in this loop; declared
                // dependents in that column are checked separately below.
                const int otsuDependents = column == 0 ? dependents : 0;
                EXPECT_EQ(p.SalaryTax(static_cast<std::int32_t>(amount), column, otsuDependents),
                          officialTax(rows, amount, column, otsuDependents))
                    << amount << " column " << column << " dependents " << otsuDependents;
            }
        }
    }
    // The tax office's worked example and a 乙欄 declaration of dependents.
    EXPECT_EQ(p.SalaryTax(775200, 0, 3), 59477);
    // 2 × 1610 = 3220 off 17600 gives 14380.
    EXPECT_EQ(p.SalaryTax(193500, 1, 2), 17600 - 2 * 1610);
    EXPECT_EQ(p.SalaryTax(105000, 1, 3), 0);
}

// Each kou row gives, for 0 to 7 dependents, a range of the previous month's salary and one rate.
// The bonus tax is floor(rate × bonus), checked at the lower bound and at upper − 1. Otsu rows are
// checked the same way without dependents.
TEST_F(Official, BonusRatesAtEveryRangeBoundary) {
    const std::vector<Row> rows = readCsv("withholding_bonus_2026.csv");
    Payroll p = payroll();
    const std::int32_t bonus = 1000000;
    // A bonus of 1,000,000 makes rate × bonus a whole number of yen; a rate of 0.1, for example,
    // gives 100000.
    const auto taxAt = [&](double rate) { return static_cast<std::int32_t>(std::floor(rate * bonus + 1e-6)); };
    int checked = 0;
    for (const Row& r : rows) {
        const double rate = std::stod(r.at("rate"));
        if (r.at("column") == "kou") {
            for (int d = 0; d <= 7; ++d) {
                const std::string lower = r.at("lower_d" + std::to_string(d));
                const std::string upper = r.at("upper_d" + std::to_string(d));
                if (!lower.empty()) {
                    EXPECT_EQ(p.BonusTaxFromTable(std::stoi(lower), bonus, d, 0), taxAt(rate)) << lower << " d" << d;
                }
                if (!upper.empty()) {
                    EXPECT_EQ(p.BonusTaxFromTable(std::stoi(upper) - 1, bonus, d, 0), taxAt(rate)) << upper << " d" << d;
                }
                ++checked;
            }
        } else {
            if (!r.at("otsu_lower").empty()) {
                EXPECT_EQ(p.BonusTaxFromTable(std::stoi(r.at("otsu_lower")), bonus, 0, 1), taxAt(rate));
            }
            if (!r.at("otsu_upper").empty()) {
                EXPECT_EQ(p.BonusTaxFromTable(std::stoi(r.at("otsu_upper")) - 1, bonus, 0, 1), taxAt(rate));
            }
            ++checked;
        }
    }
    // 8k + o = 173 with fewer than eight otsu rows forces 21 kou rows and 5 otsu rows, so a row
    // lost from the CSV fails the test.
    EXPECT_EQ(checked, 21 * 8 + 5);
    // Nine dependents use the seven-dependent ranges, with nothing subtracted.
    EXPECT_EQ(p.BonusTaxFromTable(317000, bonus, 9, 0), p.BonusTaxFromTable(317000, bonus, 7, 0));
}

TEST_F(Official, AMissingTableFileGivesNoTax) {
    // With no table files in the directory, both the salary tax and the bonus tax come out as 0
    // rather than throwing.
    Payroll p(PayrollInputs{period, header, settings, layout, tables, {"/nonexistent"}, 1, {}});
    EXPECT_EQ(p.SalaryTax(500000, 0, 0), 0);
    EXPECT_EQ(p.BonusTaxFromTable(300000, 500000, 0, 0), 0);
}
