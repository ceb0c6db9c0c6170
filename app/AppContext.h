#pragma once

#include "EraCalendar.h"
#include "PayslipLayout.h"
#include "Records.h"
#include "YearlyDataFile.h"
#include "Platform.h"
#include "ReferenceTables.h"
#include "SettingsStore.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace paydesk {

// What the program holds for the whole run, owned by the program entry and
// shared by the main window and the forms.
struct AppContext {
    explicit AppContext(SettingsStore store) : settings(std::move(store)) {}

    SettingsStore settings;
    SettingsRecord record = SettingsRecord::defaults(); // loaded by the settings form
    ReferenceTables tables;

    std::filesystem::path dataFolder;      // settings folder + "Data/"
    std::filesystem::path currentYearFile; // data folder + yearly file name
    int currentPeriod = 0;                 // 1..15; 0 until first chosen
    FileHeader header;                     // of the current yearly data file
    PeriodBlock period;                    // the open period
    PayslipLayout layout;                  // active for the open period's kind

    bool startupGuard = false;   // from creation until the first period is open
    bool skipSave = false;       // set by a completed restore
    bool settingsNeeded = false; // a new period had nothing to start from
    std::string shortVersion;    // "3.01"

    // Seams for tests: where the tables are looked for, and today's date.
    std::vector<std::filesystem::path> tableDirs = referenceTableDirs();
    std::function<Date()> today = &paydesk::today;
};

} // namespace paydesk
