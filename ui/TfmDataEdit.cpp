#include "TfmDataEdit.h"

#include "Codec.h"
#include "FieldRules.h"
#include "InputHelpers.h"
#include "ItemCatalogue.h"
#include "Messages.h"
#include "QtText.h"
#include "TfmCalc.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace paydesk {
namespace {

const QColor kFixedColour(204, 221, 221);
constexpr int kRemarkLines = 5;
// The remark is typed up to 170 bytes of code page 932, a line break
// counting two (it is stored as CR LF), so the record holds all of it.
constexpr std::size_t kRemarkBytes = 170;
// Money edits take seven characters; a formatted amount (width 10 with its
// separators) may be edited until the text is short again.
constexpr int kMoneyLength = 7;
constexpr int kFormattedMoneyLength = 10;
constexpr int kAttendanceLength = 6;
const char* const kGroupPrefixes[] = {"Kintai", "Sikyu", "Koujo", "Sonota"};
const char* const kGroupCaptions[] = {"勤怠項目", "支給項目", "控除項目", "その他"};

// The record holds the remark's line breaks as CR LF; the memo shows LF.
std::string remarkToRecord(const QString& text) {
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return toSjis(crlf);
}

QString remarkFromRecord(std::string cp932) {
    // A cut between CR and LF leaves no half line break behind.
    if (!cp932.empty() && cp932.back() == '\r')
        cp932.pop_back();
    QString text = fromSjis(cp932);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QLabel* totalPanel(const char* name, QWidget* parent) {
    auto* p = new QLabel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->setMinimumWidth(110);
    return p;
}

} // namespace

TfmDataEdit::TfmDataEdit(Context context, MessageBox& messages, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)), messages_(messages), lbSimei_(new QLabel(this)),
      mmBikou_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("TfmDataEdit"));
    setWindowTitle(QStringLiteral("詳細入力画面"));
    setModal(true);
    lbSimei_->setObjectName(QStringLiteral("lbSimei"));
    QFont nameFont = lbSimei_->font();
    nameFont.setPointSize(13);
    nameFont.setBold(true);
    lbSimei_->setFont(nameFont);

    // One label and edit per layout position of each group.
    auto* groups = new QHBoxLayout;
    for (int g = 0; g < 4; ++g) {
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(2);
        grid->addWidget(new QLabel(QString::fromUtf8(kGroupCaptions[g]), this), 0, 0, 1, 2);
        for (int k = 1; k <= PayslipLayout::kPositions[static_cast<std::size_t>(g)]; ++k) {
            auto* label = new QLabel(this);
            label->setObjectName(QStringLiteral("lb%1%2").arg(QString::fromLatin1(kGroupPrefixes[g])).arg(k));
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("ed%1%2").arg(QString::fromLatin1(kGroupPrefixes[g])).arg(k));
            edit->setAlignment(Qt::AlignRight);
            edit->setMaxLength(g == 0 ? kAttendanceLength : kMoneyLength);
            if (g != 0)
                connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
                    if (!loading_ && text.size() < 3)
                        edit->setMaxLength(kMoneyLength);
                });
            edit->setFixedWidth(96);
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            edit->setProperty("row", static_cast<int>(edits_.size()));
            edit->installEventFilter(this);
            grid->addWidget(label, k, 0);
            grid->addWidget(edit, k, 1);
            labels_.push_back(label);
            edits_.push_back(edit);
        }
        grid->setRowStretch(20, 1);
        groups->addLayout(grid);
    }

    auto* totals = new QGridLayout;
    const std::pair<const char*, const char*> panels[] = {{"pnSikyuTotal", "支給合計"}, {"pnKoujoTotal", "控除合計"},
                                                          {"pnSonotaTotal", "その他合計"}, {"pnSikyugaku", "差引支給額"}};
    for (int i = 0; i < 4; ++i) {
        totals->addWidget(new QLabel(QString::fromUtf8(panels[i].second), this), 0, i);
        totals->addWidget(totalPanel(panels[i].first, this), 1, i);
    }

    mmBikou_->setObjectName(QStringLiteral("mmBikou"));
    mmBikou_->setFixedHeight(90);
    mmBikou_->installEventFilter(this);
    connect(mmBikou_, &QPlainTextEdit::textChanged, this, [this] {
        // At most five lines and what the record holds.
        QString text = mmBikou_->toPlainText();
        QStringList lines = text.split(QLatin1Char('\n'));
        bool changed = false;
        if (lines.size() > kRemarkLines) {
            lines = lines.mid(0, kRemarkLines);
            changed = true;
        }
        text = lines.join(QLatin1Char('\n'));
        const std::string stored = remarkToRecord(text);
        const std::string kept = cutToByteLimit(stored, kRemarkBytes);
        if (kept.size() < stored.size()) {
            text = remarkFromRecord(kept);
            changed = true;
        }
        if (changed) {
            const QSignalBlocker block(mmBikou_);
            mmBikou_->setPlainText(text);
            mmBikou_->moveCursor(QTextCursor::End);
        }
    });

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    sbBackData_ = button("sbBackData", "前データ");
    sbNextData_ = button("sbNextData", "次データ");
    sbManual_ = button("sbManual", "修正ON/OFF");
    sbCalculator_ = button("sbCalculator", "電卓起動");
    auto* btFormClose = button("btFormClose", "戻る");
    connect(sbBackData_, &QPushButton::clicked, this, [this] { sbBackNextDataClick(-1); });
    connect(sbNextData_, &QPushButton::clicked, this, [this] { sbBackNextDataClick(1); });
    connect(sbManual_, &QPushButton::clicked, this, &TfmDataEdit::sbManualClick);
    connect(sbCalculator_, &QPushButton::clicked, this, &TfmDataEdit::sbCalculatorClick);
    connect(btFormClose, &QPushButton::clicked, this, &TfmDataEdit::btFormCloseClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {sbBackData_, sbNextData_, sbManual_, sbCalculator_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btFormClose);

    auto* layout = new QVBoxLayout(this);
    lbSyoyoRuikei_ = new QLabel(this);
    lbSyoyoRuikei_->setObjectName(QStringLiteral("lbSyoyoRuikei"));
    layout->addWidget(lbSimei_);
    layout->addWidget(lbSyoyoRuikei_);
    layout->addLayout(groups);
    layout->addLayout(totals);
    layout->addWidget(new QLabel(QStringLiteral("備考"), this));
    layout->addWidget(mmBikou_);
    layout->addLayout(buttons);
    setMinimumWidth(800);
    installDialogKeys(this);
}

