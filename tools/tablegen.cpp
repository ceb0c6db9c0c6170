// Builds the four reference table files from the statutory CSV sources:
//   paydesk-tablegen DATA_DIR OUT_DIR YEAR [--tax-only]
// reads DATA_DIR/withholding_monthly_YEAR.csv and its params, the bonus table
// of YEAR, health_grades.csv, pension_grade_range.csv and
// kyoukai_kenpo_rates_YEAR.csv, and writes the table files into OUT_DIR.
// With --tax-only only the two tax tables of YEAR are read and written, for
// the year folder of another year's tax tables.
#include "Codec.h"
#include "FileIo.h"
#include "ReferenceTables.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace paydesk;
namespace fs = std::filesystem;

namespace {

using CsvRow = std::map<std::string, std::string>;

std::vector<std::string> splitCsvLine(std::string_view line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else if (c != '\r') {
            cells.back() += c;
        }
    }
    return cells;
}

std::vector<CsvRow> readCsv(const fs::path& path) {
    std::optional<std::string> text = readWholeFile(path);
    if (!text)
        throw std::runtime_error("missing " + path.string());
    std::vector<CsvRow> rows;
    std::vector<std::string> header;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t nl = text->find('\n', start);
        std::string_view line(text->data() + start,
                              (nl == std::string::npos ? text->size() : nl) - start);
        start = nl == std::string::npos ? text->size() : nl + 1;
        if (line.empty() || line == "\r")
            continue;
        std::vector<std::string> cells = splitCsvLine(line);
        if (header.empty()) {
            header = cells;
            continue;
        }
        CsvRow row;
        for (std::size_t i = 0; i < header.size(); ++i)
            row[header[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::string& cell(const CsvRow& row, const std::string& column) {
    auto it = row.find(column);
    if (it == row.end())
        throw std::runtime_error("missing column " + column);
    return it->second;
}

// Whole yen; an empty cell is the given bound.
std::int32_t yen(const CsvRow& row, const std::string& column, std::int32_t ifEmpty) {
    const std::string& s = cell(row, column);
    if (s.empty())
        return ifEmpty;
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        throw std::runtime_error("not a whole amount: " + s);
    return v;
}

double real(const CsvRow& row, const std::string& column) {
    const std::string& s = cell(row, column);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        throw std::runtime_error("not a number: " + s);
    return v;
}

void write(const fs::path& path, const Bytes& bytes) {
    writeFileAtomically(path, std::string(bytes.begin(), bytes.end()));
}

SalaryTaxTable salaryTable(const fs::path& data, const std::string& year) {
    SalaryTaxTable t;
    std::map<std::string, std::string> params;
    for (const CsvRow& r : readCsv(data / ("withholding_monthly_params_" + year + ".csv")))
        params[cell(r, "name")] = cell(r, "value");
    auto param = [&](const char* name) {
        auto it = params.find(name);
        if (it == params.end())
            throw std::runtime_error(std::string("missing parameter ") + name);
        return std::stod(it->second);
    };
    t.otsuRateBelow = param("otsu_rate_below_first_row");
    t.kouPerDependentOver7 = static_cast<std::int32_t>(param("kou_deduction_per_dependent_over_7"));
    t.otsuPerDependent = static_cast<std::int32_t>(param("otsu_deduction_per_dependent"));
    const auto firstRow = static_cast<std::int32_t>(param("first_row_lower"));

    for (const CsvRow& r : readCsv(data / ("withholding_monthly_" + year + ".csv"))) {
        const std::int32_t lower = yen(r, "lower", 0);
        if (lower < firstRow)
            continue; // the below-the-table row is the rate above
        SalaryTaxTable::Row row;
        row.lower = lower;
        row.upper = yen(r, "upper", kNoUpperBound);
        for (int g = 0; g < 8; ++g)
            row.kou[static_cast<std::size_t>(g)] = yen(r, "kou" + std::to_string(g), 0);
        row.otsu = yen(r, "otsu", 0);
        if (cell(r, "kou_rate").empty()) {
            t.rows.push_back(row);
            continue;
        }
        SalaryTaxTable::FormulaRow f;
        f.lower = row.lower;
        f.kouBase = row.kou;
        f.kouRate = real(r, "kou_rate");
        f.otsuBase = row.otsu;
        f.otsuRate = real(r, "otsu_rate");
        f.otsuFrom = yen(r, "otsu_from", 0);
        t.formulas.push_back(f);
    }
    if (t.formulas.size() < 2)
        throw std::runtime_error("the monthly table needs at least two formula rows");
    // The fixed layout holds two formula bases; it gets the first two, and
    // the extension carries them all.
    for (std::size_t j = 0; j < 2; ++j) {
        const auto& f = t.formulas[j];
        SalaryTaxTable::Row row{f.lower, j + 1 < t.formulas.size() ? t.formulas[j + 1].lower : kNoUpperBound,
                                f.kouBase, f.otsuBase};
        t.rows.push_back(row);
    }
    t.kouRatePenultimate = t.formulas[0].kouRate;
    t.kouRateLast = t.formulas[1].kouRate;
    t.otsuRateTop = t.formulas[0].otsuRate;
    return t;
}

BonusTaxTable bonusTable(const fs::path& data, const std::string& year) {
    BonusTaxTable t;
    std::vector<BonusTaxTable::KouRow> kou;
    for (const CsvRow& r : readCsv(data / ("withholding_bonus_" + year + ".csv"))) {
        if (cell(r, "column") == "kou") {
            BonusTaxTable::KouRow row;
            row.rate = real(r, "rate");
            for (int d = 0; d < 8; ++d) {
                auto i = static_cast<std::size_t>(d);
                row.lower[i] = yen(r, "lower_d" + std::to_string(d), 0);
                row.upper[i] = yen(r, "upper_d" + std::to_string(d), kNoUpperBound);
            }
            kou.push_back(row);
        } else {
            t.otsu.push_back({real(r, "rate"), yen(r, "otsu_upper", kNoUpperBound)});
        }
    }
    if (kou.size() > static_cast<std::size_t>(BonusTaxTable::kMaxKouRows)) {
        // The fixed layout keeps the first rows and the top rate as its last
        // row (the fallback); the extension carries every row.
        t.kou.assign(kou.begin(), kou.begin() + BonusTaxTable::kMaxKouRows - 1);
        t.kou.push_back(kou.back());
        t.kouExtended = kou;
    } else {
        t.kou = kou;
    }
    return t;
}

HealthGradeTable gradeTable(const fs::path& data) {
    HealthGradeTable t;
    for (const CsvRow& r : readCsv(data / "health_grades.csv"))
        t.grades.push_back({yen(r, "lower", 0), yen(r, "upper", kNoUpperBound),
                            yen(r, "standard_monthly_remuneration", 0)});
    std::vector<CsvRow> range = readCsv(data / "pension_grade_range.csv");
    if (range.size() != 1)
        throw std::runtime_error("pension_grade_range.csv needs one row");
    t.pensionLowest = yen(range[0], "lowest_health_grade", 0);
    t.pensionHighest = yen(range[0], "highest_health_grade", 0);
    return t;
}

std::string rateList(const fs::path& data, const std::string& year) {
    std::string text;
    for (const CsvRow& r : readCsv(data / ("kyoukai_kenpo_rates_" + year + ".csv"))) {
        std::string name = toCp932(cell(r, "prefecture"));
        if (name.size() > 10)
            throw std::runtime_error("region name longer than ten bytes");
        name.resize(10, ' ');
        real(r, "total_rate_percent"); // must be a number
        text += name + cell(r, "total_rate_percent") + "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const bool taxOnly = argc == 5 && std::string_view(argv[4]) == "--tax-only";
    if (argc != 4 && !taxOnly) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR YEAR [--tax-only]\n", argv[0]);
        return 2;
    }
    try {
        const fs::path data = argv[1];
        const fs::path out = argv[2];
        const std::string year = argv[3];
        fs::create_directories(out);
        write(out / kSalaryTaxTable.name, salaryTable(data, year).serialize());
        write(out / kBonusTaxTable.name, bonusTable(data, year).serialize());
        // Another year's pair goes into its year folder without the others.
        if (taxOnly)
            return 0;
        write(out / kHealthGradeTable.name, gradeTable(data).serialize());
        writeFileAtomically(out / kHealthRateList.name, rateList(data, year));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paydesk-tablegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
