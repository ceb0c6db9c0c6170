// Payroll files hold personal data: how they are written, who may read
// them, and what a second writer or a planted link can do.
#include "FileIo.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace paydesk;
using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;

namespace {

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

// A period block whose every part carries the stamp, so that a block made of
// two saves shows.
PeriodBlock stamped(int stamp) {
    PeriodBlock b;
    b.basicInfo().setCompanyName("C" + std::to_string(stamp));
    b.employee(80).set(EmployeeRecord::Text::RecordId, "260101_000000");
    b.employee(80).set(EmployeeRecord::Int::BasicPay, stamp);
    b.deduction(80).set(Deduction::ResidentTax, stamp);
    return b;
}

// The stamp of a stored period, or -1 when its parts disagree.
int stampOf(const std::filesystem::path& file, int period) {
    PeriodBlock b;
    loadPeriod(file, period, b);
    const int stamp = b.employee(80).get(EmployeeRecord::Int::BasicPay);
    if (b.basicInfo().companyName() != "C" + std::to_string(stamp) ||
        b.deduction(80).get(Deduction::ResidentTax) != stamp)
        return -1;
    return stamp;
}

class FileSafety : public ::testing::Test {
protected:
    FileSafety() { createYearlyFile(yearFile); }
    TempDir dir;
    std::filesystem::path yearFile = dir / "令和8年給与･賞与.dat";
};

} // namespace

TEST_F(FileSafety, ALinkPlantedAtATemporaryNameIsNeverFollowed) {
    const std::filesystem::path victim = dir / "victim.txt";
    writeFileAtomically(victim, "untouched");
    // Links at the names the next writes will try, and at the fixed name
    // earlier versions used.
    std::vector<std::uint64_t> tokens{11, 12, 13};
    std::filesystem::path fixedName = yearFile;
    fixedName += ".tmp";
    std::filesystem::create_symlink(victim, fixedName);
    for (std::uint64_t t : tokens)
        std::filesystem::create_symlink(victim, temporaryFileName(yearFile, t));
    queueTemporaryTokensForTesting({11, 12, 13, 14});

    FileHeader header;
    savePeriod(yearFile, header, 3, stamped(3));

    EXPECT_EQ(*readWholeFile(victim), "untouched");
    EXPECT_EQ(stampOf(yearFile, 3), 3);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(yearFile)));
    for (std::uint64_t t : tokens)
        EXPECT_TRUE(std::filesystem::is_symlink(temporaryFileName(yearFile, t)))
            << "left as it was";
    EXPECT_FALSE(std::filesystem::exists(temporaryFileName(yearFile, 14))) << "renamed into place";
}

TEST_F(FileSafety, NewFilesAndFoldersAreTheOwnersAlone) {
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        ScopedUmask umask(mask);
        TempDir home;
        const SettingsStore store(home / "Tesmar" / "Paydesk3");
        ScriptedMessages messages;
        ASSERT_TRUE(store.startupCheck(messages));
        store.setFormType(2);
        createPrivateFolder(store.dataFolder());
        const std::filesystem::path year = store.dataFolder() / "令和8年給与･賞与.dat";
        createYearlyFile(year);
        FileHeader header;
        savePeriod(year, header, 1, stamped(1));
        for (const auto& folder : {home / "Tesmar", store.folder(), store.dataFolder()})
            EXPECT_EQ(modeOf(folder), 0700u) << folder << " umask " << mask;
        for (const auto& file : {store.file(), year})
            EXPECT_EQ(modeOf(file), 0600u) << file << " umask " << mask;
    }
}

TEST_F(FileSafety, AnExistingFileKeepsNarrowerPermissionsOnly) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    ScopedUmask umask(022);
    for (Case c : {Case{0644, 0600}, Case{0666, 0600}, Case{0640, 0600}, Case{0600, 0600},
                   Case{0200, 0200}}) {
        const std::filesystem::path file = dir / "existing.ini";
        writeFileAtomically(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        writeFileAtomically(file, "new");
        EXPECT_EQ(modeOf(file), c.after) << std::oct << c.before;
    }
    // A wider existing folder is narrowed.
    std::filesystem::create_directory(dir / "open");
    ::chmod((dir / "open").c_str(), 0755);
    createPrivateFolder(dir / "open");
    EXPECT_EQ(modeOf(dir / "open"), 0700u);
}

