#pragma once

#include "FormShell.h"

namespace paydesk {

// Sets or clears the start-up password.
class TfmSetPass : public FormShell {
public:
    explicit TfmSetPass(QWidget* parent = nullptr)
        : FormShell("TfmSetPass", QStringLiteral("パスワード設定"), parent) {}
};

} // namespace paydesk
