#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// The command-line backup and restore, on the settings folder and data
// folder the program itself uses:
//
//   backup --to DIR
//   restore --from DIR [--yes]
//
// Restore refuses while the program runs, holds the program's instance lock
// while it writes so that the program cannot start meanwhile, and without
// --yes asks on the terminal. Exit codes: 0 done, 1 refused or failed (the
// reason on err), 2 bad arguments.
namespace paydesk {

class SettingsStore;

struct BackupCommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// args: the command and its options ("backup", "--to", "DIR").
int runBackupCommand(const std::vector<std::string>& args, const SettingsStore& store,
                     const std::filesystem::path& lockFile, BackupCommandIo io);

} // namespace paydesk
