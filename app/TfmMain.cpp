#include "TfmMain.h"

#include "AppContext.h"
#include "AppForms.h"
#include "Messages.h"
#include "PeriodText.h"
#include "QtText.h"
#include "TfmConfig.h"
#include "TfmInpPass.h"
#include "TfmMembList.h"
#include "TfmSelData.h"
#include "Version.h"
#include "YearlyDataFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

namespace paydesk {

TfmMain::TfmMain(AppContext& ctx, MessageBox& messages) : ctx_(ctx), messages_(messages) {
    setObjectName(QStringLiteral("TfmMain"));
    setCentralWidget(new QWidget(this));
    FormCreate();
}

void TfmMain::FormCreate() {
    ctx_.startupGuard = true;
    ctx_.skipSave = false;
    ctx_.tables = loadReferenceTables(ctx_.tableDirs);

    ctx_.dataFolder = ctx_.settings.dataFolder();
    ctx_.currentYearFile = ctx_.dataFolder / yearlyFileName(ctx_.today());

    std::error_code ec;
    if (!std::filesystem::is_directory(ctx_.dataFolder, ec)) {
        if (!std::filesystem::create_directories(ctx_.dataFolder, ec) &&
            !std::filesystem::is_directory(ctx_.dataFolder)) {
            messages_.error("データ用フォルダーが作成できません。");
            terminated_ = true;
            return;
        }
        // The first start of this version would take over the previous
        // version's data here; that migration comes with backup and restore.
    }
    createYearlyFile(ctx_.currentYearFile);
    setWindowTitle(fromUtf8(kApplicationTitle));
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first activation runs once the window is on screen, as its own
    // event, so that the forms it opens have their owner in place.
    if (!activationScheduled_) {
        activationScheduled_ = true;
        QTimer::singleShot(0, this, &TfmMain::FormActivate);
    }
}

void TfmMain::FormActivate() {
    // Only the first activation acts; it is marked at once because the
    // modal forms it shows let further activations through.
    if (activated_)
        return;
    activated_ = true;
    if (ctx_.tables.loadedCount != 3) {
        messages_.error("必要な表データファイルが足りません。");
        close();
        return;
    }
    // (The toolbar's side panels would be closed here; they come with the
    // toolbar.)
    const WindowPlacement w = ctx_.settings.readWindow();
    if (w.maximized()) {
        showMaximized();
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        move(w.posX, w.posY);
        resize(w.width, w.height);
    }
    placementRestored_ = true;
    ctx_.record.corpName = ctx_.settings.corpName();
    QApplication::processEvents();

    if (!forms_->fmInpPass->accepted()) {
        forms_->fmInpPass->exec();
        if (!forms_->fmInpPass->accepted()) {
            close();
            return;
        }
    }
    ctx_.shortVersion = shortVersionText(PAYDESK_FILE_VERSION);

    if (forms_->fmSelData->exec() != QDialog::Accepted) {
        close();
        return;
    }
    openPeriod();
    ctx_.startupGuard = false;
}

void TfmMain::openPeriod() {
    auto era = parseYearlyFileName(ctx_.currentYearFile.filename().string());
    if (!era)
        era = eraOf(ctx_.today());
    setWindowTitle(fromUtf8(mainCaption(*era, ctx_.currentPeriod, fromCp932(ctx_.record.tokuSyoyo))));
    // The payslip layout, the grid and its first cell are set here once the
    // grid exists.
    if (ctx_.settingsNeeded)
        forms_->fmConfig->exec();
}

bool TfmMain::askToSaveChanges() { return true; }

bool TfmMain::FormCloseQuery() {
    if (ctx_.startupGuard || ctx_.skipSave)
        return true;
    if (!askToSaveChanges())
        return false;
    if (forms_->fmSelData->returnRequested()) {
        if (forms_->fmSelData->exec() == QDialog::Accepted) {
            openPeriod();
            return false;
        }
        return true;
    }
    return messages_.confirm("プログラムを終了しますか？");
}

void TfmMain::FormClose() {
    // A start that ended before the placement was restored would otherwise
    // overwrite the stored placement with the unplaced window's.
    if (ctx_.skipSave || !placementRestored_)
        return;
    WindowPlacement w;
    const bool maximized = isMaximized();
    const QRect normal = maximized ? normalGeometry() : QRect(pos(), size());
    w.state = maximized ? "wsMaximized" : "wsNormal";
    w.posX = normal.x();
    w.posY = normal.y();
    w.width = normal.width();
    w.height = normal.height();
    w.membListWidth = forms_->fmMembList->width();
    w.membListHeight = forms_->fmMembList->height();
    ctx_.settings.writeWindow(w);
}

void TfmMain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfmMain::restoreAndRaise() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

} // namespace paydesk
