#pragma once

#include "DialogKeys.h"
#include "TypingRules.h"

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class QDialog;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace paydesk {

class MessageBox;
struct SettingsRecord;

// The typing rules of the forms' numeric fields: Enter moves on, only the
// field's characters are taken (others beep), the overwrite rule when the
// settings ask for it, Ctrl+Delete empties, entering selects the text after
// 150 ms, and leaving checks and reformats the text by the field's format
// code.
class NumericFieldRules : public QObject {
public:
    using Format = std::function<QString(double value)>;

    // allowed: the characters besides the digits ("." or ".:"), format: the
    // text of a value. Owned by the field.
    static NumericFieldRules* install(QLineEdit* field, int formatCode, const QString& allowed, Format format,
                                      const SettingsRecord& settings, MessageBox& messages);

    // Checks and reformats the field's text now.
    void normalise();
    // Called when the field gains the focus, before its text is selected.
    void setOnEnter(std::function<void()> onEnter) { onEnter_ = std::move(onEnter); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    NumericFieldRules(QLineEdit* field, int formatCode, QString allowed, Format format,
                      const SettingsRecord& settings, MessageBox& messages);

    QLineEdit* field_;
    int formatCode_;
    QString allowed_;
    Format format_;
    const SettingsRecord& settings_;
    MessageBox& messages_;
    std::function<void()> onEnter_;
    bool checking_ = false;
};

// Shows a formatted text in a field whose typing length is shorter than its
// format (an amount with separators): the field is widened to hold it.
void showFormatted(QLineEdit* field, const QString& text);

// Text fields: cut on every change to their byte limit in code page 932,
// never splitting a double-byte character; Enter moves on.
void installTextLimit(QLineEdit* field, int maxBytes);

// "%*.*f" by a format code: tens = width, units = decimals.
QString formatByCode(int formatCode, double value);

} // namespace paydesk