QLabel* TfmDataEdit::panel(const char* name) const { return findChild<QLabel*>(QString::fromLatin1(name)); }

QLineEdit* TfmDataEdit::edit(LayoutGroup group, const char* name) const {
    const std::string cp932 = toCp932(name);
    const auto& rows = entry_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].group == group && rows[i].visible && rows[i].code.substr(1) == cp932)
            return edits_[i];
    return nullptr;
}

void TfmDataEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    entry_ = std::make_unique<DetailEntry>(ctx_.period, ctx_.settings, ctx_.layout, ctx_.currentPeriod() > 12,
                                           ctx_.payroll);
    entry_->show(slot_);
    current_ = -1;
    refresh();
    showBonusUsage();
}

void TfmDataEdit::showBonusUsage() {
    const std::string text = entry_->fiscalYearBonusText();
    lbSyoyoRuikei_->setText(fromUtf8(text));
    lbSyoyoRuikei_->setVisible(!text.empty());
}

void TfmDataEdit::refresh() {
    loading_ = true;
    const auto& rows = entry_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DetailEntry::Row& r = rows[i];
        labels_[i]->setText(fromSjis(r.label));
        edits_[i]->setVisible(r.visible);
        if (!r.visible)
            continue;
        if (r.group != LayoutGroup::Attendance)
            edits_[i]->setMaxLength(kFormattedMoneyLength); // room for the formatted amount
        edits_[i]->setText(fromSjis(r.text));
        edits_[i]->setReadOnly(!r.editable());
        QPalette pal = edits_[i]->palette();
        pal.setColor(QPalette::Base, r.editable() ? palette().color(QPalette::Base) : kFixedColour);
        pal.setColor(QPalette::Text, r.manual ? QColor(255, 0, 0) : palette().color(QPalette::Text));
        edits_[i]->setPalette(pal);
    }
    lbSimei_->setText(fromSjis(ctx_.period.employee(entry_->slot()).get(EmployeeRecord::Text::Name)));
    panel("pnSikyuTotal")->setText(fromUtf8(formatAmount(10, entry_->paymentTotal())));
    panel("pnKoujoTotal")->setText(fromUtf8(formatAmount(10, entry_->deductionTotal())));
    panel("pnSonotaTotal")->setText(fromUtf8(formatAmount(10, entry_->otherTotal())));
    panel("pnSikyugaku")->setText(fromUtf8(formatAmount(10, entry_->netPay())));
    if (!mmBikou_->hasFocus())
        mmBikou_->setPlainText(remarkFromRecord(entry_->remark()));
    sbBackData_->setEnabled(entry_->previousSlot().has_value());
    sbNextData_->setEnabled(entry_->nextSlot().has_value());
    const bool rowCurrent = current_ >= 0;
    sbManual_->setEnabled(rowCurrent && entry_->canToggleManual(rows[static_cast<std::size_t>(current_)]));
    sbCalculator_->setEnabled(rowCurrent && rows[static_cast<std::size_t>(current_)].editable());
    loading_ = false;
}

