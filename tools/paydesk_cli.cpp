// paydesk-cli: the program's calculation from the command line, for checking
// a figure or scripting an export. Output is UTF-8.
//
//   paydesk-cli tax AMOUNT [--column 甲|乙|0|1] [--dependents N] [--settings INI]
//   paydesk-cli bonus-tax --previous P --amount A [--column ...] [--dependents N] [--settings INI]
//   paydesk-cli premiums --standard R [--health-rate %] [--care-rate %]
//                        [--pension-rate %] [--fund-rate %] [--support-rate %] [--pension-standard
//                        R2]
//   paydesk-cli recalc --data-file FILE --period P [--settings INI] [--save]
//   paydesk-cli payslips --data-file FILE --period P --out-dir DIR [--format pdf|jpeg]
//                        [--form-type N] [--slots 1,2,...] [--settings INI]
//                        [--pay-date YYYY-MM-DD] [--comment TEXT] [--remarks]
//   paydesk-cli csv --data-file FILE --period P [--group none|class|department] --out FILE
//   paydesk-cli ledger-csv --data-file FILE --slots 1,2,... --out-dir DIR
//   paydesk-cli nencho --year Y [--employee CODE] [--explain] [--json] [--data DIR]
//   paydesk-cli nencho check --year Y [--employee CODE] [--json] [--data DIR]
//   paydesk-cli nencho fix --year Y [--employee CODE] [--data DIR]
//   paydesk-cli nencho settle --year Y [--data DIR]
//   paydesk-cli nencho papers --year Y --out-dir DIR [--employee CODE] [--data DIR]
//   paydesk-cli backup --to DIR
//   paydesk-cli restore --from DIR [--yes]
//   paydesk-cli help
//
// Every command takes --tables DIR to read the reference tables from there;
// the tax commands round by the settings as the program does. Bad arguments:
// a one-line error and exit code 2; file and calculation errors: exit code 1.
#include "BackupCommand.h"
#include "Codec.h"
#include "ConfigSettings.h"
#include "ExportCommands.h"
#include "FileIo.h"
#include "InstanceLock.h"
#include "ItemCatalogue.h"
#include "Payroll.h"
#include "PayrollSession.h"
#include "Platform.h"
#include "Premiums.h"
#include "YearEndList.h"
#include "YearEndSession.h"
#ifdef PAYDESK_CLI_PAYSLIPS
#include "PayslipCommand.h"
#include "YearEndCommand.h"
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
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

constexpr const char* kUsage =
    "usage:\n"
    "  paydesk-cli tax AMOUNT [--column 甲|乙|0|1] [--dependents N] [--settings INI] [--tables "
    "DIR]\n"
    "  paydesk-cli bonus-tax --previous P --amount A [--column ...] [--dependents N] [--settings "
    "INI]\n"
    "                        [--tables DIR]\n"
    "  paydesk-cli premiums --standard R [--health-rate %] [--care-rate %] [--pension-rate %]\n"
    "                       [--fund-rate %] [--support-rate %] [--pension-standard R2] [--tables "
    "DIR]\n"
    "  paydesk-cli recalc --data-file FILE --period P [--settings INI] [--save] [--tables DIR]\n"
#ifdef PAYDESK_CLI_PAYSLIPS
    "  paydesk-cli payslips --data-file FILE --period P --out-dir DIR [--format pdf|jpeg]\n"
    "                       [--form-type N] [--slots 1,2,...] [--settings INI] [--tables DIR]\n"
    "                       [--pay-date YYYY-MM-DD] [--comment TEXT] [--remarks]\n"
#endif
    "  paydesk-cli csv --data-file FILE --period P [--group none|class|department] --out FILE\n"
    "                  [--settings INI] [--tables DIR] [--force]\n"
    "  paydesk-cli ledger-csv --data-file FILE --slots 1,2,... --out-dir DIR [--period P]\n"
    "                         [--name FILE] [--settings INI] [--tables DIR] [--force]\n"
    "  paydesk-cli nencho --year Y [--employee CODE] [--explain] [--json] [--data DIR]\n"
    "  paydesk-cli nencho check --year Y [--employee CODE] [--json] [--data DIR]\n"
    "  paydesk-cli nencho fix --year Y [--employee CODE] [--data DIR]\n"
    "  paydesk-cli nencho settle --year Y [--data DIR]\n"
