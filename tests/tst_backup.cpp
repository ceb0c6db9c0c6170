// Backup, restore, the previous version's files and the first-start
// take-over, on temporary folders.
#include "Backup.h"
#include "Codec.h"
#include "FileIo.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "YearEndDeclarations.h"
#include "YearlyDataFile.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <fstream>
#include <sys/stat.h>
#include "support/FolderSnapshot.h"
#include <gtest/gtest.h>
#include <map>

using namespace paydesk;
using paydesk::test::sameBytes;
using paydesk::test::sameFiles;
using paydesk::test::snapshot;
using paydesk::test::FileSizeLimit;
using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kYear = "令和8年給与･賞与.dat";
constexpr const char* kOldYear = "令和2年給与･賞与.dat";
constexpr const char* kTemplate = "社員情報.dat";
constexpr const char* kSide = "令和8年年末調整.txt";

// A year-end side file of the year whose employer has the name.
std::string sideFile(int year, const std::string& name) {
    YearEndData data;
    data.taxYear = year;
    data.employer.name = name;
    data.employees["100405_093012"].individualNumber = "123456789012";
    return formatYearEndData(data);
}

// Bytes that differ from position to position and between seeds, never zero,
// so that a shifted or dropped range shows.
std::string patterned(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(1 + (i * 7 + seed + i / 251) % 253);
    return s;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bytesOf(const fs::path& path) {
    return readWholeFile(path).value_or("<missing>");
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\r'));
}

class BackupTest : public ::testing::Test {
protected:
    BackupTest() {
        fs::create_directories(store.dataFolder());
        writeBytes(store.file(), "[Option]\nCorpName=current\n");
        writeBytes(store.dataFolder() / kYear, patterned(kYearlyFileSize, 1));
        writeBytes(store.dataFolder() / kTemplate, patterned(kTemplateFileSize, 2));
        writeBytes(store.dataFolder() / kSide, sideFile(2026, "見本商事"));
    }

    TempDir dir;
    paydesk::test::ScopedDataHome home{dir.path()};
    SettingsStore store{dir / "Tesmar/Paydesk3"};
    fs::path backup = dir / "backup";
    ScriptedMessages messages;
};

} // namespace

TEST(PreviousLayout, ConvertKeepsFiftySlotsOfEveryPeriodAndZeroesTheRest) {
    const std::string previous = patterned(894128, 5);
    const std::string current = convertPreviousLayout(previous);
    ASSERT_EQ(current.size(), 1426928u);
    EXPECT_TRUE(sameBytes(current.substr(0, 128), previous.substr(0, 128)));
    // Each record array: its size per slot and where it starts in the old
    // and the new block.
    struct Array {
        std::size_t recordSize, previousStart, currentStart;
    };
    const Array arrays[] = {
        {700, 400, 400}, {200, 35400, 56400}, {148, 45400, 72400}, {136, 52800, 84240}};
    for (int p = 0; p < 15; ++p) {
        const std::size_t from = 128 + p * 59600u, to = 128 + p * 95120u;
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(sameBytes(current.substr(to, 400), previous.substr(from, 400))) << "basic info";
        for (const Array& a : arrays) {
            EXPECT_TRUE(sameBytes(current.substr(to + a.currentStart, 50 * a.recordSize),
                                  previous.substr(from + a.previousStart, 50 * a.recordSize)));
            EXPECT_TRUE(sameBytes(
                current.substr(to + a.currentStart + 50 * a.recordSize, 30 * a.recordSize),
                std::string(30 * a.recordSize, '\0')));
        }
    }
    EXPECT_THROW(convertPreviousLayout(previous.substr(1)), std::invalid_argument);
}

