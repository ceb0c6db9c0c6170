#pragma once

#include "CsvExport.h"
#include "Messages.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

// Writing the CSV files chosen in the save dialog: the overwrite question
// per file, atomic writes, and a report when a write fails.
namespace paydesk::report {

// "同名のファイルが存在します。上書きしますか？" with the file's full name.
std::string overwriteQuestion(const std::filesystem::path& file);

// Writes the monthly list to the file, asking first when it exists. False
// when the operator said No or the write failed (after saying so).
bool writeMonthlyCsv(const std::filesystem::path& file, const std::string& bytes,
                     MessageBox& messages);

struct LedgerExportResult {
    std::vector<std::filesystem::path> written;
    bool complete = false; // every employee's file written
};

// One file per slot in list order into the chosen file's folder, named by
// ledgerFileName. A No to the overwrite question abandons that file and
// every later one; a failed write stops with the message
// "容量不足､書き込み不可等のエラーにより中断しました。" and the reason.
// Files already written stay.
LedgerExportResult writeLedgerCsvFiles(const std::filesystem::path& chosen,
                                       const std::vector<int>& slots, const PeriodBlock& period,
                                       const SettingsRecord& settings,
                                       const StoredPeriodReader& read, MessageBox& messages);

inline constexpr const char* kWriteStoppedText =
    "容量不足､書き込み不可等のエラーにより中断しました。";

} // namespace paydesk::report
