#pragma once

#include "Messages.h"

class QWidget;

namespace paydesk {

// The message boxes of the real screens: Japanese buttons, "\r" as a line
// break, the active window as the parent.
class QtMessageBox : public MessageBox {
public:
    MessageAnswer show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption = {}) override;
    void beep() override;
};

} // namespace paydesk