#ifdef PAYDESK_CLI_PAYSLIPS
    "  paydesk-cli nencho papers --year Y --out-dir DIR [--employee CODE] [--data DIR]\n"
#endif
    "  paydesk-cli backup --to DIR\n"
    "  paydesk-cli restore --from DIR [--yes]\n"
    "  paydesk-cli help\n"
    "Amounts are whole yen (1200000 or 1,200,000), rates percentages. Bad arguments exit with 2,\n"
    "file errors with 1.\n";

// What a command accepts: its number of words, its options with a value and
// its switches.
struct CommandSyntax {
    std::size_t words;
    std::set<std::string> valued;
    std::set<std::string> switches;
};

const std::map<std::string, CommandSyntax>& commands() {
    static const std::map<std::string, CommandSyntax> table{
        {"tax", {1, {"column", "dependents", "settings", "tables"}, {}}},
        {"bonus-tax",
         {0, {"previous", "amount", "column", "dependents", "settings", "tables"}, {}}},
        {"premiums",
         {0,
          {"standard", "health-rate", "care-rate", "pension-rate", "fund-rate", "support-rate",
           "pension-standard", "tables"},
          {}}},
        {"recalc", {0, {"data-file", "period", "settings", "tables"}, {"save"}}},
        {"nencho", {1, {"year", "employee", "data", "out-dir"}, {"explain", "json"}}},
#ifdef PAYDESK_CLI_PAYSLIPS
        {"payslips",
         {0,
          {"data-file", "period", "out-dir", "format", "form-type", "slots", "settings", "tables",
           "pay-date", "comment"},
          {"remarks"}}},
#endif
    };
    return table;
}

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

bool wantsHelp(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "help")
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h")
            return true;
    return false;
}

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    if (argc < 2)
        throw UsageError("no command (see paydesk-cli help)");
    a.command = argv[1];
    auto command = commands().find(a.command);
    if (command == commands().end())
        throw UsageError("unknown command " + a.command);
    const CommandSyntax& syntax = command->second;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            if (a.positional.size() >= syntax.words)
                throw UsageError(a.command + " takes " +
                                 (syntax.words == 0 ? std::string("no words")
                                                    : std::to_string(syntax.words) + " word") +
                                 ": unexpected " + arg);
            a.positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        if (a.options.count(name) || a.flags.count(name))
            throw UsageError(arg + " given twice");
        if (syntax.switches.count(name)) {
            a.flags.insert(name);
        } else if (syntax.valued.count(name)) {
            if (i + 1 >= argc)
                throw UsageError(arg + " needs a value");
            a.options[name] = argv[++i];
        } else {
            throw UsageError("unknown option " + arg + " for " + a.command);
        }
    }
    return a;
}

// A whole number: digits, optionally grouped by thousands with commas
// ("1,200,000"); nothing else, not even blanks.
bool wholeNumberText(std::string_view s) {
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    if (s.empty() || s.find_first_not_of("0123456789,") != std::string_view::npos)
        return false;
    if (s.find(',') == std::string_view::npos)
        return true;
    const std::size_t first = s.find(',');
    if (first == 0 || first > 3)
        return false;
    for (std::size_t i = first; i < s.size(); i += 4)
        if (s[i] != ',' || i + 4 > s.size() ||
            s.substr(i + 1, 3).find(',') != std::string_view::npos)
            return false;
    return true;
}

long long number(const std::string& text, const std::string& what) {
    long long v = 0;
    std::string s;
    for (char c : text)
        if (c != ',')
            s += c;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (!wholeNumberText(text) || ec != std::errc() || p != s.data() + s.size() || v < INT32_MIN ||
        v > INT32_MAX)
        throw UsageError(what + " must be a whole number: " + text);
    return v;
}

// An amount of yen: a whole number, not negative.
std::int32_t amount(const std::string& text, const std::string& what) {
    long long v = number(text, what);
    if (v < 0)
        throw UsageError(what + " must not be negative: " + text);
    return static_cast<std::int32_t>(v);
}

double rate(const Arguments& a, const std::string& name, double def) {
    if (!a.has(name))
        return def;
    const std::string& s = a.get(name);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < 0 ||
        v > 100)
        throw UsageError("--" + name + " must be a percentage from 0 to 100: " + s);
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

