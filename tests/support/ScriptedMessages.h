#pragma once

#include "Messages.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace paydesk::test {

// Records every message and answers questions from a script. A question
// with no scripted answer fails the test rather than guessing.
class ScriptedMessages : public MessageBox {
public:
    struct Shown {
        MessageKind kind;
        std::string text;
        MessageButtons buttons;
        std::string caption;
    };

    void answer(MessageAnswer a) { answers_.push_back(a); }

    MessageAnswer show(MessageKind kind, std::string_view text, MessageButtons buttons,
                       std::string_view caption = {}) override {
        shown.push_back({kind, std::string(text), buttons, std::string(caption)});
        if (onShow)
            onShow();
        if (buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        if (answers_.empty())
            throw std::logic_error("unscripted question: " + std::string(text));
        MessageAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& s : shown)
            t.push_back(s.text);
        return t;
    }

    void beep() override { ++beeps; }

    std::vector<Shown> shown;
    int beeps = 0;
    // Runs as each message shows, e.g. to take the focus as a real box does.
    std::function<void()> onShow;

private:
    std::deque<MessageAnswer> answers_;
};

} // namespace paydesk::test
