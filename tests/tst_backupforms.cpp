// The folder dialog on real folders, and backup and restore from the period
// selection's menu, with the program's forms.
#include "AppContext.h"
#include "AppForms.h"
#include "Backup.h"
#include "Codec.h"
#include "FileIo.h"
#include "InstanceLock.h"
#include "Platform.h"
#include "QtText.h"
#include "SingleInstance.h"
#include "TfmFolder.h"
#include "TfmMain.h"
#include "TfmSelData.h"
#include "YearlyDataFile.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <fstream>
#include "support/FolderSnapshot.h"
#include <gtest/gtest.h>
#include <map>

using namespace paydesk;
using namespace paydesk::test;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Points HOME at a folder for the lifetime of the object.
class ScopedHome {
public:
    explicit ScopedHome(const fs::path& dir)
        : old_(std::getenv("HOME") ? std::getenv("HOME") : "") {
        ::setenv("HOME", dir.c_str(), 1);
    }
    ~ScopedHome() { ::setenv("HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

class FolderDialog : public ::testing::Test {
protected:
    FolderDialog() {
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "Backups/Nightly");
        form.setVolumes([] { return std::vector<Volume>{}; });
    }

    // Opens the dialog with this BackupPath and lets it build its tree.
    void open(const fs::path& backupPath) {
        std::ofstream(store.file(), std::ios::binary)
            << "[Option]\r\nBackupPath=" << toCp932(backupPath.string()) << "\r\n";
        form.show();
        QApplication::processEvents();
    }

    fs::path selected() const {
        return form.tvFolder()->currentItem()->data(0, Qt::UserRole).toString().toStdString();
    }

    TempDir dir;
    ScopedHome home{dir / "home"};
    SettingsStore store{dir / "settings"};
    ScriptedMessages messages;
    TfmFolder form{(fs::create_directories(dir / "settings"), store), messages};
};

} // namespace

TEST_F(FolderDialog, OpensAtTheLastBackupFolderWithItsStatus) {
    open(dir / "backups/NIGHTLY");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(selected(), dir / "Backups/Nightly");
    EXPECT_EQ(form.StatusBar()->text().toStdString(),
              "ﾌｫﾙﾀﾞ：" + (dir / "Backups/Nightly").string());
    EXPECT_FALSE(form.lbDataExists()->isVisibleTo(&form));
    QTreeWidgetItem* root = form.tvFolder()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("ﾏｲ ｺﾝﾋﾟｭｰﾀ"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0).toStdString(), (dir / "home").string() + " [ホーム]");
    EXPECT_EQ(root->child(0)->childCount(), 0) << "an empty home folder cannot be opened";

    // Selecting the computer itself goes back to the folder.
    form.tvFolder()->setCurrentItem(root);
    EXPECT_EQ(selected(), dir / "Backups/Nightly");

    // A folder holding this program's data is marked.
    writeBytes(dir / "Backups/Paydesk.ini", "");
    form.tvFolder()->setCurrentItem(form.tvFolder()->currentItem()->parent());
    EXPECT_EQ(selected(), dir / "Backups");
    EXPECT_TRUE(form.lbDataExists()->isVisibleTo(&form));
    form.reject();
}

TEST_F(FolderDialog, AMissingStartFolderIsReportedAndTheNearestIsSelected) {
    open(dir / "Backups/Weekly/Monday");
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"指定フォルダ[" + (dir / "Backups/Weekly/Monday").string() +
                                       "]がありません。"});
    EXPECT_EQ(selected(), dir / "Backups");
    form.reject();
}

TEST_F(FolderDialog, MakingAFolderSelectsItAndOkChoosesIt) {
    open(dir / "Backups");
    form.setNameAsker([] { return std::optional<QString>(QStringLiteral("給与")); });
    form.btMkDirClick();
    EXPECT_TRUE(fs::is_directory(dir / "Backups/給与"));
    EXPECT_EQ(selected(), dir / "Backups/給与");
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosenFolder(), dir / "Backups/給与");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FolderDialog, OkOnAFolderRemovedMeanwhileKeepsTheDialogOpen) {
    open(dir / "Backups/Nightly");
    fs::remove(dir / "Backups/Nightly");
    form.bbOkClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"指定フォルダはありません。"});
    form.setNameAsker([] { return std::optional<QString>(QStringLiteral("x")); });
    form.btMkDirClick();
    EXPECT_EQ(messages.texts().back(), "フォルダー作成に失敗しました");
    form.reject();
}

