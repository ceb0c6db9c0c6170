#pragma once

#include "FormShell.h"

namespace paydesk {

// The folder dialog of backup and restore; callers replace the caption.
class TfmFolder : public FormShell {
public:
    explicit TfmFolder(QWidget* parent = nullptr)
        : FormShell("TfmFolder", QStringLiteral("データ保存場所の変更"), parent) {}
};

} // namespace paydesk
