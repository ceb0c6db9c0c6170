#include "TfmSelData.h"

#include "Backup.h"
#include "FileIo.h"

#include "AppContext.h"
#include "Codec.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "PeriodText.h"
#include "QtText.h"
#include "FieldRules.h"
#include "TfmFolder.h"
#include "TfmRefData.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace paydesk {
namespace {

const QColor kSaved(0, 0, 255);
const QColor kUnsaved(192, 192, 192);

QString twoWide(double v) { return QString::asprintf("%2.0f", v); }

} // namespace

TfmSelData::TfmSelData(AppContext& ctx, MessageBox& messages, QWidget* parent)
    : QDialog(parent), ctx_(ctx), messages_(messages), ListBox_(new QListWidget(this)),
      cbTaisyoNen_(new QComboBox(this)), lbNissu_(new QLabel(this)), lbJikan_(new QLabel(this)),
      edNissu_(new QLineEdit(this)), edJikan_(new QLineEdit(this)), edSikyuM_(new QLineEdit(this)),
      edSikyuD_(new QLineEdit(this)), bbOk_(new QPushButton(QStringLiteral("OK"), this)),
      bbCancel_(new QPushButton(QStringLiteral("終了"), this)) {
    setObjectName(QStringLiteral("TfmSelData"));
    setWindowTitle(QStringLiteral("給与・賞与の選択"));
    setModal(true);
    ListBox_->setObjectName(QStringLiteral("ListBox"));
    cbTaisyoNen_->setObjectName(QStringLiteral("cbTaisyoNen"));
    edNissu_->setObjectName(QStringLiteral("edNissu"));
    edJikan_->setObjectName(QStringLiteral("edJikan"));
    edSikyuM_->setObjectName(QStringLiteral("edSikyuM"));
    edSikyuD_->setObjectName(QStringLiteral("edSikyuD"));
    bbOk_->setObjectName(QStringLiteral("bbOk"));
    bbCancel_->setObjectName(QStringLiteral("bbCancel"));
    bbOk_->setAutoDefault(false);
    bbCancel_->setAutoDefault(false);
    const auto twoDigits = [](double v) { return twoWide(v); };
    // The fields take the characters of their formats: two digits, six for hours.
    edJikan_->setMaxLength(6);
    for (QLineEdit* field : {edNissu_, edSikyuM_, edSikyuD_})
        field->setMaxLength(2);
    for (QLineEdit* field : {edNissu_, edSikyuM_, edSikyuD_})
        rules_.push_back(NumericFieldRules::install(field, 20, QString(), twoDigits, ctx_.record, messages_));
    NumericFieldRules* hours = NumericFieldRules::install(
        edJikan_, 62, QStringLiteral(".:"),
        [this](double v) { return fromUtf8(formatTime(v, ctx_.record.timeStyle)); }, ctx_.record, messages_);
    // Entering empty hours offers days x the daily hours.
    hours->setOnEnter([this] {
        if (parseTime(toSjis(edJikan_->text())) == 0)
            edJikan_->setText(fromUtf8(formatTime(parseDecimal(toSjis(edNissu_->text())) * defaultDailyHours_,
                                                  ctx_.record.timeStyle)));
    });
    rules_.push_back(hours);
    ListBox_->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("対象年"), cbTaisyoNen_);
    form->addRow(lbNissu_, edNissu_);
    form->addRow(lbJikan_, edJikan_);
    auto* date = new QHBoxLayout;
    date->addWidget(edSikyuM_);
    date->addWidget(new QLabel(QStringLiteral("月"), this));
    date->addWidget(edSikyuD_);
    date->addWidget(new QLabel(QStringLiteral("日"), this));
    form->addRow(QStringLiteral("賞与支給日"), date);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbOk_);
    buttons->addWidget(bbCancel_);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListBox_);
    layout->addLayout(right);
    auto* menu = new QMenuBar(this);
    QMenu* data = menu->addMenu(QStringLiteral("データ(&D)"));
    QAction* backup = data->addAction(QStringLiteral("バックアップ"));
    QAction* restore = data->addAction(QStringLiteral("リストア"));
    backup->setObjectName(QStringLiteral("mnDataBackup"));
    restore->setObjectName(QStringLiteral("mnDataRestore"));
    connect(backup, &QAction::triggered, this, &TfmSelData::mnDataBackupClick);
    connect(restore, &QAction::triggered, this, &TfmSelData::mnDataRestoreClick);
    layout->setMenuBar(menu);
    resize(520, 360);

    installDialogKeys(this);
    connect(bbOk_, &QPushButton::clicked, this, &TfmSelData::bbOkClick);
    connect(bbCancel_, &QPushButton::clicked, this, &TfmSelData::reject);
    connect(ListBox_, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_)
            ListBoxClick();
    });
    connect(cbTaisyoNen_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_)
            cbTaisyoNenChange(index);
    });
}

