#pragma once

#include "FormShell.h"

namespace paydesk {

// The bonus payslip item layout.
class TfmPrnFormS : public FormShell {
public:
    explicit TfmPrnFormS(QWidget* parent = nullptr)
        : FormShell("TfmPrnFormS", QStringLiteral("賞与明細書印刷項目の設定"), parent) {}
};

} // namespace paydesk