void TfmDataEdit::collectEdits() {
    auto& rows = entry_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].editable())
            rows[i].text = toSjis(edits_[i]->text());
    entry_->setRemark(remarkToRecord(mmBikou_->toPlainText()));
}

void TfmDataEdit::sbCalcClick() {
    checkCurrent();
    collectEdits();
    const bool computed = entry_->recalculate();
    refresh();
    if (computed)
        return;
    const bool yes = messages_.show(MessageKind::Warning,
                                    std::string(kBonusTaxExceptions) + "この社員の所得税を手入力モードに変更しますか？",
                                    MessageButtons::YesNo) == MessageAnswer::Yes;
    if (!yes)
        return;
    entry_->setIncomeTaxManual();
    refresh();
    if (QLineEdit* tax = edit(LayoutGroup::Deduction, "所得税"))
        tax->setFocus();
    messages_.information("所得税計算を手入力モードに変更しました。\r所得税の計算と入力を行って下さい。");
}

bool TfmDataEdit::checkCurrent() {
    if (current_ < 0 || loading_ || leaving_)
        return true;
    DetailEntry::Row& row = entry_->rows()[static_cast<std::size_t>(current_)];
    if (!row.editable())
        return true;
    QLineEdit* e = edits_[static_cast<std::size_t>(current_)];
    row.text = toSjis(e->text());
    // The message of a refused text takes the focus away from the edit: that
    // focus-out must not check the same text a second time.
    leaving_ = true;
    const bool accepted = entry_->leaveRow(row, messages_);
    leaving_ = false;
    // The edit shows what the check left, so the records get the same.
    loading_ = true;
    e->setText(fromSjis(row.text));
    loading_ = false;
    return accepted;
}

bool TfmDataEdit::leaveCurrent() {
    if (current_ < 0 || loading_ || leaving_)
        return true;
    const DetailEntry::Row& row = entry_->rows()[static_cast<std::size_t>(current_)];
    if (!row.editable())
        return true;
    const bool accepted = checkCurrent();
    const bool paidLeave = row.group == LayoutGroup::Attendance &&
                           row.label == ctx_.settings.attendanceNames[static_cast<std::size_t>(Attendance::PaidLeaveDays)];
    sbCalcClick();
    if (paidLeave) {
        entry_->carryPaidLeave(ctx_.currentPeriod() - 1);
        refresh();
    }
    return accepted;
}

void TfmDataEdit::sbManualClick() {
    if (current_ < 0)
        return;
    checkCurrent();
    collectEdits();
    entry_->toggleManual(entry_->rows()[static_cast<std::size_t>(current_)]);
    sbCalcClick();
}

void TfmDataEdit::sbBackNextDataClick(int step) {
    leaveCurrent();
    collectEdits();
    entry_->store();
    const std::optional<int> target = step < 0 ? entry_->previousSlot() : entry_->nextSlot();
    if (!target)
        return;
    current_ = -1;
    entry_->show(*target);
    refresh();
    showBonusUsage();
    // Typing goes on in the first field of the employee now shown, which is
    // the current field even when it already had the focus.
    focusRow(-1);
    if (auto* e = qobject_cast<QLineEdit*>(focusWidget()); e && e->property("row").isValid()) {
        current_ = e->property("row").toInt();
        const DetailEntry::Row& row = entry_->rows()[static_cast<std::size_t>(current_)];
        sbManual_->setEnabled(entry_->canToggleManual(row));
        sbCalculator_->setEnabled(row.editable());
    }
}

