#pragma once

#include "AppContext.h"
#include "FormShell.h"

namespace paydesk {

// The common settings form. Creating it loads the settings record, so every
// form created after it and every window event sees the settings.
class TfmConfig : public FormShell {
public:
    explicit TfmConfig(AppContext& ctx, QWidget* parent = nullptr)
        : FormShell("TfmConfig", QStringLiteral("共通設定画面"), parent) {
        ctx.record = ctx.settings.readRecord();
    }
};

} // namespace paydesk