// The settings file: the one named, which must exist, or the user's own.
ProfileFile settingsProfile(const Arguments& a) {
    const fs::path file =
        a.has("settings") ? fs::path(a.get("settings")) : SettingsStore::forCurrentUser().file();
    if (a.has("settings") && !fs::exists(file))
        throw IoError(file, "", ENOENT);
    return ProfileFile::load(file);
}

// The rounding rules of the settings, as the program rounds.
Rounding roundingOf(const SettingsRecord& s) {
    return {s.hasuuSik, s.hasuuGen, s.hasuuKou};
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
        if (index >= static_cast<int>(Deduction::Other1) &&
            index <= static_cast<int>(Deduction::Other3))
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
    const std::int32_t pay = amount(a.positional[0], "AMOUNT");
    const int col = column(a);
    const int deps = dependents(a);
    const Rounding r = roundingOf(SettingsRecord::fromProfile(settingsProfile(a)));
    const ReferenceTables t = tablesFor(a, true, false, false);
    std::printf("%d\n",
                t.salaryTax->tax(pay, col, deps, [r](double v) { return r.RoundDeduction(v); }));
    return 0;
}

int commandBonusTax(const Arguments& a) {
    const std::int32_t previous = amount(a.get("previous"), "--previous");
    const std::int32_t bonus = amount(a.get("amount"), "--amount");
    const int col = column(a);
    const int deps = dependents(a);
    const Rounding r = roundingOf(SettingsRecord::fromProfile(settingsProfile(a)));
    const ReferenceTables t = tablesFor(a, false, true, false);
    std::printf("%d\n", t.bonusTax->tax(previous, bonus, col, deps,
                                        [r](double v) { return r.RoundDeduction(v); }));
    return 0;
}

int commandPremiums(const Arguments& a) {
    const std::int32_t standard = amount(a.get("standard"), "--standard");
    // Welfare pension, nursing care and 子ども・子育て支援金 default to the
    // nationwide shares of 令和8年度; health and fund rates differ by insurer
    // and default to 0.
    const PremiumRates rates{rate(a, "health-rate", 0), rate(a, "care-rate", 0.81),
                             rate(a, "pension-rate", 9.15), rate(a, "fund-rate", 0),
                             rate(a, "support-rate", kChildSupportRate)};
    std::int32_t pensionStandard = standard;
    if (a.has("pension-standard")) {
        pensionStandard = amount(a.get("pension-standard"), "--pension-standard");
    } else {
        // As the auto set does: the grade of the remuneration, moved into the
        // pension range; that needs the grade table.
        const ReferenceTables t = tablesFor(a, false, false, true);
        if (int grade = t.healthGrades->gradeFor(standard))
            pensionStandard = pensionStandardOf(*t.healthGrades, grade);
    }
    const Premiums p = premiumsFor(standard, pensionStandard, rates);
    std::printf("健康保険料,介護保険料,厚生年金保険,厚生年金基金,子育て支援金\n%d,%d,%d,%d,%d\n",
                p.health, p.nursing, p.pension, p.fund, p.childSupport);
    return 0;
}

