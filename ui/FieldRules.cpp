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

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool moveOnEnter(QLineEdit* field, QEvent* event) {
    if (!isEnter(event))
        return false;
    focusNextField(field);
    return true;
}

class DialogKeys : public QObject {
public:
    explicit DialogKeys(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    // Sees the Enter a child left alone on its way up to the dialog.
    bool eventFilter(QObject*, QEvent* event) override {
        if (!isEnter(event))
            return false;
        QWidget* focus = dialog_->focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        if (qobject_cast<QComboBox*>(focus) || qobject_cast<QAbstractButton*>(focus) ||
            qobject_cast<QTabBar*>(focus) || qobject_cast<QTabWidget*>(focus)) {
            focusNextField(focus);
            return true;
        }
        return false;
    }

private:
    QDialog* dialog_;
};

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

void focusNextField(QWidget* from) {
    const auto takesEnterFocus = [](QWidget* w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() &&
               !qobject_cast<QTabBar*>(w) && !qobject_cast<QTabWidget*>(w) && !qobject_cast<QPushButton*>(w);
    };
    // The edit of an editable combo box moves on from its combo box.
    if (auto* combo = qobject_cast<QComboBox*>(from->parentWidget()); combo && combo->lineEdit() == from)
        from = combo;
    QWidget* next = from->nextInFocusChain();
    while (next && next != from && (!takesEnterFocus(next) || from->isAncestorOf(next)))
        next = next->nextInFocusChain();
    if (next && next != from)
        next->setFocus(Qt::TabFocusReason);
}

void installDialogKeys(QDialog* dialog, std::initializer_list<QPushButton*> defaults) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    for (QPushButton* button : defaults)
        button->setDefault(true);
    dialog->installEventFilter(new DialogKeys(dialog));
}

bool applyTypingRules(QLineEdit* field, const QKeyEvent* key, const std::function<bool(QChar)>& accepts,
                      bool overwrite) {
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
        field->clear();
        return true;
    }
    const QString text = key->text();
    if (key->key() == Qt::Key_Backspace || text.isEmpty() || !text[0].isPrint())
        return false;
    const QChar c = text[0];
    if (!accepts(c)) {
        QApplication::beep();
        return true;
    }
    if (!overwrite)
        return false;
    // The accepted characters are ASCII, so the text's bytes are its characters.
    OverwriteState s{field->text().toStdString(), static_cast<std::size_t>(field->cursorPosition()),
                     static_cast<std::size_t>(field->selectedText().size()), std::nullopt};
    if (!overwriteTyping(s, static_cast<unsigned char>(c.unicode())))
        return false;
    field->setText(QString::fromStdString(s.text));
    field->setCursorPosition(static_cast<int>(s.caret));
    return true;
}

} // namespace paydesk
