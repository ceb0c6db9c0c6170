#include "FieldRules.h"

#include "Codec.h"
#include "InputHelpers.h"
#include "QtText.h"
#include "SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace paydesk {
namespace {

bool moveOnEnter(QLineEdit* field, QEvent* event) {
    if (!isEnterKey(event))
        return false;
    focusNextField(field);
    return true;
}

class TextLimit : public QObject {
public:
    TextLimit(QLineEdit* field, int maxBytes) : QObject(field), field_(field), maxBytes_(maxBytes) {
        connect(field, &QLineEdit::textChanged, this, [this] { cut(); });
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return moveOnEnter(field_, event); }

private:
    void cut() {
        const std::string sjis = toSjis(field_->text());
        const std::size_t kept = byteLimitedLength(sjis, static_cast<std::size_t>(maxBytes_));
        if (kept == sjis.size())
            return;
        field_->setText(fromSjis(sjis.substr(0, kept)));
        field_->setCursorPosition(static_cast<int>(field_->text().size()));
    }
    QLineEdit* field_;
    int maxBytes_;
};

} // namespace

QString formatByCode(int formatCode, double value) {
    return QString::asprintf("%*.*f", formatCode / 10, formatCode % 10, value);
}

NumericFieldRules::NumericFieldRules(QLineEdit* field, int formatCode, QString allowed, Format format,
                                     const SettingsRecord& settings, MessageBox& messages)
    : QObject(field), field_(field), formatCode_(formatCode), allowed_(std::move(allowed)),
      format_(std::move(format)), settings_(settings), messages_(messages) {
    field->setAlignment(Qt::AlignRight);
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->installEventFilter(this);
}

NumericFieldRules* NumericFieldRules::install(QLineEdit* field, int formatCode, const QString& allowed,
                                              Format format, const SettingsRecord& settings, MessageBox& messages) {
    return new NumericFieldRules(field, formatCode, allowed, std::move(format), settings, messages);
}

void NumericFieldRules::normalise() {
    // The message of a refused text takes the focus from the field: that
    // focus-out must not check the same text again.
    if (checking_)
        return;
    std::string checked;
    {
        const QScopedValueRollback<bool> guard(checking_, true);
        checked = numericInputCheck(toSjis(field_->text()), formatCode_, messages_);
    }
    showFormatted(field_, format_(parseDecimal(checked)));
}

bool NumericFieldRules::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (onEnter_)
            onEnter_();
        if (settings_.autoSelect)
            QTimer::singleShot(150, field_, &QLineEdit::selectAll);
        return false;
    case QEvent::FocusOut:
        normalise();
        return false;
    case QEvent::KeyPress: {
        if (moveOnEnter(field_, event))
            return true;
        return applyTypingRules(
            field_, static_cast<QKeyEvent*>(event),
            [this](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || allowed_.contains(c); },
            settings_.inputOverN);
    }
    default:
        return false;
    }
}

void installTextLimit(QLineEdit* field, int maxBytes) { new TextLimit(field, maxBytes); }

void showFormatted(QLineEdit* field, const QString& text) {
    if (field->maxLength() < text.size())
        field->setMaxLength(static_cast<int>(text.size()));
    field->setText(text);
}

} // namespace paydesk
