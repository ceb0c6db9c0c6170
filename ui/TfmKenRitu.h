#pragma once

#include "FormShell.h"

namespace paydesk {

// The health insurance rate list.
class TfmKenRitu : public FormShell {
public:
    explicit TfmKenRitu(QWidget* parent = nullptr)
        : FormShell("TfmKenRitu", QStringLiteral("健康保険料率選択"), parent) {}
};

} // namespace paydesk
