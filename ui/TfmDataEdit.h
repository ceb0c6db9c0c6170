#pragma once

#include "FormShell.h"

namespace paydesk {

// One employee's whole period on one screen.
class TfmDataEdit : public FormShell {
public:
    explicit TfmDataEdit(QWidget* parent = nullptr)
        : FormShell("TfmDataEdit", QStringLiteral("詳細入力画面"), parent) {}
};

} // namespace paydesk
