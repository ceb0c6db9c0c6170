#pragma once

#include "TfmInji.h"
#include "support/PayslipFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <filesystem>
#include <vector>

namespace paydesk::test {

// The print dialog over the payslip fixture period, its settings in a fresh
// folder; no year-to-date amounts, so no yearly file is read.
struct PrintDialogFixture {
    TempDir dir;
    SettingsStore store{dir.path()};
    PayslipFixture data;
    int period = 3;
    std::filesystem::path yearFile = dir.path() / "令和8年給与･賞与.dat";
    std::vector<int> selection{1, 2, 3};
    ScriptedMessages messages;
    TfmInji dialog{PrintSource{data.period, data.header, data.settings, data.layout, store, period, yearFile,
                               [] { return Date{2026, 3, 20}; }, [this] { return selection; }},
                   messages};

    PrintDialogFixture() { data.settings.prnRuikei = false; }
};

} // namespace paydesk::test
