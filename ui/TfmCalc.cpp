#include "TfmCalc.h"

#include "FieldRules.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace paydesk {
namespace {
// Where the calculator was last closed, for this run of the program.
std::optional<QPoint> lastPosition;
} // namespace

TfmCalc::TfmCalc(QWidget* parent) : QDialog(parent), pnDisp_(new QLabel(this)) {
    setObjectName(QStringLiteral("TfmCalc"));
    setWindowTitle(QStringLiteral("簡易電卓"));
    setModal(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    pnDisp_->setObjectName(QStringLiteral("pnDisp"));
    pnDisp_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pnDisp_->setFrameShape(QFrame::Panel);
    pnDisp_->setFrameShadow(QFrame::Sunken);
    pnDisp_->setMinimumHeight(30);
    QFont big = pnDisp_->font();
    big.setPointSize(14);
    pnDisp_->setFont(big);

    struct Key {
        const char* name;
        const char* caption;
        char key;
        int row, column;
    };
    static const Key keys[] = {
        {"sbClear", "Ｃ", '\x1b', 0, 0}, {"sbPer", "％", '%', 0, 1},    {"sbDivide", "÷", '/', 0, 2},
        {"sbMulti", "×", '*', 0, 3},     {"sbNum7", "7", '7', 1, 0},     {"sbNum8", "8", '8', 1, 1},
        {"sbNum9", "9", '9', 1, 2},      {"sbMinus", "－", '-', 1, 3},   {"sbNum4", "4", '4', 2, 0},
        {"sbNum5", "5", '5', 2, 1},      {"sbNum6", "6", '6', 2, 2},     {"sbPlus", "＋", '+', 2, 3},
        {"sbNum1", "1", '1', 3, 0},      {"sbNum2", "2", '2', 3, 1},     {"sbNum3", "3", '3', 3, 2},
        {"sbCalc", "＝", '\r', 3, 3},    {"sbNum0", "0", '0', 4, 0},     {"sbTen", "．", '.', 4, 1},
    };
    auto* grid = new QGridLayout(this);
    grid->addWidget(pnDisp_, 0, 0, 1, 4);
    for (const Key& k : keys) {
        auto* b = new QPushButton(QString::fromUtf8(k.caption), this);
        b->setObjectName(QString::fromLatin1(k.name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(44, 34);
        const char key = k.key;
        connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
        buttons_[key] = b;
        grid->addWidget(b, k.row + 1, k.column);
    }
    auto* ok = new QPushButton(QStringLiteral("ＯＫ"), this);
    ok->setObjectName(QStringLiteral("btOk"));
    ok->setFocusPolicy(Qt::NoFocus);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(ok, 5, 2);
    grid->addWidget(cancel, 5, 3);
    pnDisp_->setText(QString::fromStdString(calc_.display()));
    installDialogKeys(this); // Enter is the "＝" key, never OK
}

QString TfmCalc::displayText() const { return pnDisp_->text(); }

void TfmCalc::press(char key) {
    if (key == '%')
        calc_.percent();
    else
        calc_.key(key);
    pnDisp_->setText(QString::fromStdString(calc_.display()));
}

void TfmCalc::keyPressEvent(QKeyEvent* event) {
    char key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = '\r';
    else if (event->key() == Qt::Key_Escape)
        key = '\x1b';
    else if (event->text().size() == 1 && event->text()[0].unicode() < 128)
        key = static_cast<char>(event->text()[0].unicode());
    auto it = buttons_.find(key);
    if (it == buttons_.end() || key == '%')
        return; // other keys mean nothing here
    // The button shows pressed for a moment, as if clicked.
    it->second->setDown(true);
    QTimer::singleShot(100, it->second, [b = it->second] { b->setDown(false); });
    press(key);
}

void TfmCalc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    calc_.clear();
    pnDisp_->setText(QString::fromStdString(calc_.display()));
    if (lastPosition)
        move(*lastPosition);
    else if (QWidget* owner = window()->parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
}

void TfmCalc::done(int result) {
    lastPosition = pos();
    QDialog::done(result);
}

} // namespace paydesk