int commandRecalc(const Arguments& a) {
    const fs::path file = a.get("data-file");
    const long long periodNumber = number(a.get("period"), "--period");
    if (periodNumber < 1 || periodNumber > kPeriodCount)
        throw UsageError("--period must be 1..15");
    const int period = static_cast<int>(periodNumber);
    const bool bonusPeriod = period > 12;

    // The program's own session: the same open, recalculation and save; as
    // at the program's start, no calculation without all three tables.
    PayrollSession session(SettingsStore::forCurrentUser());
    session.openForTool(file, period, settingsProfile(a), tableDirs(a));
    const std::vector<int> manual = session.recalculateAll();

    const SettingsRecord& settings = session.record;
    const PeriodBlock& block = session.period;
    std::string line = "slot,氏名";
    for (int k = 0; k <= static_cast<int>(Payment::Other3); ++k)
        line += "," + csvField(heading(ItemGroup::Payment, k, bonusPeriod, settings));
    for (int k = 0; k <= static_cast<int>(Deduction::YearEndSettlement); ++k)
        line += "," + csvField(heading(ItemGroup::Deduction, k, bonusPeriod, settings));
    std::printf("%s,差引支給額\n", line.c_str());
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (!block.slotInUse(slot))
            continue;
        line = std::to_string(slot) + "," + csvField(fromCp932(block.employee(slot).get(EmployeeRecord::Text::Name)));
        for (int k = 0; k <= static_cast<int>(Payment::Other3); ++k)
            line += "," + std::to_string(block.payment(slot).get(static_cast<Payment>(k)));
        for (int k = 0; k <= static_cast<int>(Deduction::YearEndSettlement); ++k)
            line += "," + std::to_string(block.deduction(slot).get(static_cast<Deduction>(k)));
        std::printf("%s,%lld\n", line.c_str(), static_cast<long long>(netPay(block, slot, session.layout)));
    }
    for (int slot : manual)
        std::fprintf(stderr, "slot %d: the bonus income tax cannot be computed automatically\n", slot);
    // The program says this as the period opens; here it goes with the figures.
    if (std::string notice = session.taxTableNotice(); !notice.empty()) {
        std::ranges::replace(notice, '\r', ' ');
        std::fprintf(stderr, "%s\n", notice.c_str());
    }
    if (a.flags.count("save"))
        session.writePeriod();
    return 0;
}


