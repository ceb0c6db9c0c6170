#pragma once

#include "FileIo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The statutory tables: salary tax, bonus tax and health insurance grades in
// their fixed binary layouts, and the text list of health insurance rates.
// The two tax tables may carry an extension after the fixed part (see
// docs/table-extensions.md) with the rows the fixed layout cannot hold; a
// file without it is used exactly as the fixed layout says.
namespace paydesk {

struct ReferenceTableFile {
    const char* name; // file name, UTF-8
    std::size_t size; // size of the fixed part in bytes
};

inline constexpr ReferenceTableFile kSalaryTaxTable{"税額表(給与).dat", 16764};
inline constexpr ReferenceTableFile kBonusTaxTable{"税額表(賞与).dat", 1568};
inline constexpr ReferenceTableFile kHealthGradeTable{"健康保険料額表.dat", 972};
inline constexpr ReferenceTableFile kHealthRateList{"健康保険料率.dat", 0}; // text, any size

// The tag that opens an extension, followed by an Int32 version.
inline constexpr char kExtensionTag[8] = {'P', 'D', '3', 'T', 'A', 'B', 'X', '1'};
inline constexpr std::int32_t kExtensionVersion = 1;

// A table file whose contents break its layout.
class TableFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rounds a deduction amount in yen (the deduction rounding of the settings).
using Rounder = std::function<std::int32_t(double)>;

inline constexpr std::int32_t kNoUpperBound = 0x7FFFFFFF;

// 税額表(給与): withholding tax on the monthly pay after social insurance.
struct SalaryTaxTable {
    static constexpr int kMaxRows = 380;

    struct Row {
        std::int32_t lower = 0; // inclusive
        std::int32_t upper = 0; // exclusive
        std::array<std::int32_t, 8> kou{}; // 甲欄, 0..7 dependents
        std::int32_t otsu = 0;             // 乙欄
    };
    // One open-ended formula bracket of the extension.
    struct FormulaRow {
        std::int32_t lower = 0;
        std::array<std::int32_t, 8> kouBase{}; // 甲 tax at exactly lower
        double kouRate = 0;                    // of the excess over lower
        std::int32_t otsuBase = 0;
        double otsuRate = 0;                   // of the excess over otsuFrom
        std::int32_t otsuFrom = 0;
    };

    std::vector<Row> rows; // rows 1..n-2 ordinary, n-1 and n formula bases
    double kouRatePenultimate = 0; // 甲, between L(n-1) and L(n)
    double kouRateLast = 0;        // 甲, from L(n)
    double otsuRateBelow = 0;      // 乙, below L(1)
    double otsuRateTop = 0;        // 乙, from L(n-1)
    std::int32_t kouPerDependentOver7 = 0;
    std::int32_t otsuPerDependent = 0;
    std::vector<FormulaRow> formulas; // the extension; empty when absent

    static SalaryTaxTable parse(std::span<const std::uint8_t> bytes);
    Bytes serialize() const;

    // Tax for the pay after social insurance; column 0 甲欄, else 乙欄.
    std::int32_t tax(std::int32_t amount, int column, int dependents, const Rounder& round) const;
};

// 税額表(賞与): the rate for a bonus by the previous month's pay.
struct BonusTaxTable {
    static constexpr int kMaxKouRows = 20;
    static constexpr int kMaxOtsuRows = 10;

    struct KouRow {
        double rate = 0;
        std::array<std::int32_t, 8> lower{}; // by dependents 0..7, inclusive
        std::array<std::int32_t, 8> upper{}; // exclusive
    };
    struct OtsuRow {
        double rate = 0;
        std::int32_t upper = 0; // exclusive
    };

    std::vector<KouRow> kou;
    std::vector<OtsuRow> otsu;
    std::vector<KouRow> kouExtended; // the extension's full 甲 rows; empty when absent

    static BonusTaxTable parse(std::span<const std::uint8_t> bytes);
    Bytes serialize() const;

    // Rate for the previous month's pay after social insurance.
    double rate(std::int32_t previous, int column, int dependents) const;
    // The bonus tax: the rate times the bonus after social insurance.
    std::int32_t tax(std::int32_t previous, std::int32_t amount, int column, int dependents,
                     const Rounder& round) const;
};

// 健康保険料額表: the grades of the standard monthly remuneration.
struct HealthGradeTable {
    static constexpr int kMaxGrades = 80;

    struct Grade {
        std::int32_t lower = 0; // inclusive
        std::int32_t upper = 0; // exclusive
        std::int32_t standard = 0; // 標準報酬月額
    };

    std::vector<Grade> grades;   // grade g is grades[g-1]
    std::int32_t pensionLowest = 0;  // grades welfare pension and the fund use
    std::int32_t pensionHighest = 0;

    static HealthGradeTable parse(std::span<const std::uint8_t> bytes);
    Bytes serialize() const;

    // The grade (1..count) whose range holds the pay; 0 when none does.
    int gradeFor(std::int32_t pay) const;
};

// One line of 健康保険料率.dat: a region padded to ten bytes, then the total
// rate in percent.
struct HealthRateLine {
    std::string text;        // the line as stored, code page 932
    double totalRate = 0;    // percent
};

// The number that starts at the 11th byte of a rate list line, up to the end
// of the line ("8.19", "10.28"); 0 when there is none.
double rateOfRateLine(std::string_view line);

// The withholding tables change by calendar year (年分): the two tax tables
// beside the others are those of this year; another year's pair stands in a
// folder named by the year ("2027") in one of the table folders.
inline constexpr int kBaseTaxTableYear = 2026; // 令和8年分

// The two tax tables of one year, read from a year folder.
struct TaxTableSet {
    int year = 0;
    SalaryTaxTable salaryTax;
    BonusTaxTable bonusTax;
    std::filesystem::path folder;
};

// The three binary tables as loaded at start-up, and the other years' tax
// tables.
struct ReferenceTables {
    std::optional<SalaryTaxTable> salaryTax; // of kBaseTaxTableYear
    std::optional<BonusTaxTable> bonusTax;
    std::optional<HealthGradeTable> healthGrades;
    int loadedCount = 0; // tables read whole; the program needs all three
    std::vector<TaxTableSet> yearSets; // by year; a folder lacking a table is left out
};

// A table whose file is in none of the folders is skipped. A file shorter
// than its table, or one that breaks its layout, raises IoError. For each
// year folder the first table folder that has it counts.
ReferenceTables loadReferenceTables(const std::vector<std::filesystem::path>& dirs);

// The tax tables used for pay of one calendar year: the year's own set, or
// when none is installed, the latest set not after it (else the earliest).
struct TaxTableChoice {
    int year = 0;          // 年分 of the set used; 0 = no tax tables at all
    bool forYear = false;  // the set is that of the pay year
    const SalaryTaxTable* salaryTax = nullptr;
    const BonusTaxTable* bonusTax = nullptr;
    std::filesystem::path folder; // empty = the tables beside the others
};
TaxTableChoice taxTablesFor(const ReferenceTables& tables, int payYear);

// What the operator is told when a period is paid in a year whose tax tables
// are not installed (UTF-8); empty when they are, or when there are none.
std::string missingTaxTablesNotice(int payYear, const TaxTableChoice& choice);

// The rate list lines; a missing file gives an empty list.
std::vector<HealthRateLine> loadHealthRateList(const std::vector<std::filesystem::path>& dirs);

// The first of the folders that holds the file; empty when none does.
std::filesystem::path findTableFile(const std::vector<std::filesystem::path>& dirs,
                                    const char* name);

} // namespace paydesk
