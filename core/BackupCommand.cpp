#include "BackupCommand.h"

#include "Backup.h"
#include "FileIo.h"
#include "InstanceLock.h"
#include "SettingsStore.h"

#include <istream>
#include <ostream>

namespace paydesk {

namespace fs = std::filesystem;

namespace {

// Message texts use "\r" for a line break; the command line reports an
// error on one line, as every other command does.
std::string lines(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return "paydesk-cli: " + text;
}

int usage(std::ostream& err, const std::string& problem) {
    err << "paydesk-cli: " << problem << " (usage: paydesk-cli backup --to DIR | paydesk-cli restore --from DIR [--yes])\n";
    return 2;
}

bool confirmed(BackupCommandIo io) {
    io.out << kRestoreQuestion << "\nよろしいですか？ [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(io.in, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "はい";
}

} // namespace

int runBackupCommand(const std::vector<std::string>& args, const SettingsStore& store,
                     const fs::path& lockFile, BackupCommandIo io) {
    if (args.empty() || (args[0] != "backup" && args[0] != "restore"))
        return usage(io.err, "backup or restore expected");
    const bool restore = args[0] == "restore";
    const std::string folderOption = restore ? "--from" : "--to";
    std::string folder;
    bool yes = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == folderOption && i + 1 < args.size() && folder.empty())
            folder = args[++i];
        else if (restore && args[i] == "--yes")
            yes = true;
        else
            return usage(io.err, "unexpected argument " + args[i]);
    }
    if (folder.empty())
        return usage(io.err, folderOption + " DIR is required");

    if (!restore) {
        try {
            carryOut(planBackup(store, folder));
        } catch (const std::exception& e) {
            io.err << lines(fileErrorText(kBackupFailed, e)) << "\n";
            return 1;
        }
        io.out << kBackupDone << " " << fs::path(folder).string() << "\n";
        return 0;
    }

    const std::string running =
        "Ordelia Paydesk3 が起動中のため復元できません。プログラムを終了してから実行して下さい。";
    if (instanceRunning(lockFile)) {
        io.err << running << "\n";
        return 1;
    }
    if (!yes && !confirmed(io)) {
        io.err << "復元を中止しました。\n";
        return 1;
    }
    try {
        // Everything is read and checked before the lock is taken, so a bad
        // folder never keeps the program from starting.
        const CopyPlan plan = planRestore(store, folder);
        std::optional<HeldInstanceLock> lock = HeldInstanceLock::take(lockFile);
        if (!lock) {
            io.err << running << "\n";
            return 1;
        }
        carryOut(plan);
    } catch (const std::exception& e) {
        io.err << lines(fileErrorText(kRestoreFailed, e)) << "\n";
        return 1;
    }
    io.out << "指定された場所のデータで復元しました。\n";
    return 0;
}

} // namespace paydesk
