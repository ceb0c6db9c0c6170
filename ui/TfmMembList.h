#pragma once

#include "FormShell.h"
#include "SettingsStore.h"

namespace paydesk {

// The employee list; its size is kept in the settings between runs.
class TfmMembList : public FormShell {
public:
    TfmMembList(const SettingsStore& settings, QWidget* parent = nullptr)
        : FormShell("TfmMembList", QStringLiteral("社員一覧リスト"), parent) {
        WindowPlacement w = settings.readWindow();
        resize(w.membListWidth, w.membListHeight);
    }
};

} // namespace paydesk