TEST(PreviousLayout, OnlyExactSizesAreData) {
    struct Case {
        const char* name;
        std::uintmax_t size;
        DataFileKind kind;
    } cases[] = {
        {kYear, 1426928, DataFileKind::Current},     {kYear, 894128, DataFileKind::Previous},
        {kYear, 921600, DataFileKind::Unknown},      {kYear, 1426929, DataFileKind::Unknown},
        {kYear, 894127, DataFileKind::Unknown},      {kYear, 0, DataFileKind::Unknown},
        {kTemplate, 700, DataFileKind::Template},    {"社員情報.DAT", 700, DataFileKind::Template},
        {kTemplate, 1426928, DataFileKind::Unknown}, {kTemplate, 699, DataFileKind::Unknown},
        {"foreign.dat", 700, DataFileKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataFileKind(c.name, c.size), c.kind) << c.name << " " << c.size;
    EXPECT_TRUE(isDataFileName("a.DAT"));
    EXPECT_FALSE(isDataFileName("a.dat.tmp"));
    EXPECT_FALSE(isDataFileName(".dat"));
}

TEST_F(BackupTest, BackupOverwritesOlderBackupsAndRemembersTheFolder) {
    writeBytes(backup / kYear, patterned(kYearlyFileSize, 9));
    writeBytes(backup / "Paydesk.ini", "[Option]\nCorpName=old\n");
    ASSERT_TRUE(backupTo(store, backup, messages));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kBackupDone)});
    const auto data = snapshot(store.dataFolder());
    const auto copied = snapshot(backup);
    for (const auto& [name, bytes] : data)
        EXPECT_TRUE(sameBytes(copied.at(name), bytes)) << name;
    EXPECT_EQ(copied.at("Paydesk.ini"), "[Option]\nCorpName=current\n");
    EXPECT_EQ(fromCp932(store.backupPath()), backup.string());
}

TEST_F(BackupTest, BackupToAFolderThatCannotBeWrittenIsReported) {
    writeBytes(backup, "a file, not a folder");
    EXPECT_FALSE(backupTo(store, backup, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(firstLine(messages.shown[0].text), kBackupFailed);
    EXPECT_NE(fromCp932(store.backupPath()), backup.string());
}

TEST_F(BackupTest, AnInterruptedBackupLeavesTheEarlierBackupIntact) {
    ASSERT_TRUE(backupTo(store, backup, messages));
    const auto earlier = snapshot(backup);
    writeBytes(store.dataFolder() / kYear, patterned(kYearlyFileSize, 3));
    {
        FileSizeLimit full(100000);
        EXPECT_FALSE(backupTo(store, backup, messages));
    }
    EXPECT_EQ(firstLine(messages.texts().back()), kBackupFailed);
    EXPECT_TRUE(sameFiles(snapshot(backup), earlier))
        << "no file of the earlier backup is damaged, no half file is left";
}

TEST_F(BackupTest, RestoreConvertsPreviousFilesAndCopiesTheTemplate) {
    const std::string previous = patterned(kPreviousYearlyFileSize, 4);
    writeBytes(backup / kOldYear, previous);
    writeBytes(backup / kYear, patterned(kYearlyFileSize, 6));
    writeBytes(backup / kTemplate, patterned(kTemplateFileSize, 7));
    writeBytes(backup / "Paydesk.ini", "[Option]\nCorpName=restored\n");
    ASSERT_TRUE(restoreFrom(store, backup, messages));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kRestoreDone)});
    EXPECT_EQ(fs::file_size(store.dataFolder() / kOldYear), 1426928u);
    EXPECT_TRUE(sameBytes(bytesOf(store.dataFolder() / kOldYear), convertPreviousLayout(previous)));
    EXPECT_TRUE(sameBytes(bytesOf(store.dataFolder() / kYear), patterned(kYearlyFileSize, 6)));
    EXPECT_TRUE(
        sameBytes(bytesOf(store.dataFolder() / kTemplate), patterned(kTemplateFileSize, 7)));
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=restored\n");
}

