// The folder dialog's state without widgets, the instance lock as a tool
// sees it, and the command-line backup and restore.
#include "Backup.h"
#include "BackupCommand.h"
#include "FileIo.h"
#include "FolderChoice.h"
#include "InstanceLock.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace paydesk;
using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bytesOf(const fs::path& path) {
    return readWholeFile(path).value_or("<missing>");
}

} // namespace

TEST(FolderChoice, DrivesAreHomeRootAndRemovableOrNetworkVolumes) {
    const std::vector<Volume> volumes = {
        {"/", "ext4", "", true},
        {"/boot", "ext4", "", true},
        {"/mnt/data", "ext4", "data", true},
        {"/media/user/STICK", "vfat", "STICK", true},
        {"/run/media/user/CARD", "exfat", "", false},
        {"/srv/share", "cifs", "share", true},
        {"/dev/shm", "tmpfs", "", true},
    };
    const std::vector<Drive> drives = chooseDrives("/home/user/", volumes);
    ASSERT_EQ(drives.size(), 5u);
    const std::pair<std::string, DriveKind> expected[] = {
        {"/home/user [ホーム]", DriveKind::Home},
        {"/ [システム]", DriveKind::Root},
        {"/media/user/STICK [STICK]", DriveKind::Removable},
        {"/run/media/user/CARD [?????]", DriveKind::Removable},
        {"/srv/share [share]", DriveKind::Network},
    };
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].label, expected[i].first);
        EXPECT_EQ(drives[i].kind, expected[i].second);
    }
    EXPECT_EQ(drives[0].path, "/home/user");
}

TEST(FolderChoice, SubfoldersAreSortedAndIncludeHiddenOnes) {
    TempDir dir;
    for (const char* name : {"b", "A", ".hidden", "c"})
        fs::create_directories(dir / name);
    writeBytes(dir / "file", "x");
    EXPECT_EQ(subfolderNames(dir.path()), (std::vector<std::string>{".hidden", "A", "b", "c"}));
    EXPECT_TRUE(hasSubfolders(dir.path()));
    EXPECT_FALSE(hasSubfolders(dir / "A"));
    const auto atRoot = subfolderNames("/");
    EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), "proc"), 0);
    EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), "tmp"), 1);
}

TEST(FolderChoice, TheWalkFindsEachFolderIgnoringCaseAndStopsAtAMissingOne) {
    TempDir dir;
    fs::create_directories(dir / "Backups/Nightly");
    const std::vector<Drive> drives = chooseDrives(dir.path(), {});
    struct Case {
        std::string start;
        std::size_t chainLength;
        bool complete;
        fs::path last;
    } cases[] = {
        {(dir / "Backups/Nightly").string(), 3, true, dir / "Backups/Nightly"},
        {(dir / "backups/NIGHTLY").string(), 3, true, dir / "Backups/Nightly"},
        {(dir / "Backups/Weekly/x").string(), 2, false, dir / "Backups"},
        {dir.path().string() + "/", 1, true, dir.path()},
        {"/no-such-top-folder/x", 1, false, "/"},
    };
    for (const Case& c : cases) {
        const FolderWalk walk = walkToFolder(drives, c.start);
        SCOPED_TRACE(c.start);
        EXPECT_EQ(walk.chain.size(), c.chainLength);
        EXPECT_EQ(walk.complete, c.complete);
        ASSERT_FALSE(walk.chain.empty());
        EXPECT_EQ(walk.chain.back(), c.last);
        EXPECT_EQ(walk.drive, c.last == "/" ? 1u : 0u);
    }
}

