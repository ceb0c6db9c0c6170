#pragma once

#include <string>
#include <string_view>

// Every report to the operator goes through this interface: a modal box of
// one of four kinds with fixed buttons. Texts are UTF-8; "\r" inside a text
// is a line break of the message. Tests put a scripted implementation here.
namespace paydesk {

enum class MessageKind { Error, Warning, Information, Confirmation };
enum class MessageButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

class MessageBox {
public:
    virtual ~MessageBox() = default;

    // Shows the box and returns the button chosen. An empty caption means
    // the box's kind names it.
    virtual MessageAnswer show(MessageKind kind, std::string_view text, MessageButtons buttons,
                               std::string_view caption = {}) = 0;

    void error(std::string_view text) { show(MessageKind::Error, text, MessageButtons::Ok); }
    void warning(std::string_view text) { show(MessageKind::Warning, text, MessageButtons::Ok); }
    void information(std::string_view text) {
        show(MessageKind::Information, text, MessageButtons::Ok);
    }
    // Yes/No question; true for Yes.
    bool confirm(std::string_view text) {
        return show(MessageKind::Confirmation, text, MessageButtons::YesNo) == MessageAnswer::Yes;
    }
    // The warning sound that some questions come with.
    virtual void beep() {}

    // Yes/No/Cancel question.
    MessageAnswer confirmWithCancel(std::string_view text) {
        return show(MessageKind::Confirmation, text, MessageButtons::YesNoCancel);
    }
};

} // namespace paydesk
