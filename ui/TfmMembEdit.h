#pragma once

#include "FormShell.h"

namespace paydesk {

// The employee editor.
class TfmMembEdit : public FormShell {
public:
    explicit TfmMembEdit(QWidget* parent = nullptr)
        : FormShell("TfmMembEdit", QStringLiteral("社員情報の編集"), parent) {}
};

} // namespace paydesk