TEST(FolderChoice, SelectingMakingAndChoosingAFolder) {
    TempDir dir;
    ScriptedMessages messages;
    FolderChoice choice("", dir.path());
    EXPECT_EQ(choice.startFolder(), dir.path()) << "no BackupPath starts at home";
    EXPECT_EQ(FolderChoice("C:\\Backup", dir.path()).startFolder(), dir.path());
    FolderChoice stored("/somewhere/else", dir.path());
    EXPECT_EQ(stored.missingStartText(), "指定フォルダ[/somewhere/else]がありません。");

    choice.select(dir.path());
    EXPECT_EQ(choice.currentText(), dir.path().string() + "/");
    EXPECT_EQ(choice.statusText(), "ﾌｫﾙﾀﾞ：" + dir.path().string());
    EXPECT_FALSE(choice.dataExists());
    writeBytes(dir / "Paydesk.ini", "");
    choice.select(dir.path());
    EXPECT_TRUE(choice.dataExists());

    ASSERT_TRUE(choice.makeFolder("新しい", messages));
    EXPECT_TRUE(fs::is_directory(dir / "新しい"));
    EXPECT_EQ(choice.startFolder(), dir / "新しい");
    EXPECT_EQ(fs::status(dir / "新しい").permissions() & fs::perms::all, fs::perms::owner_all);
    for (const char* bad : {"新しい", "", "a/b", ".."})
        EXPECT_FALSE(choice.makeFolder(bad, messages)) << bad;
    EXPECT_EQ(messages.texts(), std::vector<std::string>(4, "フォルダー作成に失敗しました"));

    ASSERT_TRUE(choice.accept(messages));
    EXPECT_EQ(choice.chosen(), dir.path());
    choice.select(dir / "gone");
    EXPECT_FALSE(choice.accept(messages));
    EXPECT_EQ(messages.texts().back(), "指定フォルダはありません。");
    EXPECT_EQ(choice.chosen(), dir.path()) << "a refused OK keeps the earlier choice";
}

TEST(InstanceLock, NameAndHash) {
    EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex(std::string(1000, 'a')), "291e9a6c66994949b57ba5e650361e98fc36b1ba");
    EXPECT_EQ(instanceName("/x/"),
              "Paydesk3-" + std::to_string(::getuid()) + "-" + sha1Hex("/x/").substr(0, 12));
}

