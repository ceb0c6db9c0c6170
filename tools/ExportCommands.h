#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The CSV exports of the command line, the same bytes as the print dialog
// writes:
//   csv --data-file F --period P [--group none|class|department] --out FILE
//   ledger-csv --data-file F --slots 1,2,... --out-dir DIR [--period P]
//              [--name 給与台帳.csv]
// both with [--settings INI] [--tables DIR] [--force]. The monthly list is
// recalculated first, as before every print; the ledger reads the stored
// periods. An existing file is kept unless --force is given.
namespace paydesk::cli {

// True for the commands handled here.
bool isExportCommand(const std::string& command);

// args: the command and its options (argv without the program). Returns the
// exit code: 0 done, 2 usage error, 1 file error, with one line on err.
int runExportCommand(const std::vector<std::string>& args, std::ostream& err);

} // namespace paydesk::cli
