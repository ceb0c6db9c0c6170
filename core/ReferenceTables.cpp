#include "ReferenceTables.h"

#include "EraCalendar.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace paydesk {
namespace {

// Little-endian reads at fixed offsets, checked against the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    template <typename T>
    T at(std::size_t offset) const {
        if (offset + sizeof(T) > bytes_.size())
            throw TableFormatError("table file too short");
        T v;
        std::memcpy(&v, bytes_.data() + offset, sizeof v);
        return v;
    }
    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> from(std::size_t offset) const { return bytes_.subspan(offset); }

private:
    std::span<const std::uint8_t> bytes_;
};

class Writer {
public:
    explicit Writer(std::size_t size) : bytes_(size, 0) {}
    template <typename T>
    void at(std::size_t offset, T v) {
        if (offset + sizeof(T) > bytes_.size())
            bytes_.resize(offset + sizeof(T), 0);
        std::memcpy(bytes_.data() + offset, &v, sizeof v);
    }
    void tag(std::size_t offset) {
        bytes_.resize(std::max(bytes_.size(), offset + sizeof kExtensionTag), 0);
        std::memcpy(bytes_.data() + offset, kExtensionTag, sizeof kExtensionTag);
    }
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// The extension's rows, when the bytes after the fixed part open with the
// tag; none when the file ends with its fixed part.
std::optional<std::int32_t> extensionCount(const Reader& r, std::size_t fixedSize) {
    if (r.size() == fixedSize)
        return std::nullopt;
    if (r.size() < fixedSize + 16 ||
        std::memcmp(r.from(fixedSize).data(), kExtensionTag, sizeof kExtensionTag) != 0)
        throw TableFormatError("unknown data after the table");
    if (r.at<std::int32_t>(fixedSize + 8) != kExtensionVersion)
        throw TableFormatError("unknown table extension version");
    std::int32_t count = r.at<std::int32_t>(fixedSize + 12);
    if (count < 0 || count > 1000)
        throw TableFormatError("bad table extension row count");
    return count;
}

// Nothing may follow the last part of a table: a longer file is as damaged
// as a shorter one.
void checkEnd(const Reader& r, std::size_t end) {
    if (r.size() > end)
        throw TableFormatError("表の後に余分なデータがあります。");
}

// Rates are fractions of the amount; anything else would turn a tax into
// nonsense or overflow its conversion to yen.
double checkedRate(double rate) {
    if (!std::isfinite(rate) || rate < 0 || rate > 1)
        throw TableFormatError("税率が正しくありません。");
    return rate;
}

std::int32_t checkedCount(std::int32_t count, int max, const char* what) {
    if (count < 0 || count > max)
        throw TableFormatError(std::string("bad row count in ") + what);
    return count;
}

int kouColumn(int dependents) { return std::clamp(dependents, 0, 7); }

// Salary tax layout.
constexpr std::size_t kSalaryRowSize = 44;
constexpr std::size_t kSalaryRates = 16724;
constexpr std::size_t kSalaryFormulaSize = 60;

// Bonus tax layout.
constexpr std::size_t kBonusKouRowSize = 72;
constexpr std::size_t kBonusOtsuCount = 1444;
constexpr std::size_t kBonusOtsuRows = 1448;
constexpr std::size_t kBonusOtsuRowSize = 12;

BonusTaxTable::KouRow readKouRow(const Reader& r, std::size_t offset) {
    BonusTaxTable::KouRow row;
    row.rate = checkedRate(r.at<double>(offset));
    for (std::size_t d = 0; d < 8; ++d) {
        row.lower[d] = r.at<std::int32_t>(offset + 8 + 8 * d);
        row.upper[d] = r.at<std::int32_t>(offset + 12 + 8 * d);
    }
    return row;
}

void writeKouRow(Writer& w, std::size_t offset, const BonusTaxTable::KouRow& row) {
    w.at(offset, row.rate);
    for (std::size_t d = 0; d < 8; ++d) {
        w.at(offset + 8 + 8 * d, row.lower[d]);
        w.at(offset + 12 + 8 * d, row.upper[d]);
    }
}

} // namespace