TEST_F(FileSafety, AReadOnlyYearlyFileIsNotReplaced) {
    FileHeader header;
    savePeriod(yearFile, header, 1, stamped(1));
    ASSERT_EQ(::chmod(yearFile.c_str(), 0400), 0);
    const std::string before = *readWholeFile(yearFile);
    const std::vector<std::string> names = namesIn(dir.path());

    FileHeader h = header;
    try {
        savePeriod(yearFile, h, 2, stamped(2));
        ADD_FAILURE() << "a read-only file was written";
    } catch (const IoError& e) {
        EXPECT_EQ(e.errorCode(), EACCES);
        EXPECT_EQ(e.path(), yearFile);
        EXPECT_EQ(fileErrorText("保存できませんでした。", e),
                  "保存できませんでした。\r" + yearFile.string() +
                      "\rアクセスが拒否されました。(エラー番号 13)");
    }
    EXPECT_FALSE(h.saved(2));
    EXPECT_EQ(*readWholeFile(yearFile), before);
    EXPECT_EQ(modeOf(yearFile), 0400u);
    EXPECT_EQ(namesIn(dir.path()), names);
}

TEST_F(FileSafety, AFailedWriteLeavesNoTemporaryFile) {
    const std::vector<std::string> names = namesIn(dir.path());
    pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kYearlyFileSize / 4, kYearlyFileSize / 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileHeader h;
        try {
            savePeriod(yearFile, h, 12, stamped(12));
        } catch (const IoError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(namesIn(dir.path()), names);
}

TEST_F(FileSafety, AKilledWritersTemporaryFileGoesAtTheNextSave) {
    // A writer killed between making its temporary file and renaming it.
    pid_t pid = ::fork();
    if (pid == 0) {
        const std::filesystem::path temp = temporaryFileName(yearFile, 99);
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        std::fputs("half a file", f);
        std::fclose(f);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(namesIn(dir.path()).size(), 2u);
    // A temporary file of a writer that still runs (this process) is kept.
    const std::filesystem::path live = temporaryFileName(yearFile, 7);
    writeFileAtomically(dir / "other", "x");
    std::filesystem::rename(dir / "other", live);

    FileHeader header;
    savePeriod(yearFile, header, 1, stamped(1));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{live.filename().string(), yearFile.filename().string()}));
}

TEST_F(FileSafety, ASecondWriterWaitsThenFailsNamingTheFile) {
    const FolderLock held(yearFile);
    try {
        FolderLock second(yearFile, 50);
        ADD_FAILURE() << "two writers at once";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), yearFile);
        EXPECT_EQ(e.reason(),
                  "他の処理がデータファイルを使用中です。しばらくしてから再度実行して下さい。");
    }
}

TEST_F(FileSafety, TwoWritersAtOnceNeverTearOrLoseASave) {
    constexpr int kRounds = 60;
    // Two processes save their own period, and both the same shared period,
    // over and over.
    auto writer = [&](int period, int base) {
        for (int i = 1; i <= kRounds; ++i) {
            FileHeader header = readHeader(yearFile);
            savePeriod(yearFile, header, period, stamped(base + i));
            FileHeader again = readHeader(yearFile);
            savePeriod(yearFile, again, 5, stamped(base + i));
        }
    };
    pid_t pid = ::fork();
    if (pid == 0) {
        try {
            writer(1, 1000);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    writer(2, 2000);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const FileHeader header = readHeader(yearFile);
    EXPECT_TRUE(header.saved(1));
    EXPECT_TRUE(header.saved(2));
    EXPECT_TRUE(header.saved(5));
    EXPECT_EQ(stampOf(yearFile, 1), 1000 + kRounds) << "no save was lost";
    EXPECT_EQ(stampOf(yearFile, 2), 2000 + kRounds);
    const int shared = stampOf(yearFile, 5);
    EXPECT_TRUE(shared == 1000 + kRounds || shared == 2000 + kRounds) << shared;
    EXPECT_EQ(namesIn(dir.path()).size(), 1u) << "no temporary file is left";
}
