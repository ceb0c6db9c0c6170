#include "Codec.h"
#include "FileIo.h"
#include "SettingsStore.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace paydesk;
using paydesk::test::ScriptedMessages;
using paydesk::test::TempDir;

namespace {

void writeText(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(SettingsStore, FolderFollowsTheDataHome) {
    TempDir dir;
    paydesk::test::ScopedDataHome home(dir.path());
    SettingsStore store = SettingsStore::forCurrentUser();
    EXPECT_EQ(store.file(), dir.path() / "Tesmar/Paydesk3/Paydesk.ini");
    EXPECT_EQ(store.dataFolder(), dir.path() / "Tesmar/Paydesk3/Data/");
}

TEST(SettingsStore, AMissingFileMeansEveryDefault) {
    TempDir dir;
    SettingsStore store(dir.path());
    SettingsRecord r = store.readRecord();
    EXPECT_EQ(fromCp932(r.tokuSyoyo), "特別賞与");
    EXPECT_EQ(fromCp932(r.attendanceNames[0]), "所定労働日数");
    EXPECT_EQ(fromCp932(r.attendanceNames[14]), "有休残日数");
    EXPECT_EQ(fromCp932(r.paymentNames[10]), "遅刻早退控除");
    EXPECT_EQ(fromCp932(r.freeNames[0]), "固定手当１");
    EXPECT_EQ(fromCp932(r.freeNames[14]), "その他３");
    EXPECT_EQ(flagsToText(r.kazei), "111111000000");
    EXPECT_EQ(flagsToText(r.syaho), "111111000000");
    EXPECT_EQ(r.hasuuSik, 1);
    EXPECT_EQ(r.hasuuGen, 0);
    EXPECT_EQ(r.hasuuKou, 0);
    EXPECT_EQ(r.timeStyle, 1);
    EXPECT_TRUE(r.autoSelect && r.inputOverN && r.prnRuikei && r.use2kSatu);
    EXPECT_EQ(r.corpName, "Nil");
    EXPECT_EQ(store.defJikanD(), 0.0);
    EXPECT_EQ(store.formType(), 3);
    EXPECT_EQ(store.listFile(), "");

    WindowPlacement w = store.readWindow();
    EXPECT_TRUE(w.maximized());
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.height, 440);
    EXPECT_EQ(store.readPrintInfo().paperSize, 0);
    EXPECT_FALSE(std::filesystem::exists(store.file())) << "reading must not create the file";
}

TEST(SettingsStore, KazeiAndSyahoFlagsComeFromTheirCharacters) {
    struct Case {
        const char* text;
        const char* flags;
    };
    for (Case c : {Case{"1", "100000000000"}, {"", "000000000000"}, {"0101", "010100000000"},
                   {"1111111111111111", "111111111111"}, {"1x1", "101000000000"}}) {
        EXPECT_EQ(flagsToText(flagsFromText(c.text)), c.flags) << c.text;
    }
    TempDir dir;
    SettingsStore store(dir.path());
    writeText(store.file(), "[Option]\r\nKazei=1\r\n");
    SettingsRecord r = store.readRecord();
    EXPECT_TRUE(r.kazei[0]);
    for (int i = 1; i < 12; ++i)
        EXPECT_FALSE(r.kazei[i]) << i;
}

TEST(SettingsStore, WrongTypedValuesReadAsTheirDefaults) {
    TempDir dir;
    SettingsStore store(dir.path());
    writeText(store.file(), "[Option]\r\nHasuuSik=abc\r\nTimeStyle=0\r\nAutoSelect=yes\r\n"
                            "DefJikanD=eight\r\n[Window]\r\nWidth=wide\r\nHeight=500\r\n");
    SettingsRecord r = store.readRecord();
    EXPECT_EQ(r.hasuuSik, 1);
    EXPECT_EQ(r.timeStyle, 0);
    EXPECT_TRUE(r.autoSelect);
    EXPECT_EQ(store.defJikanD(), 0.0);
    EXPECT_EQ(store.readWindow().width, 640);
    EXPECT_EQ(store.readWindow().height, 500);
}

TEST(SettingsStore, RecordRoundTripsInCodePage932) {
    TempDir dir;
    SettingsStore store(dir.path());
    SettingsRecord r = SettingsRecord::defaults();
    r.freeNames[0] = toCp932(" 住宅手当");
    r.attendanceNames[8] = toCp932("残業時間 ");
    r.tokuSyoyo = toCp932("決算賞与");
    r.kazei = flagsFromText("101010101010");
    r.syaho = flagsFromText("010101010101");
    r.hasuuSik = 2;
    r.hasuuKou = 2;
    r.timeStyle = 0;
    r.inputOverN = false;
    r.use2kSatu = false;
    r.corpName = toCp932("有限会社テスト商事");
    store.writeRecord(r);

    std::string bytes = *readWholeFile(store.file());
    EXPECT_NE(bytes.find("FixTeate1=\"" + toCp932(" 住宅手当") + "\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Kazei=101010101010\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("InputOverN=0\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("AutoSelect=1\r\n"), std::string::npos);

    SettingsRecord back = store.readRecord();
    EXPECT_EQ(fromCp932(back.freeNames[0]), " 住宅手当");
    EXPECT_EQ(fromCp932(back.attendanceNames[8]), "残業時間 ");
    EXPECT_EQ(fromCp932(back.tokuSyoyo), "決算賞与");
    EXPECT_EQ(back.kazei, r.kazei);
    EXPECT_EQ(back.syaho, r.syaho);
    EXPECT_EQ(back.hasuuSik, 2);
    EXPECT_EQ(back.hasuuKou, 2);
    EXPECT_EQ(back.timeStyle, 0);
    EXPECT_FALSE(back.inputOverN);
    EXPECT_FALSE(back.use2kSatu);
    EXPECT_TRUE(back.prnRuikei);
    EXPECT_EQ(back.corpName, r.corpName);
}

TEST(SettingsStore, SectionsKeepEachOthersKeys) {
    TempDir dir;
    SettingsStore store(dir.path());
    store.setDefJikanD(7.75);
    store.writeWindow({"wsNormal", 10, 20, 800, 600, 700, 900});
    store.writePrintInfo({toCp932("PDF プリンタ"), 9, 2100, 2970, 1, 7, 600});
    store.setPrAdjust(-5, 12);
    store.setFormType(6);
    store.setListFile("1");

    EXPECT_DOUBLE_EQ(store.defJikanD(), 7.75);
    WindowPlacement w = store.readWindow();
    EXPECT_FALSE(w.maximized());
    EXPECT_EQ(w.posX, 10);
    EXPECT_EQ(w.posY, 20);
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 600);
    EXPECT_EQ(w.membListWidth, 700);
    EXPECT_EQ(w.membListHeight, 900);
    PrintInfo pi = store.readPrintInfo();
    EXPECT_EQ(fromCp932(pi.deviceName), "PDF プリンタ");
    EXPECT_EQ(pi.paperSize, 9);
    EXPECT_EQ(pi.printQuality, 600);
    EXPECT_EQ(store.prAdjustH(), -5);
    EXPECT_EQ(store.prAdjustV(), 12);
    EXPECT_EQ(store.formType(), 6);
    EXPECT_EQ(store.listFile(), "1");
    EXPECT_NE(readWholeFile(store.file())->find("ListFile=\"1\"\r\n"), std::string::npos);
}

class StartupCheck : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedMessages messages;
};

