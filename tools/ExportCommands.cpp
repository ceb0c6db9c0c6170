#include "ExportCommands.h"

#include "Codec.h"
#include "CsvExport.h"
#include "CsvFiles.h"
#include "FileIo.h"
#include "Payroll.h"
#include "PayrollSession.h"
#include "PayslipLayout.h"
#include "Platform.h"
#include "ProfileFile.h"
#include "ReferenceTables.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>

namespace paydesk::cli {
namespace {

namespace fs = std::filesystem;
using report::ListMode;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string command;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    bool has(const std::string& name) const { return values.count(name) > 0; }
    const std::string& get(const std::string& name) const {
        auto it = values.find(name);
        if (it == values.end())
            throw UsageError("missing --" + name);
        return it->second;
    }
};

Options parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
              const std::set<std::string>& flags) {
    if (args.empty())
        throw UsageError("missing command");
    Options o;
    o.command = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0)
            throw UsageError("unexpected argument " + arg);
        const std::string name = arg.substr(2);
        if (flags.count(name)) {
            o.flags.insert(name);
        } else if (valued.count(name)) {
            if (i + 1 >= args.size())
                throw UsageError("--" + name + " needs a value");
            o.values[name] = args[++i];
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    return o;
}

int periodOf(const std::string& text) {
    std::size_t used = 0;
    int p = 0;
    try {
        p = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || p < 1 || p > kPeriodCount)
        throw UsageError("--period must be 1..15");
    return p;
}

std::vector<int> slotsOf(const std::string& text) {
    std::vector<int> slots;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        std::size_t used = 0;
        int slot = 0;
        try {
            slot = std::stoi(part, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (part.empty() || used != part.size() || slot < 1 || slot > kSlotCount)
            throw UsageError("--slots must list slots 1..80, e.g. 1,2,5");
        slots.push_back(slot);
        start = comma + 1;
    }
    return slots;
}

SettingsRecord settingsOf(const Options& o, ProfileFile* profileOut = nullptr) {
    const fs::path file =
        o.has("settings") ? fs::path(o.get("settings")) : SettingsStore::forCurrentUser().file();
    if (o.has("settings") && !fs::exists(file))
        throw IoError(file, "", ENOENT);
    const ProfileFile profile = ProfileFile::load(file);
    if (profileOut)
        *profileOut = profile;
    return SettingsRecord::fromProfile(profile);
}

void checkDataFile(const fs::path& file) {
    if (!fs::exists(file))
        throw IoError(file, "", ENOENT);
    if (fs::file_size(file) != kYearlyFileSize)
        throw IoError(file, "年度データファイルではありません(大きさが違います)。", EINVAL);
}

// Refuses an existing file unless forced.
void checkTarget(const fs::path& file, bool force) {
    if (!force && fs::exists(file))
        throw IoError(file, "同名のファイルが存在します(上書きするには --force)。", EEXIST);
}

int commandCsv(const Options& o) {
    const fs::path file = o.get("data-file");
    const int period = periodOf(o.get("period"));
    const fs::path out = o.get("out");
    ListMode mode = ListMode::Normal;
    if (o.has("group")) {
        const std::string& g = o.get("group");
        if (g == "class")
            mode = ListMode::ByClass;
        else if (g == "department")
            mode = ListMode::ByDepartment;
        else if (g != "none")
            throw UsageError("--group must be none, class or department");
    }
    ProfileFile profile;
    settingsOf(o, &profile);
    checkTarget(out, o.flags.count("force") > 0);
    // As before every print and export: the amounts are recalculated, by the
    // program's own session.
    PayrollSession session(SettingsStore::forCurrentUser());
    session.openForTool(file, period, profile,
                        o.has("tables") ? std::vector<fs::path>{o.get("tables")} : referenceTableDirs());
    session.recalculateAll();
    writeFileAtomically(out, report::monthlyListCsv(session.period, session.record, mode));
    return 0;
}

// The latest period saved in the file, or 1 when none is.
int latestSavedPeriod(const FileHeader& header) {
    for (int p = kPeriodCount; p >= 1; --p)
        if (header.saved(p))
            return p;
    return 1;
}

int commandLedgerCsv(const Options& o) {
    const fs::path file = o.get("data-file");
    const std::vector<int> slots = slotsOf(o.get("slots"));
    const fs::path dir = o.get("out-dir");
    const std::string chosen = o.has("name") ? o.get("name") : std::string(report::kLedgerCsvName);
    if (chosen.empty() || chosen.find('/') != std::string::npos)
        throw UsageError("--name must be a file name without a folder");
    const SettingsRecord settings = settingsOf(o);
    checkDataFile(file);
    if (!fs::is_directory(dir))
        throw IoError(dir, "フォルダーがありません。", ENOENT);

    const FileHeader header = readHeader(file);
    const int period = o.has("period") ? periodOf(o.get("period")) : latestSavedPeriod(header);
    auto block = std::make_unique<PeriodBlock>();
    loadPeriod(file, period, *block);
    const bool force = o.flags.count("force") > 0;
    const report::StoredPeriodReader read = [&file](int p, PeriodBlock& b) {
        loadPeriod(file, p, b);
    };

    for (int slot : slots) {
        const EmployeeRecord e = block->employee(slot);
        if (!e.inUse())
            throw UsageError("slot " + std::to_string(slot) + " holds no employee in period " +
                             std::to_string(period));
    }
    for (int slot : slots) {
        const EmployeeRecord e = block->employee(slot);
        const fs::path target =
            dir / fromCp932(report::ledgerFileName(slot, e.get(EmployeeRecord::Text::Name),
                                                   toCp932(chosen)));
        checkTarget(target, force);
        writeFileAtomically(
            target, report::ledgerCsv(
                        report::ledgerData(e.get(EmployeeRecord::Text::RecordId), read), settings));
    }
    return 0;
}

} // namespace

bool isExportCommand(const std::string& command) {
    return command == "csv" || command == "ledger-csv";
}

int runExportCommand(const std::vector<std::string>& args, std::ostream& err) {
    try {
        const std::set<std::string> common{"data-file", "period", "settings", "tables"};
        if (!args.empty() && args[0] == "csv") {
            std::set<std::string> valued = common;
            valued.insert({"group", "out"});
            return commandCsv(parse(args, valued, {"force"}));
        }
        if (!args.empty() && args[0] == "ledger-csv") {
            std::set<std::string> valued = common;
            valued.insert({"slots", "out-dir", "name"});
            return commandLedgerCsv(parse(args, valued, {"force"}));
        }
        throw UsageError("unknown command " + (args.empty() ? std::string() : args[0]));
    } catch (const UsageError& e) {
        err << "paydesk-cli: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::string text = e.what();
        std::replace(text.begin(), text.end(), '\r', ' ');
        std::replace(text.begin(), text.end(), '\n', ' ');
        err << "paydesk-cli: " << text << '\n';
        return 1;
    }
}

} // namespace paydesk::cli
