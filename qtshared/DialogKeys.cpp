#include "DialogKeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace paydesk {
namespace {

class DialogKeys : public QObject {
public:
    explicit DialogKeys(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    // Sees the Enter a child left alone on its way up to the dialog.
    bool eventFilter(QObject*, QEvent* event) override {
        if (!isEnterKey(event))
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

} // namespace

bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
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

} // namespace paydesk