int TfmSelData::selectedPeriod() const { return ListBox_->currentRow() + 1; }

void TfmSelData::showEvent(QShowEvent* event) {
    FormShow(true);
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &TfmSelData::FormActivate);
}

void TfmSelData::FormShow(bool refillYears) {
    filling_ = true;
    const std::string tokuSyoyo = fromCp932(ctx_.record.tokuSyoyo);
    ListBox_->clear();
    for (int p = 1; p <= kPeriodCount; ++p)
        ListBox_->addItem(fromUtf8(periodListEntry(p, tokuSyoyo)));
    ctx_.header = readHeader(ctx_.currentYearFile);
    months_ = readMonthSchedules(ctx_.currentYearFile);
    defaultDailyHours_ = ctx_.settings.defJikanD();
    // Known as soon as the form shows, so a quick Cancel asks the right question.
    if (defaultDailyHours_ != 0)
        settingsDone_ = true;
    for (int p = 1; p <= kPeriodCount; ++p)
        ListBox_->item(p - 1)->setForeground(ctx_.header.saved(p) ? kSaved : kUnsaved);

    if (refillYears) {
        cbTaisyoNen_->clear();
        try {
            years_ = listYearlyFiles(ctx_.dataFolder);
        } catch (const std::exception& e) {
            years_.clear();
            messages_.error(fileErrorText("年度データの一覧を読み込めませんでした。", e));
        }
        for (const YearlyFileEntry& y : years_)
            cbTaisyoNen_->addItem(fromUtf8(y.label));
    }
    for (std::size_t i = 0; i < years_.size(); ++i)
        if (years_[i].file == ctx_.currentYearFile)
            cbTaisyoNen_->setCurrentIndex(static_cast<int>(i));

    const Date today = ctx_.today();
    edSikyuM_->setText(twoWide(today.month));
    edSikyuD_->setText(twoWide(today.day));
    if (ctx_.currentPeriod == 0)
        ctx_.currentPeriod = today.month;
    ListBox_->setCurrentRow(ctx_.currentPeriod - 1);
    filling_ = false;
    ListBoxClick();
    ListBox_->setFocus();
}

void TfmSelData::cbTaisyoNenChange(int index) {
    if (index < 0 || index >= static_cast<int>(years_.size()))
        return;
    ctx_.currentYearFile = years_[static_cast<std::size_t>(index)].file;
    FormShow(false);
}

void TfmSelData::ListBoxClick() {
    const int p = selectedPeriod();
    if (p < 1)
        return;
    const bool salary = p <= 12;
    for (QWidget* w : {static_cast<QWidget*>(edNissu_), static_cast<QWidget*>(edJikan_),
                       static_cast<QWidget*>(lbNissu_), static_cast<QWidget*>(lbJikan_)})
        w->setEnabled(salary);
    edSikyuM_->setEnabled(!salary);
    edSikyuD_->setEnabled(!salary);
    if (salary) {
        lbNissu_->setText(QStringLiteral("%1月分･所定労働日数").arg(p));
        lbJikan_->setText(QStringLiteral("%1月分･所定労働時間").arg(p));
        const MonthSchedule& m = months_[static_cast<std::size_t>(p - 1)];
        edNissu_->setText(twoWide(m.days));
        edJikan_->setText(fromUtf8(formatTime(m.hours, ctx_.record.timeStyle)));
    } else {
        const int k = p - 12;
        if (ctx_.header.bonusMonth(k) != 0) {
            edSikyuM_->setText(twoWide(ctx_.header.bonusMonth(k)));
            edSikyuD_->setText(twoWide(ctx_.header.bonusDay(k)));
        } else {
            const Date today = ctx_.today();
            edSikyuM_->setText(twoWide(today.month));
            edSikyuD_->setText(twoWide(today.day));
        }
    }
}