TEST(InstanceLock, OnlyAHeldLockMeansRunning) {
    TempDir dir;
    const fs::path lock = dir / "Paydesk3.lock";
    EXPECT_FALSE(instanceRunning(lock)) << "no file";
    writeBytes(lock, "12345\npaydesk3\nhost\n");
    EXPECT_FALSE(instanceRunning(lock)) << "left by a crash";
    const int holder = ::open(lock.c_str(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(instanceRunning(lock));
    EXPECT_FALSE(HeldInstanceLock::take(lock).has_value());
    ::close(holder);

    {
        std::optional<HeldInstanceLock> held = HeldInstanceLock::take(lock);
        ASSERT_TRUE(held.has_value()) << "a stale lock is taken over";
        EXPECT_TRUE(instanceRunning(lock));
        std::istringstream contents(bytesOf(lock));
        std::string pid;
        std::getline(contents, pid);
        EXPECT_EQ(pid, std::to_string(::getpid()));
    }
    EXPECT_FALSE(fs::exists(lock)) << "released with its owner";
}

namespace {

class BackupCommandTest : public ::testing::Test {
protected:
    BackupCommandTest() {
        writeBytes(store.file(), "[Option]\nCorpName=current\n");
        writeBytes(store.dataFolder() / "令和8年給与･賞与.dat", std::string(kYearlyFileSize, '\1'));
    }

    int run(std::vector<std::string> args, const std::string& input = "") {
        std::istringstream in(input);
        out.str("");
        err.str("");
        return runBackupCommand(args, store, lock, {in, out, err});
    }

    TempDir dir;
    SettingsStore store{dir / "settings"};
    fs::path lock = dir / "Paydesk3.lock";
    fs::path backup = dir / "nightly";
    std::ostringstream out, err;
};

} // namespace

TEST_F(BackupCommandTest, BadArgumentsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"copy"},
        {"backup"},
        {"backup", "--to"},
        {"backup", "--from", "x"},
        {"backup", "--to", "x", "--yes"},
        {"restore", "--to", "x"},
        {"restore", "--from", "x", "--force"},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(run(args), 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(err.str().find("usage:"), std::string::npos);
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line";
    }
}

TEST_F(BackupCommandTest, BackupThenRestoreOnTheProgramsFolders) {
    const std::string side = "#PD3NENCHO 1\nnen = 2026\n[kaisha]\nmeishou = 見本商事\n";
    writeBytes(store.dataFolder() / "令和8年年末調整.txt", side);
    ASSERT_EQ(run({"backup", "--to", backup.string()}), 0) << err.str();
    EXPECT_EQ(bytesOf(backup / "令和8年年末調整.txt"), side);
    EXPECT_EQ(bytesOf(backup / "Paydesk.ini"), "[Option]\nCorpName=current\n");
    EXPECT_EQ(fs::file_size(backup / "令和8年給与･賞与.dat"), kYearlyFileSize);
    EXPECT_FALSE(store.backupPath() == backup.string())
        << "the dialog's folder is the operator's choice";

    writeBytes(store.file(), "[Option]\nCorpName=changed\n");
    EXPECT_EQ(run({"restore", "--from", backup.string()}, "n\n"), 1);
    EXPECT_NE(out.str().find(kRestoreQuestion), std::string::npos);
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=changed\n") << "not confirmed";
    EXPECT_EQ(run({"restore", "--from", backup.string()}), 1) << "no answer is no";

    writeBytes(store.dataFolder() / "令和8年年末調整.txt", "#PD3NENCHO 1\nnen = 2026\n");
    EXPECT_EQ(run({"restore", "--from", backup.string()}, "y\n"), 0) << err.str();
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=current\n");
    EXPECT_EQ(bytesOf(store.dataFolder() / "令和8年年末調整.txt"), side);
    EXPECT_FALSE(fs::exists(lock)) << "the lock is given back";

    writeBytes(store.file(), "[Option]\nCorpName=changed\n");
    EXPECT_EQ(run({"restore", "--yes", "--from", backup.string()}), 0) << err.str();
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=current\n");
}

TEST_F(BackupCommandTest, RestoreRefusesWhileTheProgramRuns) {
    ASSERT_EQ(run({"backup", "--to", backup.string()}), 0);
    writeBytes(store.file(), "[Option]\nCorpName=changed\n");
    writeBytes(lock, "1\npaydesk3\nhost\n");
    const int program = ::open(lock.c_str(), O_RDWR);
    ASSERT_EQ(::flock(program, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(run({"restore", "--from", backup.string(), "--yes"}), 1);
    EXPECT_NE(err.str().find("起動中"), std::string::npos);
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=changed\n");
    ::close(program);
}

TEST_F(BackupCommandTest, ABadFolderIsReportedAndChangesNothing) {
    fs::create_directories(backup);
    writeBytes(backup / "令和8年給与･賞与.dat", std::string(921600, '\2'));
    writeBytes(backup / "Paydesk.ini", "[Option]\n");
    EXPECT_EQ(run({"restore", "--from", backup.string(), "--yes"}), 1);
    const std::string restoreFailed = std::string("paydesk-cli: ") + std::string(kRestoreFailed);
    EXPECT_EQ(err.str().substr(0, restoreFailed.size()), restoreFailed);
    EXPECT_EQ(err.str().find('\r'), std::string::npos);
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line";
    EXPECT_EQ(bytesOf(store.file()), "[Option]\nCorpName=current\n");
    EXPECT_TRUE(bytesOf(store.dataFolder() / "令和8年給与･賞与.dat") ==
                std::string(kYearlyFileSize, '\1'));
    EXPECT_FALSE(fs::exists(lock));

    // A damaged side file: the one line names the file and its line.
    writeBytes(backup / "令和8年給与･賞与.dat", std::string(kYearlyFileSize, '\2'));
    writeBytes(backup / "令和8年年末調整.txt", "#PD3NENCHO 1\nnen = 2026\n[kaisha]\nmeishou\n");
    EXPECT_EQ(run({"restore", "--from", backup.string(), "--yes"}), 1);
    EXPECT_NE(err.str().find("令和8年年末調整.txt 4 行目"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line";
    EXPECT_TRUE(bytesOf(store.dataFolder() / "令和8年給与･賞与.dat") ==
                std::string(kYearlyFileSize, '\1'));

    EXPECT_EQ(run({"backup", "--to", (backup / "令和8年給与･賞与.dat" / "x").string()}), 1);
    const std::string backupFailed = std::string("paydesk-cli: ") + std::string(kBackupFailed);
    EXPECT_EQ(err.str().substr(0, backupFailed.size()), backupFailed);
}
