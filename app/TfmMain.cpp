#include "TfmMain.h"

#include "AppContext.h"
#include "AppForms.h"
#include "Backup.h"
#include "Messages.h"
#include "Payroll.h"
#include "PayrollGrid.h"
#include "PeriodText.h"
#include "QtText.h"
#include "TfmConfig.h"
#include "TfmInpPass.h"
#include "TfmInji.h"
#include "TfmMembList.h"
#include "TfmNotice.h"
#include "TfmDataEdit.h"
#include "TfmPrnFormK.h"
#include "TfmPrnFormS.h"
#include "TfmVersion.h"
#include "ToolTray.h"
#include "TfmSelData.h"
#include "Version.h"
#include "YearlyDataFile.h"
#include "FileIo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace paydesk {

TfmMain::TfmMain(AppContext& ctx, MessageBox& messages)
    : ctx_(ctx), messages_(messages), StrGrid_(new PayrollGrid(messages, this)), pnToolTray_(new ToolTray(this)) {
    setObjectName(QStringLiteral("TfmMain"));
    setMinimumSize(800, 570);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnToolTray_);
    column->addWidget(StrGrid_);
    setCentralWidget(central);

    // A picture button shows its normal picture again before its action
    // runs, so the action is queued behind the release of the mouse.
    ToolTray* t = pnToolTray_;
    const auto queued = Qt::QueuedConnection;
    connect(t->imFileSave, &QAbstractButton::clicked, this, [this] { sbFileSaveClick(this); }, queued);
    connect(t->imSyainEdit, &QAbstractButton::clicked, this, &TfmMain::imSyainEditClick, queued);
    connect(t->imDataEdit, &QAbstractButton::clicked, this, [this] {
        const QModelIndex current = StrGrid_->currentIndex();
        openDetailEntry(StrGrid_->model().slotOfColumn(current.isValid() ? current.column() + 1 : 1));
    }, queued);
    connect(t->imReturn, &QAbstractButton::clicked, this, &TfmMain::imReturnClick, queued);
    connect(t->imVersion, &QAbstractButton::clicked, this, [this] { forms_->fmVersion->exec(); }, queued);
    connect(t->sbConfig, &QPushButton::clicked, this, &TfmMain::sbConfigClick);
    connect(t->sbPrnFormK, &QPushButton::clicked, this, [this] { editLayout(false); });
    connect(t->sbPrnFormS, &QPushButton::clicked, this, [this] { editLayout(true); });
    connect(t->printButtons[0], &QPushButton::clicked, this, &TfmMain::sbMeisaihyoClick);
    connect(t->printButtons[1], &QPushButton::clicked, this, &TfmMain::sbKyuyoDaichoClick);
    connect(t->printButtons[2], &QPushButton::clicked, this, &TfmMain::sbKyuyoIchiranClick);
    connect(t->printButtons[3], &QPushButton::clicked, this, &TfmMain::sbFuriListClick);
    connect(t->printButtons[4], &QPushButton::clicked, this, &TfmMain::sbKinsyuListClick);
    connect(StrGrid_, &PayrollGrid::employeeHeaderClicked, this, [this](int slot) {
        pnToolTray_->closeMenus();
        openDetailEntry(slot);
    });
    StrGrid_->setPreviousLeaveLookup([this](int slot) {
        const int previous = ctx_.currentPeriod - 1;
        return ctx_.payroll().PrevMonthLeaveLeft(
            previous, ctx_.period.employee(slot).get(EmployeeRecord::Text::RecordId));
    });
    ctx_.attachGrid(&StrGrid_->model(), [this] { StrGrid_->commitEditing(); });
    FormCreate();
}

