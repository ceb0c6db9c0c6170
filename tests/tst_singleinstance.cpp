#include "ProgramEntry.h"
#include "SingleInstance.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QDir>
#include <QWidget>
#include <fstream>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace paydesk;
using namespace paydesk::test;

namespace {

QString uniqueName() {
    return QStringLiteral("paydesk-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

bool waitFor(QSignalSpy& spy) {
    QElapsedTimer t;
    t.start();
    while (spy.isEmpty() && t.elapsed() < 5000)
        spy.wait(100);
    return !spy.isEmpty();
}

} // namespace

TEST(SingleInstance, ASecondClaimFailsAndRaisesTheFirst) {
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.askRunningInstanceToRaise());
    EXPECT_TRUE(waitFor(raised));
}

TEST(SingleInstance, ReleasedWhenTheFirstEnds) {
    const QString name = uniqueName();
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, ALockLeftByACrashedProcessIsTakenOver) {
    const QString name = uniqueName();
    const QString lockPath = SingleInstance(name).lockFilePath();
    pid_t pid = ::fork();
    if (pid == 0) {
        QLockFile lock(lockPath);
        ::_exit(lock.tryLock(0) ? 0 : 1); // ends without unlocking
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(lockPath));

    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, TheLockIsInTheUsersOwnRuntimeFolder) {
    TempDir home, runtime;
    ScopedDataHome data(home.path());
    const QString name = uniqueName();
    // Someone else holding the name in the shared temporary folder no
    // longer keeps the program from starting.
    QLockFile squatter(QDir::temp().filePath(name + QStringLiteral(".lock")));
    ASSERT_TRUE(squatter.tryLock(0));
    {
        ScopedEnv session("XDG_RUNTIME_DIR", runtime.path().string());
        SingleInstance first(name);
        ASSERT_TRUE(first.claim());
        EXPECT_EQ(first.lockFilePath().toStdString(),
                  (runtime / (name.toStdString() + ".lock")).string());
        EXPECT_TRUE(QFile::exists(first.lockFilePath()));
        EXPECT_TRUE(first.askRunningInstanceToRaise());
    }
    {
        ScopedEnv noSession("XDG_RUNTIME_DIR", std::nullopt);
        SingleInstance first(name);
        ASSERT_TRUE(first.claim());
        const std::filesystem::path settings = home / "Tesmar" / "Paydesk3";
        EXPECT_EQ(std::filesystem::path(first.lockFilePath().toStdString()),
                  settings / (name.toStdString() + ".lock"));
        EXPECT_EQ(std::filesystem::status(settings).permissions(),
                  std::filesystem::perms::owner_all);
        SingleInstance second(name);
        EXPECT_FALSE(second.claim());
    }
}

TEST(SingleInstance, TheProgramRefusesToStartTwice) {
    TempDir dir;
    ScopedDataHome home(dir.path());
    TempDir runtime;
    ScopedEnv session("XDG_RUNTIME_DIR", runtime.path().string());
    SingleInstance running(SingleInstance::defaultName());
    ASSERT_TRUE(running.claim());
    QSignalSpy raised(&running, &SingleInstance::raiseRequested);

    ScriptedMessages messages;
    EXPECT_EQ(runProgram(*qApp, messages), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "このプログラムは二重起動できません。");
    EXPECT_EQ(messages.shown[0].caption, "Ordelia Paydesk3");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(waitFor(raised));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tesmar")) << "the second start touched nothing";
}

TEST(SingleInstance, AFailedStartupCheckCreatesNoForm) {
    TempDir dir;
    ScopedDataHome home(dir.path());
    std::filesystem::create_directories(dir.path() / "Tesmar" / "Paydesk3");
    std::ofstream(dir.path() / "Tesmar" / "Paydesk3" / "Paydesk.ini") << "[Option]\r\n";
    std::filesystem::permissions(dir.path() / "Tesmar" / "Paydesk3" / "Paydesk.ini",
                                 std::filesystem::perms::owner_read);
    ScriptedMessages messages;
    EXPECT_EQ(runProgram(*qApp, messages), 1);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"設定ファイルに書き込み出来ません。",
                                                          "プログラム起動不可[0]"}));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName().startsWith(QStringLiteral("Tfm"))) << w->objectName().toStdString();
}
