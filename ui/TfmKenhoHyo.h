#pragma once

#include "FormShell.h"

namespace paydesk {

// The health insurance grade table.
class TfmKenhoHyo : public FormShell {
public:
    explicit TfmKenhoHyo(QWidget* parent = nullptr)
        : FormShell("TfmKenhoHyo", QStringLiteral("健康保険等級表"), parent) {}
};

} // namespace paydesk