TEST_F(BackupTest, ARestoreThatFailsAnyCheckChangesNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
    };
    const std::string ini = "[Option]\nCorpName=restored\n";
    const Case cases[] = {
        {"no settings file", {{kYear, patterned(kYearlyFileSize, 6)}}},
        {"a file of the old lower bound",
         {{kYear, patterned(kYearlyFileSize, 6)},
          {kOldYear, patterned(921600, 6)},
          {"Paydesk.ini", ini}}},
        {"a yearly file one byte short",
         {{kYear, patterned(kYearlyFileSize - 1, 6)}, {"Paydesk.ini", ini}}},
        {"a previous-version file one byte long",
         {{kOldYear, patterned(kPreviousYearlyFileSize + 1, 6)}, {"Paydesk.ini", ini}}},
        {"a template of the wrong size", {{kTemplate, patterned(701, 6)}, {"Paydesk.ini", ini}}},
        {"a damaged side file",
         {{kYear, patterned(kYearlyFileSize, 6)},
          {kSide, "#PD3NENCHO 1\nnen = 2026\n[kaisha]\nmeishou\n"},
          {"Paydesk.ini", ini}}},
        {"a foreign file under a side file's name", {{kSide, ini}, {"Paydesk.ini", ini}}},
        {"a side file of another year under this year's name",
         {{kSide, sideFile(2027, "翌年")}, {"Paydesk.ini", ini}}},
        {"a side file of a newer version", {{"令和9年年末調整.TXT", "#PD3NENCHO 2\nnen = 2027\n"}, {"Paydesk.ini", ini}}},
    };
    const auto dataBefore = snapshot(store.dataFolder());
    const std::string settingsBefore = bytesOf(store.file());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backup);
        fs::create_directories(backup);
        for (const auto& [name, bytes] : c.files)
            writeBytes(backup / name, bytes);
        ScriptedMessages shown;
        EXPECT_FALSE(restoreFrom(store, backup, shown));
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MessageKind::Error);
        EXPECT_EQ(firstLine(shown.shown[0].text), kRestoreFailed);
        EXPECT_TRUE(sameFiles(snapshot(store.dataFolder()), dataBefore));
        EXPECT_EQ(bytesOf(store.file()), settingsBefore);
    }
}