// 1,234,567 and -36,900.
std::string yen(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return (v < 0 ? "-" : "") + digits;
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string periodText(int period) {
    if (period == 0)
        return "給与計算の外";
    if (period <= 12)
        return std::to_string(period) + "月";
    return "賞与" + std::to_string(period - 12);
}

struct NenchoRun {
    std::string action; // "", check, fix or settle
    int year = 0;
    std::optional<std::string> employee; // 社員コード, UTF-8
    fs::path dataFolder;
    fs::path outDir; // papers
};

NenchoRun nenchoArguments(const Arguments& a) {
    NenchoRun run;
    run.action = a.positional.empty() ? "" : a.positional[0];
#ifdef PAYDESK_CLI_PAYSLIPS
    static const std::set<std::string> actions{"", "check", "fix", "settle", "papers"};
    constexpr const char* known = "check, fix, settle or papers";
#else
    static const std::set<std::string> actions{"", "check", "fix", "settle"};
    constexpr const char* known = "check, fix or settle";
#endif
    if (!actions.count(run.action))
        throw UsageError("unknown nencho action " + run.action + " (" + known + ")");
    const long long year = number(a.get("year"), "--year");
    if (year < 1900 || year > 9999 || !eraOf(Date{static_cast<int>(year), 1, 1}))
        throw UsageError("--year must be a Gregorian year such as 2026: " + a.get("year"));
    run.year = static_cast<int>(year);
    if (a.has("employee")) {
        if (run.action == "settle")
            throw UsageError("nencho settle takes no --employee: the settlements are written together");
        run.employee = a.get("employee");
    }
    if (a.flags.count("explain") && !run.action.empty())
        throw UsageError("--explain is for the computation (nencho without an action)");
    if (a.flags.count("json") && run.action != "" && run.action != "check")
        throw UsageError("--json is for nencho and nencho check");
    if (run.action == "papers")
        run.outDir = a.get("out-dir");
    else if (a.has("out-dir"))
        throw UsageError("--out-dir is for nencho papers");
    run.dataFolder = a.has("data") ? fs::path(a.get("data")) : SettingsStore::forCurrentUser().dataFolder();
    if (!fs::is_directory(run.dataFolder))
        throw IoError(run.dataFolder, "データフォルダがありません。", ENOENT);
    return run;
}

// The employees the command is about: all, or those of the code.
std::vector<const EmployeeYearEnd*> chosenEmployees(const YearEndSession& session, const NenchoRun& run) {
    std::vector<const EmployeeYearEnd*> chosen;
    for (const EmployeeYearEnd& e : session.employees())
        if (!run.employee || e.pay.code == toCp932(*run.employee))
            chosen.push_back(&e);
    if (run.employee && chosen.empty())
        throw std::runtime_error("社員コード " + *run.employee + " の社員は" + std::to_string(run.year) +
                                 "年分の給与にありません。");
    if (chosen.empty())
        throw std::runtime_error(std::to_string(run.year) + "年分の給与がありません。");
    return chosen;
}

std::string employeeHeading(const EmployeeYearEnd& e) {
    return "社員コード " + fromCp932(e.pay.code) + "  " + fromCp932(e.pay.name);
}

void printYearEnd(const EmployeeYearEnd& e, bool explain) {
    const YearEndResult& r = e.result;
    std::printf("%s\n", employeeHeading(e).c_str());
    if (!r.adjusted)
        std::printf("  年末調整をしません: %s\n", r.notAdjustedWhy.c_str());
    for (const YearEndBox& b : yearEndBoxes()) {
        // Without the adjustment only the year's pay and tax mean anything.
        if (!r.adjusted && std::string_view(b.key) != "b07" && std::string_view(b.key) != "b08")
            continue;
        std::printf("  %s %s: %s\n", b.mark, b.label, yen(r.*b.member).c_str());
        if (explain)
            for (const BoxExplanation& x : r.explanation)
                if (x.box == b.mark)
                    std::printf("      %s\n", x.rule.c_str());
    }
    if (explain)
        for (const BoxExplanation& x : r.explanation) {
            const bool boxed = std::any_of(yearEndBoxes().begin(), yearEndBoxes().end(),
                                           [&](const YearEndBox& b) { return x.box == b.mark; });
            if (!boxed)
                std::printf("  %s: %s\n", x.label.c_str(), x.rule.c_str());
        }
    if (r.adjusted) {
        const char* what = r.b27 < 0 ? "超過額 (還付)" : r.b27 > 0 ? "不足額 (徴収)" : "過不足なし";
        std::printf("  精算: %s, %s\n", what, periodText(e.input.declarations.settlementPeriod).c_str());
        if (e.deferral.advised)
            std::printf("  %s\n", deferralText(e.deferral).c_str());
    }
}

std::string yearEndJson(const YearEndSession& session, const std::vector<const EmployeeYearEnd*>& chosen,
                        bool explain) {
    std::string out = "{\"year\":" + std::to_string(session.taxYear()) + ",\"warnings\":[";
    for (std::size_t i = 0; i < session.yearPay().warnings.size(); ++i)
        out += (i ? "," : "") + jsonString(session.yearPay().warnings[i]);
    out += "],\"employees\":[";
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const EmployeeYearEnd& e = *chosen[i];
        const YearEndResult& r = e.result;
        out += std::string(i ? "," : "") + "{\"recordId\":" + jsonString(e.pay.recordId) +
               ",\"code\":" + jsonString(fromCp932(e.pay.code)) + ",\"name\":" + jsonString(fromCp932(e.pay.name)) +
               ",\"adjusted\":" + (r.adjusted ? "true" : "false") +
               ",\"notAdjustedWhy\":" + jsonString(r.notAdjustedWhy) +
               ",\"settlementPeriod\":" + std::to_string(e.input.declarations.settlementPeriod) + ",\"boxes\":{";
        for (std::size_t k = 0; k < yearEndBoxes().size(); ++k)
            out += std::string(k ? "," : "") + "\"" + yearEndBoxes()[k].key +
                   "\":" + std::to_string(r.*yearEndBoxes()[k].member);
        out += "}";
        if (explain) {
            out += ",\"explanation\":[";
            for (std::size_t k = 0; k < r.explanation.size(); ++k) {
                const BoxExplanation& x = r.explanation[k];
                out += std::string(k ? "," : "") + "{\"box\":" + jsonString(x.box) + ",\"label\":" + jsonString(x.label) +
                       ",\"amount\":" + std::to_string(x.amount) + ",\"rule\":" + jsonString(x.rule) + "}";
            }
            out += "]";
        }
        out += "}";
    }
    return out + "]}";
}

int nenchoCompute(const YearEndSession& session, const NenchoRun& run, bool explain, bool json) {
    const std::vector<const EmployeeYearEnd*> chosen = chosenEmployees(session, run);
    if (json) {
        std::printf("%s\n", yearEndJson(session, chosen, explain).c_str());
        return 0;
    }
    std::printf("%d年分 年末調整\n", run.year);
    for (const std::string& w : session.yearPay().warnings)
        std::printf("注意: %s\n", w.c_str());
    for (const EmployeeYearEnd* e : chosen)
        printYearEnd(*e, explain);
    return 0;
}