void TfmMain::FormCreate() {
    ctx_.startupGuard = true;
    ctx_.skipSave = false;
    ctx_.tables = loadReferenceTables(ctx_.tableDirs);

    ctx_.dataFolder = ctx_.settings.dataFolder();
    ctx_.currentYearFile = ctx_.dataFolder / yearlyFileName(ctx_.today());

    std::error_code ec;
    const bool existed = std::filesystem::is_directory(ctx_.dataFolder, ec);
    try {
        // Made, or narrowed, to the owner alone: the files hold personal data.
        createPrivateFolder(ctx_.dataFolder);
    } catch (const IoError&) {
        messages_.error("データ用フォルダーが作成できません。");
        terminated_ = true;
        return;
    }
    if (!existed)
        migratePreviousVersion(ctx_.settings, previousSettingsFolder(ctx_.settings.folder()), messages_);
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
    pnToolTray_->closeMenus();
    const WindowPlacement w = ctx_.settings.readWindow();
    if (w.maximized()) {
        showMaximized();
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        move(w.posX, w.posY);
        resize(w.width, w.height);
        // The position is the frame's. A window manager that decorates the
        // window only after this leaves the client area at the frame's
        // place, which would move the window by its title bar at every
        // start; once it has settled, the frame is put where it belongs.
        const QPoint wanted(w.posX, w.posY);
        QTimer::singleShot(250, this, [this, wanted] {
            if (!isMaximized() && pos() != wanted)
                move(wanted);
        });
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
    const bool bonus = ctx_.currentPeriod > 12;
    pnToolTray_->sbPrnFormK->setEnabled(!bonus);
    pnToolTray_->sbPrnFormS->setEnabled(bonus);
    ctx_.loadLayout(ctx_.settings.open());
    fillGrid();
    StrGrid_->setFocus();
    // The period is calculated with another year's tax tables: said once, now.
    if (const std::string notice = ctx_.taxTableNotice(); !notice.empty())
        messages_.information(notice);
    if (ctx_.settingsNeeded)
        sbConfigClick();
    else if (const std::string notice = ctx_.nursingCareNotice(); !notice.empty())
        messages_.information(notice);
    // The first cell is selected once the window has settled.
    QTimer::singleShot(100, this, [this] { StrGrid_->selectModelCell(1, 1); });
}

void TfmMain::fillGrid() {
    StrGrid_->setAutoSelect(ctx_.record.autoSelect);
    StrGrid_->model().fill(ctx_.period, ctx_.layout, ctx_.record, ctx_.currentPeriod > 12);
    StrGrid_->refresh();
    pnToolTray_->imDataEdit->setEnabled(ctx_.period.slotInUse(1));
}

void TfmMain::imSyainEditClick() {
    recalculateAll();
    forms_->fmMembList->setMode(0);
    forms_->fmMembList->exec();
    fillGrid();
}

void TfmMain::openDetailEntry(int slot) {
    if (slot < 1 || slot > kSlotCount || !ctx_.period.slotInUse(slot))
        return;
    recalculateAll();
    forms_->fmDataEdit->setSlot(slot);
    forms_->fmDataEdit->exec();
    fillGrid();
}

void TfmMain::imReturnClick() {
    forms_->fmSelData->setReturnRequested(true);
    close();
}

void TfmMain::sbConfigClick() {
    pnToolTray_->closeMenus();
    recalculateAll();
    if (forms_->fmConfig->exec() == QDialog::Accepted)
        fillGrid();
}

void TfmMain::editLayout(bool bonus) {
    pnToolTray_->closeMenus();
    recalculateAll();
    QDialog* form = bonus ? static_cast<QDialog*>(forms_->fmPrnFormS) : static_cast<QDialog*>(forms_->fmPrnFormK);
    if (form->exec() == QDialog::Accepted)
        fillGrid();
    StrGrid_->selectModelCell(1, 1);
}

void TfmMain::sbMeisaihyoClick() {
    pnToolTray_->closeMenus();
    StrGrid_->commitEditing();
    forms_->fmMembList->setMode(1);
    if (forms_->fmMembList->exec() != QDialog::Accepted)
        return;
    recalculateAll();
    forms_->fmInji->setWindowTitle(ctx_.currentPeriod > 12 ? QStringLiteral("賞与明細書") : QStringLiteral("給与明細書"));
    forms_->fmInji->setTag(299);
    forms_->fmInji->exec();
}

void TfmMain::sbKyuyoDaichoClick() {
    pnToolTray_->closeMenus();
    bool changed = false;
    try {
        changed = dataChanged();
    } catch (const std::exception& e) {
        messages_.error(fileErrorText(kReadFailed, e));
        return;
    }
    if (changed && messages_.show(MessageKind::Information, "変更内容を保存しないと社員別給与台帳に反映されません。",
                                  MessageButtons::OkCancel) == MessageAnswer::Cancel)
        return;
    forms_->fmMembList->setMode(2);
    if (forms_->fmMembList->exec() != QDialog::Accepted)
        return;
    openPrintDialog(QStringLiteral("社員別給与台帳"), 499);
}

void TfmMain::sbKyuyoIchiranClick() {
    pnToolTray_->closeMenus();
    recalculateAll();
    openPrintDialog(QStringLiteral("月別給与/賞与一覧"), 500 + ctx_.currentPeriod);
}

void TfmMain::sbFuriListClick() {
    pnToolTray_->closeMenus();
    recalculateAll();
    openPrintDialog(QStringLiteral("給与/賞与振込一覧"), 600);
}

void TfmMain::sbKinsyuListClick() {
    pnToolTray_->closeMenus();
    recalculateAll();
    openPrintDialog(QStringLiteral("給与/賞与支払金種表"), 700);
}

void TfmMain::openPrintDialog(const QString& caption, int tag) {
    forms_->fmInji->setWindowTitle(caption);
    forms_->fmInji->setTag(tag);
    forms_->fmInji->exec();
}

void TfmMain::recalculateAll() { ctx_.recalculateAll(messages_); }

void TfmMain::sbFileSaveClick(QObject* sender) {
    if (ctx_.saveReporting(messages_) && sender)
        forms_->fmNotice->showMessage(this, QStringLiteral("データファイルに保存しました。"));
}

bool TfmMain::dataChanged() { return ctx_.dataChanged(messages_); }

bool TfmMain::FormCloseQuery() {
    if (ctx_.startupGuard || ctx_.skipSave)
        return true;
    if (!ctx_.askToSaveChanges(messages_)) {
        // The period stays open, and a later close is a close again.
        forms_->fmSelData->setReturnRequested(false);
        return false;
    }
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
    // Stored as the frame's position; the normal geometry of a maximised
    // window is its client area's, so the frame's margins are taken off.
    const QPoint margin = geometry().topLeft() - frameGeometry().topLeft();
    const QRect normal = maximized ? normalGeometry().translated(-margin) : QRect(pos(), size());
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
    // A close event starts out accepted: it is ignored first so that an
    // error escaping the questions keeps the window and its period open.
    event->ignore();
    bool close = false;
    try {
        close = FormCloseQuery();
    } catch (const std::exception& e) {
        messages_.error(fileErrorText("処理を中止しました。", e));
        return;
    }
    if (!close)
        return;
    try {
        FormClose();
    } catch (const std::exception& e) {
        // The placement is a convenience; failing to store it must not
        // keep the program from ending.
        messages_.error(fileErrorText("ウィンドウの位置を保存できませんでした。", e));
    }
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
