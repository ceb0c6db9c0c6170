#pragma once

#include "FormShell.h"
#include "SettingsStore.h"

namespace paydesk {

// The start-up password entry. Accepted from its creation when no password
// is stored; otherwise only after the right password has been typed.
class TfmInpPass : public FormShell {
public:
    TfmInpPass(const SettingsStore& settings, QWidget* parent = nullptr)
        : FormShell("TfmInpPass", QStringLiteral("パスワード入力"), parent),
          accepted_(settings.listFile().empty()) {}

    bool accepted() const { return accepted_; }

private:
    bool accepted_;
};

} // namespace paydesk
