#pragma once

#include "FormShell.h"

namespace paydesk {

// Picks a saved month to start a new period from.
class TfmRefData : public FormShell {
public:
    explicit TfmRefData(QWidget* parent = nullptr)
        : FormShell("TfmRefData", QStringLiteral("参照データの選択"), parent) {}
};

} // namespace paydesk