int nenchoCheck(const YearEndSession& session, const NenchoRun& run, bool json) {
    const std::string code = run.employee ? toCp932(*run.employee) : std::string();
    const auto codeOf = [&](const std::string& recordId) {
        const EmployeeYearEnd* e = session.byRecordId(recordId);
        return e ? e->pay.code : std::string();
    };
    std::vector<YearEndDifference> differences;
    for (YearEndDifference& d : session.reconcile())
        if (!run.employee || codeOf(d.recordId) == code)
            differences.push_back(std::move(d));
    std::vector<const EmployeeYearEnd*> unfixed;
    const YearEndData& data = session.data();
    for (const EmployeeYearEnd& e : session.employees())
        if ((!run.employee || e.pay.code == code) && !data.results.count(e.pay.recordId))
            unfixed.push_back(&e);

    if (json) {
        std::string out = "{\"year\":" + std::to_string(run.year) +
                          ",\"matches\":" + (differences.empty() ? "true" : "false") + ",\"differences\":[";
        for (std::size_t i = 0; i < differences.size(); ++i) {
            const YearEndDifference& d = differences[i];
            out += std::string(i ? "," : "") + "{\"recordId\":" + jsonString(d.recordId) +
                   ",\"code\":" + jsonString(fromCp932(codeOf(d.recordId))) + ",\"name\":" + jsonString(d.name) +
                   ",\"stale\":" + (d.stale ? "true" : "false") + ",\"boxes\":{";
            bool first = true;
            for (const auto& [key, values] : d.boxes) {
                out += std::string(first ? "" : ",") + jsonString(key) + ":{\"stored\":" +
                       std::to_string(values.first) + ",\"now\":" + std::to_string(values.second) + "}";
                first = false;
            }
            out += "}}";
        }
        out += "],\"unfixed\":[";
        for (std::size_t i = 0; i < unfixed.size(); ++i)
            out += (i ? "," : "") + jsonString(unfixed[i]->pay.recordId);
        std::printf("%s]}\n", out.c_str());
        return differences.empty() ? 0 : 1;
    }

    for (const YearEndDifference& d : differences) {
        std::printf("社員コード %s  %s (%s)\n", fromCp932(codeOf(d.recordId)).c_str(), d.name.c_str(),
                    d.recordId.c_str());
        if (d.stale)
            std::printf("  確定の後に給与または申告の内容が変わりました。\n");
        for (const auto& [key, values] : d.boxes) {
            const YearEndBox* b = yearEndBox(key);
            std::printf("  %s %s: 確定 %s → 現在 %s\n", b ? b->mark : key.c_str(), b ? b->label : "",
                        yen(values.first).c_str(), yen(values.second).c_str());
        }
    }
    for (const EmployeeYearEnd* e : unfixed)
        std::printf("未確定: %s\n", employeeHeading(*e).c_str());
    if (differences.empty())
        std::printf("確定した結果はすべて今の計算と一致します。\n");
    return differences.empty() ? 0 : 1;
}

int nenchoFix(YearEndSession& session, const NenchoRun& run) {
    std::vector<std::string> ids;
    const std::vector<const EmployeeYearEnd*> chosen = chosenEmployees(session, run);
    for (const EmployeeYearEnd* e : chosen)
        ids.push_back(e->pay.recordId);
    session.fix(today(), ids);
    for (const EmployeeYearEnd* e : chosen)
        std::printf("確定しました: %s\n", employeeHeading(*e).c_str());
    return 0;
}

int nenchoSettle(YearEndSession& session) {
    const std::vector<std::string> written = session.writeSettlements();
    for (const std::string& name : written)
        std::printf("年調過不足を記入しました: %s\n", name.c_str());
    // Who was due a settlement in payroll and did not get one: the period
    // is not saved or does not hold him. The names written come in the
    // employees' order.
    int missing = 0;
    std::size_t next = 0;
    for (const EmployeeYearEnd& e : session.employees()) {
        const int period = e.input.declarations.settlementPeriod;
        if (!e.result.adjusted || period == 0)
            continue;
        const std::string name = fromCp932(e.pay.name);
        if (next < written.size() && written[next] == name) {
            ++next;
            continue;
        }
        std::fprintf(stderr,
                     "paydesk-cli: %s の年調過不足を記入できませんでした (%sの期間が保存されていないか、その社員がいません)\n",
                     name.c_str(), periodText(period).c_str());
        ++missing;
    }
    return missing ? 1 : 0;
}

