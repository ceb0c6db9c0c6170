#pragma once

#include "FormShell.h"

namespace paydesk {

// The salary payslip item layout.
class TfmPrnFormK : public FormShell {
public:
    explicit TfmPrnFormK(QWidget* parent = nullptr)
        : FormShell("TfmPrnFormK", QStringLiteral("給与明細書印刷項目の設定"), parent) {}
};

} // namespace paydesk
