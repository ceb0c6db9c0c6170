#pragma once

#include "FormShell.h"

namespace paydesk {

// The print dialog of every report.
class TfmInji : public FormShell {
public:
    explicit TfmInji(QWidget* parent = nullptr)
        : FormShell("TfmInji", QStringLiteral("帳票の印刷"), parent) {}
};

} // namespace paydesk
