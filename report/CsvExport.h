#pragma once

#include "JobCount.h"
#include "ListRows.h"
#include "Records.h"
#include "SettingsStore.h"

#include <string>
#include <string_view>

// The monthly list and the ledger as CSV text: code page 932 bytes, lines
// ended by CR LF, amounts as plain integers.
namespace paydesk::report {

// A field as written: unchanged, or in double quotes with inner quotes
// doubled when it holds a comma, a double quote or a line break (a name with
// a comma would otherwise shift every later column).
std::string csvField(std::string_view cp932);

// The monthly list of the open period: a heading line, one line per 在職
// employee grouped like the printout, and a totals line per group.
std::string monthlyListCsv(const PeriodBlock& period, const SettingsRecord& settings,
                           ListMode mode);

// The ledger of one employee: the period headings and one line per row item.
std::string ledgerCsv(const LedgerData& data, const SettingsRecord& settings);

// A ledger file's name: the slot as "%3d", the name (cut at 16 bytes,
// blanks trimmed), "_" and the chosen file name. Characters that cannot
// stand in a file name ("/" and NUL) become "＿". Code page 932.
std::string ledgerFileName(int slot, std::string_view nameCp932, std::string_view chosenNameCp932);

inline constexpr const char* kLedgerCsvName = "給与台帳.csv";           // UTF-8
inline constexpr const char* kMonthlyCsvName = "月別給与･賞与一覧.csv"; // UTF-8

} // namespace paydesk::report
