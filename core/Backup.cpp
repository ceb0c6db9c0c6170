#include "Backup.h"

#include "Codec.h"
#include "Messages.h"
#include "Records.h"
#include "SettingsStore.h"
#include "YearEndDeclarations.h"
#include "YearlyDataFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace paydesk {

namespace fs = std::filesystem;

namespace {

static_assert(kFileHeaderSize + kPeriodCount * kPreviousBlockSize == kPreviousYearlyFileSize);
static_assert(kBasicInfoSize + kPreviousSlotCount * (kEmployeeSize + kAttendanceSize +
                                                     kPaymentSize + kDeductionSize) ==
              kPreviousBlockSize);
static_assert(kTemplateFileSize == kEmployeeSize);

std::string readRequired(const fs::path& path) {
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes)
        throw IoError(path, "", ENOENT);
    return std::move(*bytes);
}

std::string sizeReason(std::uintmax_t size) {
    return "給与データとして扱えない大きさのファイルです(" + std::to_string(size) + " バイト)。";
}

// The bytes a data file of the previous version or of this one becomes here.
std::string restoredBytes(const fs::path& source, std::string bytes) {
    switch (dataFileKind(source.filename().string(), bytes.size())) {
    case DataFileKind::Previous:
        return convertPreviousLayout(bytes);
    case DataFileKind::Current:
    case DataFileKind::Template:
        return bytes;
    case DataFileKind::Unknown:
        break;
    }
    throw DataCheckError(source, sizeReason(bytes.size()));
}

// A side file that would be refused when its year is opened is refused
// now, before anything is written.
void checkYearEndFile(const fs::path& file, const std::string& bytes, int year) {
    try {
        const YearEndData data = parseYearEndData(bytes, file);
        if (data.taxYear != year)
            throw DataCheckError(file, std::to_string(data.taxYear) + " 年分の年末調整のファイルです。");
    } catch (const DataCheckError&) {
        throw;
    } catch (const IoError& e) {
        throw DataCheckError(file, e.reason());
    }
}

void planSettings(CopyPlan& plan, const fs::path& source, const fs::path& target) {
    std::optional<std::string> bytes = readWholeFile(source);
    if (!bytes)
        throw DataCheckError(source, "設定ファイルがありません。");
    plan.files.push_back({target, std::move(*bytes)});
}

void ensureFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return;
    if (!fs::create_directories(folder, ec) && !fs::is_directory(folder))
        throw IoError(folder, "", ec ? ec.value() : ENOTDIR);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
}

} // namespace

DataCheckError::DataCheckError(const fs::path& path, std::string_view reason)
    : IoError(path, reason, EINVAL) {}

bool isDataFileName(std::string_view utf8Name) {
    return utf8Name.size() > 4 && lowerAscii(utf8Name.substr(utf8Name.size() - 4)) == ".dat";
}

bool isTemplateFileName(std::string_view utf8Name) {
    return lowerAscii(utf8Name) == "社員情報.dat";
}

DataFileKind dataFileKind(std::string_view utf8Name, std::uintmax_t size) {
    if (isTemplateFileName(utf8Name))
        return size == kTemplateFileSize ? DataFileKind::Template : DataFileKind::Unknown;
    if (size == kYearlyFileSize)
        return DataFileKind::Current;
    if (size == kPreviousYearlyFileSize)
        return DataFileKind::Previous;
    return DataFileKind::Unknown;
}

std::string convertPreviousLayout(std::string_view previous) {
    if (previous.size() != kPreviousYearlyFileSize)
        throw std::invalid_argument("not a previous-version yearly file");
    std::string current(kYearlyFileSize, '\0');
    std::memcpy(current.data(), previous.data(), kFileHeaderSize);
    // Each array keeps its first 50 slots at its own place in the larger
    // block; slots 51..80 stay zero.
    struct Part {
        std::size_t previousOffset, currentOffset, size;
    };
    constexpr std::size_t n = kPreviousSlotCount;
    constexpr std::size_t prevAttendance = kBasicInfoSize + n * kEmployeeSize;
    constexpr std::size_t prevPayments = prevAttendance + n * kAttendanceSize;
    constexpr std::size_t prevDeductions = prevPayments + n * kPaymentSize;
    constexpr Part parts[] = {
        {0, 0, kBasicInfoSize},
        {kBasicInfoSize, kEmployeesOffset, n * kEmployeeSize},
        {prevAttendance, kAttendanceOffset, n * kAttendanceSize},
        {prevPayments, kPaymentsOffset, n * kPaymentSize},
        {prevDeductions, kDeductionsOffset, n * kDeductionSize},
    };
    for (int p = 0; p < kPeriodCount; ++p) {
        const std::size_t from = kFileHeaderSize + static_cast<std::size_t>(p) * kPreviousBlockSize;
        const std::size_t to = periodOffset(p + 1);
        for (const Part& part : parts)
            std::memcpy(current.data() + to + part.currentOffset,
                        previous.data() + from + part.previousOffset, part.size);
    }
    return current;
}