TEST_F(StartupCheck, CreatesTheFolderAndLeavesNoWriteTestFile) {
    SettingsStore store(dir.path() / "Tesmar" / "Paydesk3");
    EXPECT_TRUE(store.startupCheck(messages));
    EXPECT_TRUE(std::filesystem::is_directory(store.folder()));
    EXPECT_FALSE(std::filesystem::exists(store.writeTestFile()));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupCheck, AReadOnlySettingsFileFailsWithCodeZero) {
    SettingsStore store(dir.path());
    writeText(store.file(), "[Option]\r\n");
    ::chmod(store.file().c_str(), 0444);
    EXPECT_FALSE(store.startupCheck(messages));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].text, "設定ファイルに書き込み出来ません。");
    EXPECT_EQ(messages.shown[1].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[1].text, "プログラム起動不可[0]");
}

TEST_F(StartupCheck, AFolderThatCannotBeMadeShowsTheErrnoCode) {
    // The folder's parent is a plain file: mkdir and open both fail with
    // ENOTDIR (20), which is not a "cannot write here" code.
    writeText(dir / "file", "x");
    SettingsStore store(dir / "file" / "Paydesk3");
    EXPECT_FALSE(store.startupCheck(messages));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"プログラム起動不可[20]"});
}

// Runs the check in a child process without root's override of permission
// bits, and returns the messages it showed joined by "|".
static std::string startupMessagesAsUnprivileged(const std::filesystem::path& folder) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        ScriptedMessages m;
        bool ok = SettingsStore(folder).startupCheck(m);
        std::string out;
        for (const auto& t : m.texts())
            out += t + "|";
        if (::write(pipeFds[1], out.data(), out.size()) < 0)
            ::_exit(4);
        ::_exit(ok ? 1 : 0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child status " + std::to_string(status) + ": " + out;
    return out;
}

TEST_F(StartupCheck, AWriteProtectedFolderShowsBothMessages) {
    std::filesystem::path folder = dir / "Paydesk3";
    std::filesystem::create_directory(folder);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    EXPECT_EQ(startupMessagesAsUnprivileged(folder),
              "設定ファイルに書き込み出来ません。|プログラム起動不可[13]|");
}

TEST_F(StartupCheck, AFolderThatCannotBeCreatedShowsCodeTwo) {
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(startupMessagesAsUnprivileged(dir / "Tesmar" / "Paydesk3"),
              "設定ファイルに書き込み出来ません。|プログラム起動不可[2]|");
}