namespace {

// The program's forms on a temporary settings folder, as in the main
// window's tests.
class DataMenu : public ::testing::Test {
protected:
    DataMenu() : ctx(SettingsStore(dir.path() / "Tesmar" / "Paydesk3")) {
        fs::create_directories(ctx.settings.folder());
        for (const auto* t : {&kSalaryTaxTable, &kBonusTaxTable, &kHealthGradeTable})
            writeBytes(dir / "tables" / t->name, std::string(t->size, '\0'));
        ctx.tableDirs = {dir / "tables"};
        ctx.today = [] { return Date{2026, 12, 12}; };
        writeBytes(ctx.settings.file(), "[Option]\r\nDefJikanD=8.00\r\n");
        fs::create_directories(dir / "backup");
    }

    void saveCompany(int month, const std::string& company) {
        FileHeader header = readHeader(ctx.currentYearFile);
        PeriodBlock block;
        block.basicInfo().setCompanyName(toCp932(company));
        savePeriod(ctx.currentYearFile, header, month, block);
    }

    // In the period selection: the menu command, with the folder dialog
    // answered with the backup folder; then, unless the program is ending,
    // the selection is left without choosing.
    void useMenuOnNextSelection(bool restore) {
        onModal(QStringLiteral("TfmSelData"), [restore](QDialog* d) {
            auto* sel = static_cast<TfmSelData*>(d);
            restore ? sel->mnDataRestoreClick() : sel->mnDataBackupClick();
            if (sel->isVisible())
                sel->done(QDialog::Rejected);
        });
        onModal(QStringLiteral("TfmFolder"), [this](QDialog* d) {
            auto* folder = static_cast<TfmFolder*>(d);
            ASSERT_TRUE(folder->selectFolder(dir / "backup"));
            folder->bbOkClick();
        });
    }

    TempDir dir;
    ScopedDataHome home{dir.path()};
    AppContext ctx;
    ScriptedMessages messages;
    std::unique_ptr<AppForms> forms;
};

} // namespace

TEST_F(DataMenu, AFirstStartWithoutAPreviousVersionCreatesTheDataFolderSilently) {
    forms = std::make_unique<AppForms>(ctx, messages);
    EXPECT_TRUE(fs::is_directory(ctx.settings.dataFolder()));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DataMenu, AFirstStartTakesOverThePreviousVersion) {
    const fs::path previous = dir / "Tesmar/Paydesk2";
    std::string old(kPreviousYearlyFileSize, '\0');
    old[128] = 'A'; // the first period's basic info
    writeBytes(previous / "Data/令和2年給与･賞与.dat", old);
    writeBytes(previous / "Paydesk.ini", "[Option]\r\nDefJikanD=7.50\r\nCorpName=previous\r\n");
    forms = std::make_unique<AppForms>(ctx, messages);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kMigrated)});
    EXPECT_TRUE(*readWholeFile(ctx.settings.dataFolder() / "令和2年給与･賞与.dat") ==
                convertPreviousLayout(old));
    EXPECT_EQ(ctx.record.corpName, "previous") << "the settings form loads the settings taken over";
    EXPECT_TRUE(fs::exists(ctx.currentYearFile));
}

TEST_F(DataMenu, BackupFromThePeriodSelection) {
    forms = std::make_unique<AppForms>(ctx, messages);
    saveCompany(2, "二月");
    writeBytes(dir / "backup/令和8年給与･賞与.dat", "an older backup");
    useMenuOnNextSelection(false);
    forms->fmMain->show();
    forms->fmMain->FormActivate();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(kBackupDone)});
    EXPECT_TRUE(snapshot(dir / "backup").at("令和8年給与･賞与.dat") ==
                *readWholeFile(ctx.currentYearFile));
    EXPECT_EQ(fromCp932(ctx.settings.backupPath()), (dir / "backup").string());
    EXPECT_EQ(forms->fmFolder->windowTitle(),
              QStringLiteral("データファイルのバックアップ場所を指定"));
}

