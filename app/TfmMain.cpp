#include "TfmMain.h"

#include "AppContext.h"
#include "AppForms.h"
#include "Messages.h"
#include "Payroll.h"
#include "PayrollGrid.h"
#include "PeriodText.h"
#include "QtText.h"
#include "TfmConfig.h"
#include "TfmInpPass.h"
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
    connect(StrGrid_, &PayrollGrid::employeeHeaderClicked, this, [this](int slot) {
        pnToolTray_->closeMenus();
        openDetailEntry(slot);
    });
    StrGrid_->setPreviousLeaveLookup([this](int slot) {
        const int previous = ctx_.currentPeriod - 1;
        return payroll().PrevMonthLeaveLeft(
            previous, ctx_.period.employee(slot).get(EmployeeRecord::Text::RecordId));
    });
    FormCreate();
}

void TfmMain::FormCreate() {
    ctx_.startupGuard = true;
    ctx_.skipSave = false;
    ctx_.tables = loadReferenceTables(ctx_.tableDirs);

    ctx_.dataFolder = ctx_.settings.dataFolder();
    ctx_.currentYearFile = ctx_.dataFolder / yearlyFileName(ctx_.today());

    try {
        // Made, or narrowed, to the owner alone: the files hold personal data.
        // (On the first start of this version the previous version's data
        // would be taken over here; that migration comes with backup and
        // restore.)
        createPrivateFolder(ctx_.dataFolder);
    } catch (const IoError&) {
        messages_.error("データ用フォルダーが作成できません。");
        terminated_ = true;
        return;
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
    pnToolTray_->closeMenus();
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
    const bool bonus = ctx_.currentPeriod > 12;
    pnToolTray_->sbPrnFormK->setEnabled(!bonus);
    pnToolTray_->sbPrnFormS->setEnabled(bonus);
    ctx_.layout.load(ctx_.settings.open(), bonus ? PayslipLayout::Kind::Bonus : PayslipLayout::Kind::Salary, true);
    fillGrid();
    StrGrid_->setFocus();
    if (ctx_.settingsNeeded)
        sbConfigClick();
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

Payroll TfmMain::payroll() {
    return Payroll(PayrollInputs{ctx_.period, ctx_.header, ctx_.record, ctx_.layout, ctx_.tables,
                                 ctx_.tableDirs, ctx_.currentPeriod, ctx_.currentYearFile});
}

void TfmMain::recalculateAll() {
    StrGrid_->commitEditing();
    const std::vector<int> manual = payroll().recalculateAll(&StrGrid_->model());
    if (manual.empty())
        return;
    const bool yes = messages_.show(MessageKind::Warning,
                                    std::string(kBonusTaxExceptions) + "該当する社員の所得税を手入力モードに変更しますか？",
                                    MessageButtons::YesNo) == MessageAnswer::Yes;
    if (!yes)
        return;
    for (int slot : manual)
        ctx_.period.deduction(slot).setManual(Deduction::IncomeTax, true);
    messages_.information("該当社員の所得税計算を手入力モードに変更しました。\r"
                          "詳細入力画面にて該当社員の確認と入力を行って下さい。");
}

void TfmMain::sbFileSaveClick(QObject* sender) {
    recalculateAll();
    savePeriod(ctx_.currentYearFile, ctx_.header, ctx_.currentPeriod, ctx_.period);
    if (sender)
        forms_->fmNotice->showMessage(this, QStringLiteral("データファイルに保存しました。"));
}

bool TfmMain::dataChanged() {
    recalculateAll();
    PeriodBlock stored;
    loadPeriod(ctx_.currentYearFile, ctx_.currentPeriod, stored);
    return periodDataDiffers(ctx_.period, stored);
}

MessageAnswer TfmMain::askToSave() {
    if (!dataChanged())
        return MessageAnswer::No;
    QApplication::beep();
    return messages_.show(MessageKind::Warning, "データが変更されています。保存しますか？",
                          MessageButtons::YesNoCancel);
}

bool TfmMain::askToSaveChanges() {
    for (;;) {
        switch (askToSave()) {
        case MessageAnswer::Cancel:
            return false;
        case MessageAnswer::Yes:
            sbFileSaveClick(nullptr);
            continue;
        default:
            return true;
        }
    }
}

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
