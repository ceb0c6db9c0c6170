// paydesk-cli: the program's calculation from the command line, for checking
// a figure or scripting an export. Output is UTF-8.
//
//   paydesk-cli tax AMOUNT [--column 甲|乙|0|1] [--dependents N]
//   paydesk-cli bonus-tax --previous P --amount A [--column ...] [--dependents N]
//   paydesk-cli premiums --standard R [--health-rate %] [--care-rate %]
//                        [--pension-rate %] [--fund-rate %] [--pension-standard R2]
//   paydesk-cli recalc --data-file FILE --period P [--settings INI] [--save]
//
// Every command takes --tables DIR to read the reference tables from there.
// Bad arguments: a one-line error and exit code 2; file errors: exit code 1.
#include "Codec.h"
#include "FileIo.h"
#include "ItemCatalogue.h"
#include "Payroll.h"
#include "Platform.h"
#include "Premiums.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace paydesk;
namespace fs = std::filesystem;

namespace {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    const std::string& get(const std::string& name) const {
        auto it = options.find(name);
        if (it == options.end())
            throw UsageError("missing --" + name);
        return it->second;
    }
};

Arguments parseArguments(int argc, char** argv, const std::set<std::string>& valued,
                         const std::set<std::string>& switches) {
    Arguments a;
    if (argc < 2)
        throw UsageError("no command (tax, bonus-tax, premiums or recalc)");
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            a.positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        if (switches.count(name)) {
            a.flags.insert(name);
        } else if (valued.count(name)) {
            if (i + 1 >= argc)
                throw UsageError("--" + name + " needs a value");
            a.options[name] = argv[++i];
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    return a;
}

long long number(const std::string& text, const std::string& what) {
    long long v = 0;
    std::string s = stripSeparators(text);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX)
        throw UsageError(what + " must be a whole number: " + text);
    return v;
}

double rate(const Arguments& a, const std::string& name, double def) {
    if (!a.has(name))
        return def;
    const std::string& s = a.get(name);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < 0 || v > 100)
        throw UsageError("--" + name + " must be a percentage: " + s);
    return v;
}

int column(const Arguments& a) {
    if (!a.has("column"))
        return 0;
    const std::string& c = a.get("column");
    if (c == "甲" || c == "0")
        return 0;
    if (c == "乙" || c == "1")
        return 1;
    throw UsageError("--column must be 甲, 乙, 0 or 1");
}

int dependents(const Arguments& a) {
    if (!a.has("dependents"))
        return 0;
    long long n = number(a.get("dependents"), "--dependents");
    if (n < 0 || n > 99)
        throw UsageError("--dependents must be 0..99");
    return static_cast<int>(n);
}

std::vector<fs::path> tableDirs(const Arguments& a) {
    return a.has("tables") ? std::vector<fs::path>{a.get("tables")} : referenceTableDirs();
}

// Loads the tables; a named table that is missing is a file error.
ReferenceTables tablesFor(const Arguments& a, bool salary, bool bonus, bool grades) {
    const std::vector<fs::path> dirs = tableDirs(a);
    ReferenceTables t = loadReferenceTables(dirs);
    const auto need = [&](bool wanted, bool present, const ReferenceTableFile& f) {
        if (wanted && !present)
            throw IoError((dirs.empty() ? fs::path() : dirs.front()) / f.name, "表データファイルがありません。", ENOENT);
    };
    need(salary, t.salaryTax.has_value(), kSalaryTaxTable);
    need(bonus, t.bonusTax.has_value(), kBonusTaxTable);
    need(grades, t.healthGrades.has_value(), kHealthGradeTable);
    return t;
}