SalaryTaxTable SalaryTaxTable::parse(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    SalaryTaxTable t;
    std::int32_t n = checkedCount(r.at<std::int32_t>(0), kMaxRows, "the salary tax table");
    for (std::int32_t i = 0; i < n; ++i) {
        std::size_t o = 4 + kSalaryRowSize * static_cast<std::size_t>(i);
        Row row;
        row.lower = r.at<std::int32_t>(o);
        row.upper = r.at<std::int32_t>(o + 4);
        for (std::size_t g = 0; g < 8; ++g)
            row.kou[g] = r.at<std::int32_t>(o + 8 + 4 * g);
        row.otsu = r.at<std::int32_t>(o + 40);
        t.rows.push_back(row);
    }
    t.kouRatePenultimate = checkedRate(r.at<double>(kSalaryRates));
    t.kouRateLast = checkedRate(r.at<double>(kSalaryRates + 8));
    t.otsuRateBelow = checkedRate(r.at<double>(kSalaryRates + 16));
    t.otsuRateTop = checkedRate(r.at<double>(kSalaryRates + 24));
    t.kouPerDependentOver7 = r.at<std::int32_t>(kSalaryRates + 32);
    t.otsuPerDependent = r.at<std::int32_t>(kSalaryRates + 36);

    if (auto count = extensionCount(r, kSalaryTaxTable.size)) {
        for (std::int32_t j = 0; j < *count; ++j) {
            std::size_t o = kSalaryTaxTable.size + 16 + kSalaryFormulaSize * static_cast<std::size_t>(j);
            FormulaRow f;
            f.lower = r.at<std::int32_t>(o);
            for (std::size_t g = 0; g < 8; ++g)
                f.kouBase[g] = r.at<std::int32_t>(o + 4 + 4 * g);
            f.kouRate = checkedRate(r.at<double>(o + 36));
            f.otsuBase = r.at<std::int32_t>(o + 44);
            f.otsuRate = checkedRate(r.at<double>(o + 48));
            f.otsuFrom = r.at<std::int32_t>(o + 56);
            if (!t.formulas.empty() && f.lower <= t.formulas.back().lower)
                throw TableFormatError("formula rows out of order");
            t.formulas.push_back(f);
        }
        checkEnd(r,
                 kSalaryTaxTable.size + 16 + kSalaryFormulaSize * static_cast<std::size_t>(*count));
    }
    return t;
}

Bytes SalaryTaxTable::serialize() const {
    if (rows.size() > static_cast<std::size_t>(kMaxRows))
        throw TableFormatError("too many salary tax rows");
    Writer w(kSalaryTaxTable.size);
    w.at(0, static_cast<std::int32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::size_t o = 4 + kSalaryRowSize * i;
        w.at(o, rows[i].lower);
        w.at(o + 4, rows[i].upper);
        for (std::size_t g = 0; g < 8; ++g)
            w.at(o + 8 + 4 * g, rows[i].kou[g]);
        w.at(o + 40, rows[i].otsu);
    }
    w.at(kSalaryRates, kouRatePenultimate);
    w.at(kSalaryRates + 8, kouRateLast);
    w.at(kSalaryRates + 16, otsuRateBelow);
    w.at(kSalaryRates + 24, otsuRateTop);
    w.at(kSalaryRates + 32, kouPerDependentOver7);
    w.at(kSalaryRates + 36, otsuPerDependent);
    if (!formulas.empty()) {
        const std::size_t base = kSalaryTaxTable.size;
        w.tag(base);
        w.at(base + 8, kExtensionVersion);
        w.at(base + 12, static_cast<std::int32_t>(formulas.size()));
        for (std::size_t j = 0; j < formulas.size(); ++j) {
            std::size_t o = base + 16 + kSalaryFormulaSize * j;
            const FormulaRow& f = formulas[j];
            w.at(o, f.lower);
            for (std::size_t g = 0; g < 8; ++g)
                w.at(o + 4 + 4 * g, f.kouBase[g]);
            w.at(o + 36, f.kouRate);
            w.at(o + 44, f.otsuBase);
            w.at(o + 48, f.otsuRate);
            w.at(o + 56, f.otsuFrom);
        }
    }
    return w.take();
}

