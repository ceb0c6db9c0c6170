#pragma once

#include "FileIo.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Backup and restore of the data folder and the settings file, and the
// take-over of the previous version's data. Every operation first reads and
// checks everything it will write, so that a missing or foreign file stops
// it before anything is changed; then every file is replaced atomically.
namespace paydesk {

class MessageBox;
class SettingsStore;

// The previous version's yearly file: the same header, then fifteen period
// blocks of 50 employee slots.
inline constexpr int kPreviousSlotCount = 50;
inline constexpr std::size_t kPreviousBlockSize = 59600;
inline constexpr std::size_t kPreviousYearlyFileSize = 894128;
// The new-employee template: one employee record.
inline constexpr std::size_t kTemplateFileSize = 700;
inline constexpr std::string_view kSettingsFileName = "Paydesk.ini";

// The operator's messages of these operations.
inline constexpr std::string_view kBackupFailed =
    "容量不足､書き込み不可等のエラーにより中断しました。";
inline constexpr std::string_view kBackupDone = "指定場所にバックアップしました。";
inline constexpr std::string_view kRestoreQuestion =
    "復元を行うと現在の設定内容とデータは上書きされます。";
inline constexpr std::string_view kRestoreFailed =
    "ファイルが存在しない等のエラーにより中断しました。";
inline constexpr std::string_view kRestoreDone =
    "指定された場所のデータで復元しました。\r復元を有効にする為、プログラムを終了します。";
inline constexpr std::string_view kMigrated = "｢Ordelia Paydesk2｣のデータを移行しました。";
inline constexpr std::string_view kMigrationFailed =
    "｢Ordelia Paydesk2｣のデータを移行できませんでした。";

// A file that cannot be taken as this program's data. Carries the file and
// the reason like any file error, so fileErrorText reports it the same way.
class DataCheckError : public IoError {
public:
    DataCheckError(const std::filesystem::path& path, std::string_view reason);
};

enum class DataFileKind {
    Current,  // a yearly file of 80 slots
    Previous, // a yearly file of the previous version, 50 slots
    Template, // "社員情報.dat", copied as it is
    Unknown,  // anything else: never copied in
};

// "社員情報.dat" in any letter case of its Latin part.
bool isTemplateFileName(std::string_view utf8Name);
// What a ".dat" file of this name and size is; the sizes must be exact.
DataFileKind dataFileKind(std::string_view utf8Name, std::uintmax_t size);
// Whether the name ends in ".dat" in any letter case.
bool isDataFileName(std::string_view utf8Name);

// The current-layout bytes of a previous-version file: header and each
// period's basic info and first 50 slots kept, slots 51..80 zero. Throws
// std::invalid_argument for bytes of another size.
std::string convertPreviousLayout(std::string_view previous);

// Writes target from source: a previous-version file is converted, the
// template and a current file are copied. A file of another kind throws.
void convertFile(const std::filesystem::path& source, const std::filesystem::path& target);

// One file to write, with the bytes it will hold.
struct PlannedFile {
    std::filesystem::path target;
    std::string bytes;
};

// Everything an operation will write, read and checked beforehand. The
// settings file comes last.
struct CopyPlan {
    std::vector<PlannedFile> files;
};

// The data files of a folder, sorted by name: regular files ending ".dat".
std::vector<std::filesystem::path> dataFilesIn(const std::filesystem::path& folder);

// The year-end side files of a folder ("令和8年年末調整.txt"), sorted by
// name: regular files with the name of a tax year's side file.
std::vector<std::filesystem::path> yearEndFilesIn(const std::filesystem::path& folder);

// Backup: every data file, every year-end side file and the settings file,
// as they are, into the folder. A file that cannot be read throws IoError.
CopyPlan planBackup(const SettingsStore& store, const std::filesystem::path& to);

// Restore: from the folder into the data folder and the settings file.
// Throws DataCheckError when the settings file is missing, a data file is
// of an unknown size or a side file is not one of its year, IoError when
// one cannot be read.
CopyPlan planRestore(const SettingsStore& store, const std::filesystem::path& from);

// Migration from the previous version's settings folder. Its data files
// are converted; its settings file is planned only when it exists
// (settingsTaken tells). Unknown files throw DataCheckError.
struct MigrationPlan {
    CopyPlan plan;
    bool settingsTaken = false;
};
MigrationPlan planMigration(const SettingsStore& store,
                            const std::filesystem::path& previousFolder);

// Writes every planned file atomically, in order; the first failure throws.
// Missing target folders are created (0700).
void carryOut(const CopyPlan& plan);

// The previous version's settings folder beside this one's:
// <data home>/Tesmar/Paydesk2/.
std::filesystem::path previousSettingsFolder(const std::filesystem::path& settingsFolder);

// The menu commands' whole work, reporting through the message box.
// Backup to a folder the operator chose: true when done (BackupPath is then
// the folder).
bool backupTo(const SettingsStore& store, const std::filesystem::path& to, MessageBox& messages);
// Restore from a chosen folder: true when done; on false nothing changed
// unless writing itself failed part-way.
bool restoreFrom(const SettingsStore& store, const std::filesystem::path& from,
                 MessageBox& messages);
// First start with a new data folder: takes over the previous version's
// data when there is any. Announces it only when its settings file came
// over; a failed check changes nothing and is reported.
void migratePreviousVersion(const SettingsStore& store, const std::filesystem::path& previousFolder,
                            MessageBox& messages);

// Whether the folder holds this program's data: its settings file or a
// yearly data file.
bool folderHoldsData(const std::filesystem::path& folder);

} // namespace paydesk
