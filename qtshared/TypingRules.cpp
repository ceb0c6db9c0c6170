#include "TypingRules.h"

#include "InputHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace paydesk {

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
