#pragma once

#include <QChar>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace paydesk {

// The typing rules every numeric edit shares: Ctrl+Delete empties the
// field; a typed character that accepts() refuses beeps and is dropped; an
// accepted one follows the overwrite rule when overwrite is on. Returns true
// when the key was consumed.
bool applyTypingRules(QLineEdit* field, const QKeyEvent* key, const std::function<bool(QChar)>& accepts,
                      bool overwrite);

} // namespace paydesk