std::int32_t SalaryTaxTable::tax(std::int32_t amount, int column, int dependents,
                                 const Rounder& round) const {
    const bool kouColumnChosen = column == 0;
    const int g = kouColumn(dependents);
    const std::size_t n = rows.size();
    std::int64_t tax = 0;

    auto L = [&](std::size_t i) -> std::int64_t { return rows[i - 1].lower; };
    if (n == 0 || amount < L(1)) {
        tax = kouColumnChosen ? 0 : round(otsuRateBelow * amount);
    } else if (!formulas.empty() && amount >= formulas.front().lower) {
        // The extension: the last bracket whose base the amount reaches.
        auto f = std::find_if(formulas.rbegin(), formulas.rend(),
                              [&](const FormulaRow& r) { return amount >= r.lower; });
        tax = kouColumnChosen
                  ? round(f->kouRate * static_cast<double>(std::int64_t{amount} - f->lower)) +
                        std::int64_t{f->kouBase[g]}
                  : round(f->otsuRate * static_cast<double>(std::int64_t{amount} - f->otsuFrom)) +
                        std::int64_t{f->otsuBase};
    } else if (formulas.empty() && n >= 2 && amount >= L(n - 1) && amount < L(n)) {
        const Row& r = rows[n - 2];
        tax = kouColumnChosen ? round(kouRatePenultimate * (amount - L(n - 1))) + std::int64_t{r.kou[g]}
                              : round(otsuRateTop * (amount - L(n - 1))) + std::int64_t{r.otsu};
    } else if (formulas.empty() && n >= 2 && amount >= L(n)) {
        const Row& r = rows[n - 1];
        // 乙 measures its excess from L(n-1) in both top brackets.
        tax = kouColumnChosen ? round(kouRateLast * (amount - L(n))) + std::int64_t{r.kou[g]}
                              : round(otsuRateTop * (amount - L(n - 1))) + std::int64_t{r.otsu};
    } else {
        const std::size_t ordinary = n >= 2 ? n - 2 : n;
        for (std::size_t i = 0; i < ordinary; ++i) {
            if (rows[i].lower <= amount && amount < rows[i].upper) {
                tax = kouColumnChosen ? rows[i].kou[g] : rows[i].otsu;
                break;
            }
        }
    }

    if (kouColumnChosen) {
        if (dependents > 7)
            tax -= std::int64_t{dependents - 7} * kouPerDependentOver7;
    } else if (dependents > 0) {
        tax -= std::int64_t{dependents} * otsuPerDependent;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(tax, 0, kNoUpperBound));
}

BonusTaxTable BonusTaxTable::parse(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    BonusTaxTable t;
    std::int32_t kouCount = checkedCount(r.at<std::int32_t>(0), kMaxKouRows, "the bonus tax table");
    for (std::int32_t i = 0; i < kouCount; ++i)
        t.kou.push_back(readKouRow(r, 4 + kBonusKouRowSize * static_cast<std::size_t>(i)));
    std::int32_t otsuCount =
        checkedCount(r.at<std::int32_t>(kBonusOtsuCount), kMaxOtsuRows, "the bonus tax table");
    for (std::int32_t i = 0; i < otsuCount; ++i) {
        std::size_t o = kBonusOtsuRows + kBonusOtsuRowSize * static_cast<std::size_t>(i);
        t.otsu.push_back({checkedRate(r.at<double>(o)), r.at<std::int32_t>(o + 8)});
    }
    if (auto count = extensionCount(r, kBonusTaxTable.size)) {
        for (std::int32_t i = 0; i < *count; ++i)
            t.kouExtended.push_back(
                readKouRow(r, kBonusTaxTable.size + 16 + kBonusKouRowSize * static_cast<std::size_t>(i)));
        checkEnd(r, kBonusTaxTable.size + 16 + kBonusKouRowSize * static_cast<std::size_t>(*count));
    }
    return t;
}