#ifdef PAYDESK_CLI_PAYSLIPS
// The papers of the chosen employees as PDF files; drawing needs a
// QGuiApplication, made here on the offscreen platform.
int nenchoPapers(const YearEndSession& session, const NenchoRun& run) {
    std::vector<std::string> ids;
    for (const EmployeeYearEnd* e : chosenEmployees(session, run))
        ids.push_back(e->pay.recordId);
    const PayslipsGuiScope gui;
    const NenchoPapersResult r = writeNenchoPapers(session, ids, run.outDir);
    for (const fs::path& f : r.files)
        std::printf("%s\n", f.string().c_str());
    if (!r.withoutMunicipality.empty()) {
        std::string names;
        for (const std::string& name : r.withoutMunicipality)
            names += (names.empty() ? "" : "、") + name;
        std::fprintf(stderr, "paydesk-cli: 地方公共団体コードがないため給与支払報告書に含めていません: %s\n",
                     names.c_str());
    }
    return 0;
}
#endif

// The year-end from the yearly files and the side file of the data folder.
int commandNencho(const Arguments& a) {
    const NenchoRun run = nenchoArguments(a);
    YearEndSession session(run.dataFolder, run.year);
    session.load();
    session.compute();
    if (run.action == "check")
        return nenchoCheck(session, run, a.flags.count("json") != 0);
    if (run.action == "fix")
        return nenchoFix(session, run);
    if (run.action == "settle")
        return nenchoSettle(session);
#ifdef PAYDESK_CLI_PAYSLIPS
    if (run.action == "papers")
        return nenchoPapers(session, run);
#endif
    return nenchoCompute(session, run, a.flags.count("explain") != 0, a.flags.count("json") != 0);
}

#ifdef PAYDESK_CLI_PAYSLIPS
// Payslip files of a stored period; rendering needs a QGuiApplication, made
// here on the offscreen platform.
int commandPayslips(const Arguments& a) {
    std::map<std::string, std::string> values = a.options;
    if (a.flags.count("remarks"))
        values["remarks"] = "1";
    try {
        const PayslipsCommandOptions options = parsePayslipsOptions(values);
        const PayslipsGuiScope gui;
        const PayslipsCommandResult r = runPayslipsCommand(options);
        for (const fs::path& f : r.files)
            std::printf("%s\n", f.string().c_str());
        for (int slot : r.manualBonusTax)
            std::fprintf(stderr, "slot %d: the bonus income tax cannot be computed automatically\n", slot);
    } catch (const PayslipsUsageError& e) {
        throw UsageError(e.what());
    }
    return 0;
}
#endif

} // namespace

int main(int argc, char** argv) {
    try {
        if (wantsHelp(argc, argv)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const std::string first = argc > 1 ? argv[1] : "";
        const std::vector<std::string> words(argv + (argc > 1 ? 1 : argc), argv + argc);
        if (cli::isExportCommand(first))
            return cli::runExportCommand(words, std::cerr);
        if (first == "backup" || first == "restore")
            return runBackupCommand(words, SettingsStore::forCurrentUser(), instanceLockFile(settingsFolder()),
                                    {std::cin, std::cout, std::cerr});
        const Arguments a = parseArguments(argc, argv);
#ifdef PAYDESK_CLI_PAYSLIPS
        if (a.command == "payslips")
            return commandPayslips(a);
#endif
        if (a.command == "tax")
            return commandTax(a);
        if (a.command == "bonus-tax")
            return commandBonusTax(a);
        if (a.command == "premiums")
            return commandPremiums(a);
        if (a.command == "nencho")
            return commandNencho(a);
        return commandRecalc(a);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "paydesk-cli: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // Messages carry line breaks for the message boxes; a terminal
        // gets them on one line.
        std::string text = e.what();
        std::replace(text.begin(), text.end(), '\r', ' ');
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::fprintf(stderr, "paydesk-cli: %s\n", text.c_str());
        return 1;
    }
}