void TfmDataEdit::sbCalculatorClick() {
    if (current_ < 0)
        return;
    DetailEntry::Row& row = entry_->rows()[static_cast<std::size_t>(current_)];
    TfmCalc calc(this);
    if (calc.exec() != QDialog::Accepted)
        return;
    const double v = calc.value();
    const Rounding r{ctx_.settings.hasuuSik, ctx_.settings.hasuuGen, ctx_.settings.hasuuKou};
    std::int64_t yen = 0;
    if (row.group == LayoutGroup::Deduction)
        yen = r.RoundDeduction(v);
    else if (row.group == LayoutGroup::Payment)
        yen = (row.code.substr(1) == toCp932("欠勤控除") || row.code.substr(1) == toCp932("遅刻早退控除"))
                  ? r.RoundReduction(v)
                  : r.RoundPayment(v);
    else
        yen = static_cast<std::int64_t>(std::trunc(v));
    QLineEdit* e = edits_[static_cast<std::size_t>(current_)];
    e->setText(row.group == LayoutGroup::Attendance ? QString::asprintf("%6.2f", v) : fromUtf8(formatAmount(10, yen)));
    e->setFocus();
}

void TfmDataEdit::btFormCloseClick() {
    // A refused field keeps the form open so the operator sees the
    // correction; a value that was only reformatted does not.
    if (current_ >= 0 && !leaveCurrent())
        return;
    collectEdits();
    entry_->store();
    accept();
}

void TfmDataEdit::reject() { btFormCloseClick(); }

void TfmDataEdit::focusRow(int index) {
    for (int i = index + 1; i < static_cast<int>(edits_.size()); ++i) {
        if (!edits_[static_cast<std::size_t>(i)]->isHidden()) {
            edits_[static_cast<std::size_t>(i)]->setFocus();
            return;
        }
    }
}

bool TfmDataEdit::eventFilter(QObject* object, QEvent* event) {
    if (object == mmBikou_) {
        if (event->type() == QEvent::FocusIn) {
            leaveCurrent();
            current_ = -1;
            sbCalculator_->setEnabled(false);
            sbManual_->setEnabled(false);
        }
        return QDialog::eventFilter(object, event);
    }
    auto* e = qobject_cast<QLineEdit*>(object);
    if (!e || !entry_)
        return QDialog::eventFilter(object, event);
    const int index = e->property("row").toInt();
    const DetailEntry::Row& row = entry_->rows()[static_cast<std::size_t>(index)];
    switch (event->type()) {
    case QEvent::FocusIn:
        current_ = index;
        if (row.group != LayoutGroup::Attendance && e->text().size() == kFormattedMoneyLength)
            e->setMaxLength(kFormattedMoneyLength);
        sbManual_->setEnabled(entry_->canToggleManual(row));
        sbCalculator_->setEnabled(row.editable());
        if (ctx_.settings.autoSelect)
            QTimer::singleShot(150, e, &QLineEdit::selectAll);
        break;
    case QEvent::FocusOut:
        if (current_ == index)
            leaveCurrent();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusRow(index);
            return true;
        }
        if (key->key() == Qt::Key_PageDown && sbBackData_->isEnabled()) {
            sbBackNextDataClick(-1);
            return true;
        }
        if (key->key() == Qt::Key_PageUp && sbNextData_->isEnabled()) {
            sbBackNextDataClick(1);
            return true;
        }
        return applyTypingRules(
            e, key,
            [&row](QChar c) {
                if (!row.editable())
                    return false;
                const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
                if (digit || c == QLatin1Char('-'))
                    return true;
                return row.group == LayoutGroup::Attendance &&
                       (c == QLatin1Char('.') || (c == QLatin1Char(':') && isTimeItem(row.label)));
            },
            ctx_.settings.inputOverN);
    }
    default:
        break;
    }
    return QDialog::eventFilter(object, event);
}

} // namespace paydesk