Bytes BonusTaxTable::serialize() const {
    if (kou.size() > static_cast<std::size_t>(kMaxKouRows) ||
        otsu.size() > static_cast<std::size_t>(kMaxOtsuRows))
        throw TableFormatError("too many bonus tax rows");
    Writer w(kBonusTaxTable.size);
    w.at(0, static_cast<std::int32_t>(kou.size()));
    for (std::size_t i = 0; i < kou.size(); ++i)
        writeKouRow(w, 4 + kBonusKouRowSize * i, kou[i]);
    w.at(kBonusOtsuCount, static_cast<std::int32_t>(otsu.size()));
    for (std::size_t i = 0; i < otsu.size(); ++i) {
        w.at(kBonusOtsuRows + kBonusOtsuRowSize * i, otsu[i].rate);
        w.at(kBonusOtsuRows + kBonusOtsuRowSize * i + 8, otsu[i].upper);
    }
    if (!kouExtended.empty()) {
        const std::size_t base = kBonusTaxTable.size;
        w.tag(base);
        w.at(base + 8, kExtensionVersion);
        w.at(base + 12, static_cast<std::int32_t>(kouExtended.size()));
        for (std::size_t i = 0; i < kouExtended.size(); ++i)
            writeKouRow(w, base + 16 + kBonusKouRowSize * i, kouExtended[i]);
    }
    return w.take();
}

double BonusTaxTable::rate(std::int32_t previous, int column, int dependents) const {
    // Rows before the last are ranges; the last row in use takes the rest.
    if (column != 0) {
        if (otsu.empty())
            return 0;
        for (std::size_t i = 0; i + 1 < otsu.size(); ++i)
            if (previous < otsu[i].upper)
                return otsu[i].rate;
        return otsu.back().rate;
    }
    const std::vector<KouRow>& rows = kouExtended.empty() ? kou : kouExtended;
    if (rows.empty())
        return 0;
    const auto g = static_cast<std::size_t>(kouColumn(dependents));
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].lower[g] <= previous && previous < rows[i].upper[g])
            return rows[i].rate;
    return rows.back().rate;
}

std::int32_t BonusTaxTable::tax(std::int32_t previous, std::int32_t amount, int column,
                                int dependents, const Rounder& round) const {
    // A bonus below the premiums deducted from it has nothing left to tax;
    // withholding tax is never negative.
    return std::max<std::int32_t>(0, round(rate(previous, column, dependents) * amount));
}

HealthGradeTable HealthGradeTable::parse(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    HealthGradeTable t;
    std::int32_t count = checkedCount(r.at<std::int32_t>(0), kMaxGrades, "the grade table");
    t.pensionLowest = r.at<std::int32_t>(4);
    t.pensionHighest = r.at<std::int32_t>(8);
    for (std::int32_t g = 1; g <= count; ++g) {
        std::size_t o = 12 * static_cast<std::size_t>(g);
        t.grades.push_back({r.at<std::int32_t>(o), r.at<std::int32_t>(o + 4), r.at<std::int32_t>(o + 8)});
    }
    checkEnd(r, kHealthGradeTable.size);
    return t;
}

Bytes HealthGradeTable::serialize() const {
    if (grades.size() > static_cast<std::size_t>(kMaxGrades))
        throw TableFormatError("too many grades");
    Writer w(kHealthGradeTable.size);
    w.at(0, static_cast<std::int32_t>(grades.size()));
    w.at(4, pensionLowest);
    w.at(8, pensionHighest);
    for (std::size_t g = 1; g <= grades.size(); ++g) {
        w.at(12 * g, grades[g - 1].lower);
        w.at(12 * g + 4, grades[g - 1].upper);
        w.at(12 * g + 8, grades[g - 1].standard);
    }
    return w.take();
}

int HealthGradeTable::gradeFor(std::int32_t pay) const {
    for (std::size_t g = 0; g < grades.size(); ++g)
        if (grades[g].lower <= pay && pay < grades[g].upper)
            return static_cast<int>(g) + 1;
    return 0;
}

double rateOfRateLine(std::string_view line) {
    if (line.size() <= 10)
        return 0;
    std::string_view rest = line.substr(10);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    return ec == std::errc() ? v : 0;
}

