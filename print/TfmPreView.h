#pragma once

#include "FormShell.h"

namespace paydesk {

// The print preview.
class TfmPreView : public FormShell {
public:
    explicit TfmPreView(QWidget* parent = nullptr)
        : FormShell("TfmPreView", QStringLiteral("印刷プレビュー"), parent) {}
};

} // namespace paydesk