TEST_F(BackupTest, TheYearEndSideFilesGoIntoTheBackupAndComeBackWithTheRestore) {
    const std::string before = bytesOf(store.dataFolder() / kSide);
    writeBytes(store.dataFolder() / "令和7年年末調整.txt", sideFile(2025, "前年"));
    writeBytes(store.dataFolder() / "年末調整メモ.txt", "not a side file");
    ASSERT_TRUE(backupTo(store, backup, messages));
    EXPECT_EQ(bytesOf(backup / kSide), before);
    EXPECT_EQ(bytesOf(backup / "令和7年年末調整.txt"), sideFile(2025, "前年"));
    EXPECT_FALSE(fs::exists(backup / "年末調整メモ.txt")) << "only the program's own files";

    writeYearEndFile(store.dataFolder() / kSide, parseYearEndData(sideFile(2026, "変更後"), kSide));
    fs::remove(store.dataFolder() / "令和7年年末調整.txt");
    // A side file copied by hand with another letter case, and a file of
    // another kind that the restore leaves where it is.
    writeBytes(backup / "令和9年年末調整.TXT", sideFile(2027, "翌年"));
    writeBytes(backup / "年末調整.txt", "notes");
    ASSERT_TRUE(restoreFrom(store, backup, messages));
    EXPECT_EQ(bytesOf(store.dataFolder() / kSide), before);
    EXPECT_EQ(bytesOf(store.dataFolder() / "令和7年年末調整.txt"), sideFile(2025, "前年"));
    EXPECT_EQ(bytesOf(store.dataFolder() / "令和9年年末調整.txt"), sideFile(2027, "翌年"));
    EXPECT_FALSE(fs::exists(store.dataFolder() / "年末調整.txt"));
    struct stat st {};
    ASSERT_EQ(::stat((store.dataFolder() / kSide).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BackupTest, AnInterruptedRestoreLeavesNoHalfFile) {
    writeBytes(backup / kYear, patterned(kYearlyFileSize, 6));
    writeBytes(backup / "Paydesk.ini", "[Option]\n");
    const auto before = snapshot(store.dataFolder());
    {
        FileSizeLimit full(100000);
        EXPECT_FALSE(restoreFrom(store, backup, messages));
    }
    EXPECT_EQ(firstLine(messages.texts().back()), kRestoreFailed);
    EXPECT_TRUE(sameFiles(snapshot(store.dataFolder()), before));
}

TEST_F(BackupTest, RoundTripRestoresEveryFileByteForByte) {
    // Sample data: a yearly file with a saved month and the template.
    const fs::path year = store.dataFolder() / kYear;
    fs::remove(year);
    createYearlyFile(year);
    FileHeader header = readHeader(year);
    PeriodBlock block;
    block.basicInfo().setCompanyName(toCp932("見本商事"));
    block.employee(1).set(EmployeeRecord::Text::Name, toCp932("山田"));
    savePeriod(year, header, 4, block);
    ASSERT_TRUE(backupTo(store, backup, messages));
    const auto backedUp = snapshot(backup);

    block.basicInfo().setCompanyName(toCp932("変更後"));
    savePeriod(year, header, 5, block);
    ASSERT_NE(bytesOf(year), backedUp.at(kYear));
    ASSERT_TRUE(restoreFrom(store, backup, messages));
    auto restored = snapshot(store.dataFolder());
    restored["Paydesk.ini"] = bytesOf(store.file());
    EXPECT_TRUE(sameFiles(restored, backedUp));
}

TEST_F(BackupTest, FirstStartWithoutAPreviousVersionSaysNothing) {
    migratePreviousVersion(store, previousSettingsFolder(store.folder()), messages);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=current\n");
}

TEST_F(BackupTest, FirstStartTakesOverThePreviousVersion) {
    const fs::path previous = previousSettingsFolder(store.folder());
    EXPECT_EQ(previous, dir.path() / "Tesmar/Paydesk2/");
    EXPECT_EQ(previousSettingsFolder(settingsFolder()), previous)
        << "beside the settings folder in use";
    const std::string old = patterned(kPreviousYearlyFileSize, 8);
    writeBytes(previous / "Data" / kOldYear, old);
    writeBytes(previous / "Data" / kTemplate, patterned(kTemplateFileSize, 2));
    writeBytes(previous / "Paydesk.ini", "[Option]\nCorpName=previous\n");
    migratePreviousVersion(store, previous, messages);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kMigrated)});
    EXPECT_TRUE(sameBytes(bytesOf(store.dataFolder() / kOldYear), convertPreviousLayout(old)));
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=previous\n");
}

TEST_F(BackupTest, APreviousVersionWithAForeignFileIsNotTakenOver) {
    const fs::path previous = previousSettingsFolder(store.folder());
    writeBytes(previous / "Data" / kOldYear, patterned(kPreviousYearlyFileSize, 8));
    writeBytes(previous / "Data" / "broken.dat", "short");
    writeBytes(previous / "Paydesk.ini", "[Option]\nCorpName=previous\n");
    migratePreviousVersion(store, previous, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(firstLine(messages.shown[0].text), kMigrationFailed);
    EXPECT_FALSE(fs::exists(store.dataFolder() / kOldYear));
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=current\n");
}

TEST(BackupFolder, DataExistsForThisProgramsFilesOnly) {
    struct Case {
        const char* file;
        bool holds;
    } cases[] = {
        {nullptr, false},           {"Paydesk.ini", true}, {"Halvern3.ini", false},
        {"Halvern4.ini", false},    {kYear, true},         {"other.dat", false},
        {"paydesk.ini.bak", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.file)
            writeBytes(dir / c.file, "x");
        EXPECT_EQ(folderHoldsData(dir.path()), c.holds) << (c.file ? c.file : "empty");
    }
    EXPECT_FALSE(folderHoldsData("/nonexistent/folder"));
}