std::filesystem::path findTableFile(const std::vector<std::filesystem::path>& dirs,
                                    const char* name) {
    for (const auto& dir : dirs) {
        std::filesystem::path candidate = dir / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

namespace {

template <typename Table>
bool loadTable(const std::vector<std::filesystem::path>& dirs, const ReferenceTableFile& file,
               std::optional<Table>& out) {
    std::filesystem::path path = findTableFile(dirs, file.name);
    if (path.empty())
        return false;
    std::optional<std::string> data = readWholeFile(path);
    if (!data)
        return false;
    if (data->size() < file.size)
        throw IoError(path, "表データファイルが短過ぎます。", EIO);
    try {
        out = Table::parse(std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
    } catch (const TableFormatError& e) {
        throw IoError(path, std::string("表データファイルが壊れています。") + e.what(), EINVAL);
    }
    return true;
}

} // namespace

ReferenceTables loadReferenceTables(const std::vector<std::filesystem::path>& dirs) {
    ReferenceTables tables;
    tables.loadedCount += loadTable(dirs, kSalaryTaxTable, tables.salaryTax) ? 1 : 0;
    tables.loadedCount += loadTable(dirs, kBonusTaxTable, tables.bonusTax) ? 1 : 0;
    tables.loadedCount += loadTable(dirs, kHealthGradeTable, tables.healthGrades) ? 1 : 0;

    std::map<int, std::filesystem::path> yearFolders;
    for (const std::filesystem::path& dir : dirs) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            int year = 0;
            const auto [end4, err] = std::from_chars(name.data(), name.data() + name.size(), year);
            if (name.size() == 4 && err == std::errc() && end4 == name.data() + name.size() && year >= 1900 &&
                it->is_directory(ec))
                yearFolders.try_emplace(year, it->path());
        }
    }
    for (const auto& [year, folder] : yearFolders) {
        std::optional<SalaryTaxTable> salary;
        std::optional<BonusTaxTable> bonus;
        // Half a year's pair would tax salaries and bonuses by different
        // years; without both the year counts as not installed.
        const bool hasSalary = loadTable({folder}, kSalaryTaxTable, salary);
        const bool hasBonus = loadTable({folder}, kBonusTaxTable, bonus);
        if (hasSalary && hasBonus)
            tables.yearSets.push_back({year, std::move(*salary), std::move(*bonus), folder});
    }
    return tables;
}

TaxTableChoice taxTablesFor(const ReferenceTables& tables, int payYear) {
    std::vector<TaxTableChoice> sets;
    for (const TaxTableSet& set : tables.yearSets)
        sets.push_back({set.year, false, &set.salaryTax, &set.bonusTax, set.folder});
    // A year folder of the base year stands in for the tables beside it.
    if (tables.salaryTax && tables.bonusTax &&
        std::ranges::none_of(sets, [](const TaxTableChoice& c) { return c.year == kBaseTaxTableYear; }))
        sets.push_back({kBaseTaxTableYear, false, &*tables.salaryTax, &*tables.bonusTax, {}});
    if (sets.empty())
        return {};
    std::ranges::sort(sets, {}, &TaxTableChoice::year);
    TaxTableChoice chosen = sets.front();
    for (const TaxTableChoice& c : sets)
        if (c.year <= payYear)
            chosen = c;
    chosen.forYear = chosen.year == payYear;
    return chosen;
}

std::string missingTaxTablesNotice(int payYear, const TaxTableChoice& choice) {
    if (choice.forYear || choice.year == 0)
        return {};
    const auto yearName = [](int year) { return formatEraDate("ggge", Date{year, 12, 31}) + "年分"; };
    return yearName(payYear) + "の税額表がありません。\r" + yearName(choice.year) + "の税額表で計算します。";
}

std::vector<HealthRateLine> loadHealthRateList(const std::vector<std::filesystem::path>& dirs) {
    std::vector<HealthRateLine> lines;
    std::filesystem::path path = findTableFile(dirs, kHealthRateList.name);
    if (path.empty())
        return lines;
    std::optional<std::string> data = readWholeFile(path);
    if (!data)
        return lines;
    std::string_view rest = *data;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        lines.push_back({std::string(line), rateOfRateLine(line)});
    }
    return lines;
}

} // namespace paydesk