std::string csvField(const std::string& utf8) {
    if (utf8.find_first_of(",\"\n") == std::string::npos)
        return utf8;
    std::string q = "\"";
    for (char c : utf8)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// Heading of a payment or deduction value: its current display name.
std::string heading(ItemGroup group, int index, bool bonusPeriod, const SettingsRecord& settings) {
    if (group == ItemGroup::Payment) {
        if (bonusPeriod && index == static_cast<int>(Payment::Bonus))
            return "賞与";
        if (bonusPeriod && index == static_cast<int>(Payment::OfficerBonus))
            return "役員報酬";
        if (index == static_cast<int>(Payment::Total))
            return "支給合計";
        if (index >= static_cast<int>(Payment::Other1))
            return fromCp932(displayName(ItemGroup::Other, catalogueList(ItemGroup::Other)[static_cast<std::size_t>(index - 19)].code, settings));
    } else {
        if (index == static_cast<int>(Deduction::Total))
            return "控除合計";
        if (index == static_cast<int>(Deduction::InsurablePay))
            return "社会保険算定額";
        if (index >= static_cast<int>(Deduction::Other1))
            return fromCp932(displayName(ItemGroup::Other, catalogueList(ItemGroup::Other)[static_cast<std::size_t>(index - 17)].code, settings)) + "(控除)";
    }
    for (const CatalogueItem& item : catalogueList(group))
        if (item.valueIndex == index && !item.isSpacer())
            return fromCp932(displayName(group, item.code, settings));
    return "?";
}

int commandTax(const Arguments& a) {
    if (a.positional.size() != 1)
        throw UsageError("tax takes one AMOUNT");
    const std::int32_t amount = static_cast<std::int32_t>(number(a.positional[0], "AMOUNT"));
    const ReferenceTables t = tablesFor(a, true, false, false);
    const Rounding r;
    std::printf("%d\n", t.salaryTax->tax(amount, column(a), dependents(a),
                                         [r](double v) { return r.RoundDeduction(v); }));
    return 0;
}

int commandBonusTax(const Arguments& a) {
    const std::int32_t previous = static_cast<std::int32_t>(number(a.get("previous"), "--previous"));
    const std::int32_t amount = static_cast<std::int32_t>(number(a.get("amount"), "--amount"));
    const ReferenceTables t = tablesFor(a, false, true, false);
    const Rounding r;
    std::printf("%d\n", t.bonusTax->tax(previous, amount, column(a), dependents(a),
                                        [r](double v) { return r.RoundDeduction(v); }));
    return 0;
}

int commandPremiums(const Arguments& a) {
    const std::int32_t standard = static_cast<std::int32_t>(number(a.get("standard"), "--standard"));
    std::int32_t pensionStandard = standard;
    if (a.has("pension-standard")) {
        pensionStandard = static_cast<std::int32_t>(number(a.get("pension-standard"), "--pension-standard"));
    } else {
        // As the auto set does: the grade of the remuneration, moved into the
        // pension range, when the grade table is at hand.
        const ReferenceTables t = loadReferenceTables(tableDirs(a));
        if (t.healthGrades) {
            if (int grade = t.healthGrades->gradeFor(standard))
                pensionStandard = pensionStandardOf(*t.healthGrades, grade);
        }
    }
    // Welfare pension and nursing care default to the nationwide shares of
    // 令和8年度; health and fund rates differ by insurer and default to 0.
    const PremiumRates rates{rate(a, "health-rate", 0), rate(a, "care-rate", 0.81),
                             rate(a, "pension-rate", 9.15), rate(a, "fund-rate", 0)};
    const Premiums p = premiumsFor(standard, pensionStandard, rates);
    std::printf("健康保険料,介護保険料,厚生年金保険,厚生年金基金\n%d,%d,%d,%d\n", p.health, p.nursing,
                p.pension, p.fund);
    return 0;
}

int commandRecalc(const Arguments& a) {
    const fs::path file = a.get("data-file");
    const long long periodNumber = number(a.get("period"), "--period");
    if (periodNumber < 1 || periodNumber > kPeriodCount)
        throw UsageError("--period must be 1..15");
    const int period = static_cast<int>(periodNumber);
    const bool bonusPeriod = period > 12;

    const fs::path settingsFile =
        a.has("settings") ? fs::path(a.get("settings")) : SettingsStore::forCurrentUser().file();
    if (a.has("settings") && !fs::exists(settingsFile))
        throw IoError(settingsFile, "", ENOENT);
    const ProfileFile profile = ProfileFile::load(settingsFile);
    const SettingsRecord settings = SettingsRecord::fromProfile(profile);
    PayslipLayout layout;
    layout.load(profile, bonusPeriod ? PayslipLayout::Kind::Bonus : PayslipLayout::Kind::Salary, true);

    if (!fs::exists(file))
        throw IoError(file, "", ENOENT);
    if (fs::file_size(file) != kYearlyFileSize)
        throw IoError(file, "年度データファイルではありません(大きさが違います)。", EINVAL);
    FileHeader header = readHeader(file);
    PeriodBlock block;
    loadPeriod(file, period, block);
    const std::vector<fs::path> dirs = tableDirs(a);
    const ReferenceTables tables = loadReferenceTables(dirs);

    Payroll payroll(PayrollInputs{block, header, settings, layout, tables, dirs, period, file});
    const std::vector<int> manual = payroll.recalculateAll(nullptr);

    std::string line = "slot,氏名";
    for (int k = 0; k <= static_cast<int>(Payment::Other3); ++k)
        line += "," + csvField(heading(ItemGroup::Payment, k, bonusPeriod, settings));
    for (int k = 0; k <= static_cast<int>(Deduction::Other3); ++k)
        line += "," + csvField(heading(ItemGroup::Deduction, k, bonusPeriod, settings));
    std::printf("%s,差引支給額\n", line.c_str());
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (!block.slotInUse(slot))
            continue;
        line = std::to_string(slot) + "," + csvField(fromCp932(block.employee(slot).get(EmployeeRecord::Text::Name)));
        for (int k = 0; k <= static_cast<int>(Payment::Other3); ++k)
            line += "," + std::to_string(block.payment(slot).get(static_cast<Payment>(k)));
        for (int k = 0; k <= static_cast<int>(Deduction::Other3); ++k)
            line += "," + std::to_string(block.deduction(slot).get(static_cast<Deduction>(k)));
        std::printf("%s,%lld\n", line.c_str(), static_cast<long long>(netPay(block, slot, layout)));
    }
    for (int slot : manual)
        std::fprintf(stderr, "slot %d: the bonus income tax cannot be computed automatically\n", slot);
    if (a.flags.count("save"))
        savePeriod(file, header, period, block);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Arguments a = parseArguments(
            argc, argv,
            {"column", "dependents", "tables", "previous", "amount", "standard", "health-rate",
             "care-rate", "pension-rate", "fund-rate", "pension-standard", "data-file", "period",
             "settings"},
            {"save"});
        if (a.command == "tax")
            return commandTax(a);
        if (a.command == "bonus-tax")
            return commandBonusTax(a);
        if (a.command == "premiums")
            return commandPremiums(a);
        if (a.command == "recalc")
            return commandRecalc(a);
        throw UsageError("unknown command " + a.command);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "paydesk-cli: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // Messages carry line breaks for the message boxes; a terminal
        // gets them on one line.
        std::string text = e.what();
        std::replace(text.begin(), text.end(), '\r', ' ');
        std::fprintf(stderr, "paydesk-cli: %s\n", text.c_str());
        return 1;
    }
}