void convertFile(const fs::path& source, const fs::path& target) {
    writeFileAtomically(target, restoredBytes(source, readRequired(source)));
}

namespace {

// The regular files of the folder whose names pass the test, sorted.
std::vector<fs::path> filesIn(const fs::path& folder, const std::function<bool(const std::string&)>& named) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && named(it->path().filename().string()))
            files.push_back(it->path());
    }
    if (ec)
        throw IoError(folder, "", ec.value());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::vector<fs::path> dataFilesIn(const fs::path& folder) {
    return filesIn(folder, [](const std::string& name) { return isDataFileName(name); });
}

std::vector<fs::path> yearEndFilesIn(const fs::path& folder) {
    return filesIn(folder, [](const std::string& name) { return parseYearEndFileName(name).has_value(); });
}

CopyPlan planBackup(const SettingsStore& store, const fs::path& to) {
    CopyPlan plan;
    for (const fs::path& file : dataFilesIn(store.dataFolder()))
        plan.files.push_back({to / file.filename(), readRequired(file)});
    for (const fs::path& file : yearEndFilesIn(store.dataFolder()))
        plan.files.push_back({to / file.filename(), readRequired(file)});
    plan.files.push_back({to / store.file().filename(), readRequired(store.file())});
    return plan;
}

CopyPlan planRestore(const SettingsStore& store, const fs::path& from) {
    CopyPlan plan;
    const fs::path dataFolder = store.dataFolder();
    for (const fs::path& file : dataFilesIn(from))
        plan.files.push_back(
            {dataFolder / file.filename(), restoredBytes(file, readRequired(file))});
    for (const fs::path& file : yearEndFilesIn(from)) {
        const int year = *parseYearEndFileName(file.filename().string());
        std::string bytes = readRequired(file);
        checkYearEndFile(file, bytes, year);
        // Named as the program names it, whatever the letter case of ".txt".
        plan.files.push_back({dataFolder / yearEndFileName(year), std::move(bytes)});
    }
    planSettings(plan, from / store.file().filename(), store.file());
    return plan;
}

MigrationPlan planMigration(const SettingsStore& store, const fs::path& previousFolder) {
    MigrationPlan migration;
    const fs::path previousData = previousFolder / "Data";
    std::error_code ec;
    if (fs::is_directory(previousData, ec))
        for (const fs::path& file : dataFilesIn(previousData))
            migration.plan.files.push_back(
                {store.dataFolder() / file.filename(), restoredBytes(file, readRequired(file))});
    const fs::path settings = previousFolder / store.file().filename();
    if (std::optional<std::string> bytes = readWholeFile(settings)) {
        migration.plan.files.push_back({store.file(), std::move(*bytes)});
        migration.settingsTaken = true;
    }
    return migration;
}

void carryOut(const CopyPlan& plan) {
    for (const PlannedFile& file : plan.files) {
        ensureFolder(file.target.parent_path());
        writeFileAtomically(file.target, file.bytes);
    }
}

fs::path previousSettingsFolder(const fs::path& settingsFolder) {
    fs::path folder = settingsFolder;
    if (folder.filename().empty())
        folder = folder.parent_path();
    return folder.parent_path() / "Paydesk2" / "";
}

bool backupTo(const SettingsStore& store, const fs::path& to, MessageBox& messages) {
    try {
        carryOut(planBackup(store, to));
        store.setBackupPath(toCp932(to.string()));
    } catch (const std::exception& e) {
        messages.error(fileErrorText(kBackupFailed, e));
        return false;
    }
    messages.information(kBackupDone);
    return true;
}

bool restoreFrom(const SettingsStore& store, const fs::path& from, MessageBox& messages) {
    try {
        carryOut(planRestore(store, from));
    } catch (const std::exception& e) {
        messages.error(fileErrorText(kRestoreFailed, e));
        return false;
    }
    messages.information(kRestoreDone);
    return true;
}

void migratePreviousVersion(const SettingsStore& store, const fs::path& previousFolder,
                            MessageBox& messages) {
    try {
        const MigrationPlan migration = planMigration(store, previousFolder);
        carryOut(migration.plan);
        if (migration.settingsTaken)
            messages.information(kMigrated);
    } catch (const std::exception& e) {
        messages.error(fileErrorText(kMigrationFailed, e));
    }
}

bool folderHoldsData(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == kSettingsFileName || parseYearlyFileName(name))
            return true;
    }
    return false;
}

} // namespace paydesk