TEST_F(DataMenu, ARestoreEndsTheProgramWithoutTheSaveQuestion) {
    forms = std::make_unique<AppForms>(ctx, messages);
    saveCompany(2, "二月");
    saveCompany(3, "三月");
    ASSERT_TRUE(backupTo(ctx.settings, dir / "backup", messages));
    auto backedUp = snapshot(dir / "backup");

    // The operator opens March, changes and saves it, changes it again,
    // and goes back to the period selection without saving.
    onModal(QStringLiteral("TfmSelData"), [](QDialog* d) {
        auto* sel = static_cast<TfmSelData*>(d);
        sel->ListBox()->setCurrentRow(2);
        sel->edNissu()->setText(QStringLiteral("21"));
        sel->edJikan()->setText(QStringLiteral("168:00"));
        sel->bbOkClick();
    });
    forms->fmMain->show();
    forms->fmMain->FormActivate();
    ASSERT_EQ(ctx.currentPeriod, 3);
    ctx.period.basicInfo().setCompanyName(toCp932("変更"));
    forms->fmMain->sbFileSaveClick(nullptr);
    ctx.period.basicInfo().setCompanyName(toCp932("未保存"));
    ASSERT_TRUE(*readWholeFile(ctx.currentYearFile) != backedUp.at("令和8年給与･賞与.dat"));

    messages.shown.clear();
    messages.answer(MessageAnswer::No);  // the save question on the way back
    messages.answer(MessageAnswer::Yes); // the restore question
    useMenuOnNextSelection(true);
    forms->fmMain->imReturnClick();

    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"データが変更されています。保存しますか？",
                                        std::string(kRestoreQuestion), std::string(kRestoreDone)}));
    EXPECT_FALSE(forms->fmMain->isVisible()) << "the program ends";
    EXPECT_TRUE(ctx.skipSave);
    auto restored = snapshot(ctx.settings.dataFolder());
    restored["Paydesk.ini"] = *readWholeFile(ctx.settings.file());
    EXPECT_TRUE(sameFiles(restored, backedUp))
        << "every file as backed up; nothing written after the restore";
    EXPECT_EQ(forms->fmFolder->windowTitle(), QStringLiteral("復元するデータファイルの場所を指定"));
}

TEST_F(DataMenu, ARefusedRestoreChangesNothingAndTheProgramGoesOn) {
    forms = std::make_unique<AppForms>(ctx, messages);
    writeBytes(dir / "backup/令和8年給与･賞与.dat", std::string(921600, '\1'));
    writeBytes(dir / "backup/Paydesk.ini", "[Option]\r\n");
    const std::string yearBefore = *readWholeFile(ctx.currentYearFile);
    messages.answer(MessageAnswer::Yes); // the restore question
    useMenuOnNextSelection(true);
    forms->fmMain->show();
    forms->fmMain->FormActivate();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text.substr(0, std::string(kRestoreFailed).size()), kRestoreFailed);
    EXPECT_FALSE(ctx.skipSave);
    EXPECT_TRUE(*readWholeFile(ctx.currentYearFile) == yearBefore);
    EXPECT_FALSE(forms->fmMain->isVisible())
        << "closed by leaving the selection, not by the restore";
}

TEST(InstanceLockFromATool, SeesTheProgramsLock) {
    TempDir dir;
    ScopedDataHome home(dir.path());
    const fs::path lock = instanceLockFile(settingsFolder());
    EXPECT_EQ(fromUtf8(lock.string()),
              QDir(SingleInstance::runtimeFolder()).filePath(SingleInstance::defaultName() + QStringLiteral(".lock")));
    EXPECT_FALSE(instanceRunning(lock));
    {
        SingleInstance program(SingleInstance::defaultName());
        ASSERT_TRUE(program.claim());
        EXPECT_TRUE(instanceRunning(lock));
        EXPECT_FALSE(HeldInstanceLock::take(lock).has_value());
    }
    EXPECT_FALSE(instanceRunning(lock));
    std::optional<HeldInstanceLock> restoring = HeldInstanceLock::take(lock);
    ASSERT_TRUE(restoring.has_value());
    SingleInstance program(SingleInstance::defaultName());
    EXPECT_FALSE(program.claim()) << "the program does not start while a restore holds the lock";
}