void TfmSelData::deleteSelectedPeriod() {
    const int p = selectedPeriod();
    if (p < 1 || !ctx_.header.saved(p))
        return;
    if (!messages_.confirm("選択されている給与/賞与のデータを削除しますか？"))
        return;
    PeriodBlock scratch;
    deletePeriod(ctx_.currentYearFile, ctx_.header, p, scratch);
    if (ctx_.currentPeriod == p)
        ctx_.period.clear();
    FormShow(false);
    ListBox_->setCurrentRow(p - 1);
}

bool TfmSelData::eventFilter(QObject* object, QEvent* event) {
    if (object == ListBox_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            deleteSelectedPeriod();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bbOkClick();
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(object, event);
}

void TfmSelData::bbOkClick() {
    const int p = selectedPeriod();
    if (p < 1)
        return;
    for (NumericFieldRules* rule : rules_)
        if (static_cast<QLineEdit*>(rule->parent())->hasFocus())
            rule->normalise();
    const int days = static_cast<int>(parseDecimal(toSjis(edNissu_->text())));
    const double hours = parseTime(toSjis(edJikan_->text()));
    if (p <= 12) {
        if (days == 0 || hours == 0) {
            messages_.error(fromCp932(ctx_.record.attendanceNames[0]) + "と時間を入力して下さい。");
            edNissu_->setFocus();
            return;
        }
    } else {
        ctx_.header.setBonusDate(p - 12, static_cast<std::int32_t>(parseDecimal(toSjis(edSikyuM_->text()))),
                                 static_cast<std::int32_t>(parseDecimal(toSjis(edSikyuD_->text()))));
    }
    PreparedPeriod prepared;
    try {
        prepared = ctx_.preparePeriod(p);
    } catch (const std::exception& e) {
        // The open period stays as it was; the operator may choose again.
        messages_.error(fileErrorText(kReadFailed, e));
        return;
    }
    ctx_.settingsNeeded = false;
    if (prepared.needsReference && fmRefData_ && fmRefData_->choose(prepared.laterData) != QDialog::Accepted)
        ctx_.settingsNeeded = true;
    if (prepared.needsReference && !fmRefData_)
        ctx_.settingsNeeded = true;
    setScheduledDaysAndHours(ctx_.period, p, prepared.wasSaved, days, hours);
    returnRequested_ = false;
    settingsDone_ = true;
    periodConfirmed_ = true;
    accept();
}

void TfmSelData::FormActivate() {
    QApplication::processEvents();
    if (defaultDailyHours_ != 0) {
        settingsDone_ = true;
    } else if (firstShow_) {
        messages_.information("入力する給与または賞与を選択し､必要な情報を入力して下さい。");
        firstShow_ = false;
    }
}

bool TfmSelData::FormCloseQuery() {
    if (!settingsDone_)
        return messages_.confirm("初期設定を中止し、プログラムを終了して宜しいですか？");
    if (periodConfirmed_)
        return true;
    return messages_.confirm("処理をする給与対象月/賞与時期の選択を中止し、プログラムを終了して宜しいですか？");
}

void TfmSelData::mnDataBackupClick() {
    if (!fmFolder_)
        return;
    fmFolder_->setWindowTitle(QStringLiteral("データファイルのバックアップ場所を指定"));
    if (fmFolder_->exec() != QDialog::Accepted)
        return;
    backupTo(ctx_.settings, fmFolder_->chosenFolder(), messages_);
}

void TfmSelData::mnDataRestoreClick() {
    if (!fmFolder_ || !messages_.confirm(kRestoreQuestion))
        return;
    fmFolder_->setWindowTitle(QStringLiteral("復元するデータファイルの場所を指定"));
    if (fmFolder_->exec() != QDialog::Accepted)
        return;
    if (!restoreFrom(ctx_.settings, fmFolder_->chosenFolder(), messages_))
        return;
    // What is in memory is older than the restored files: nothing may be
    // saved over them, and the program ends.
    ctx_.skipSave = true;
    QDialog::done(QDialog::Rejected);
    if (QWidget* main = parentWidget())
        main->close();
}

void TfmSelData::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

} // namespace paydesk
