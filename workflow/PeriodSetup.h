#pragma once

#include "EraCalendar.h"
#include "Records.h"
#include "YearlyDataFile.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

// What the period selection does with the files, without its form: the
// list of yearly data files, preparing a new period from earlier data, and
// the reference list to start from when that is impossible.
namespace paydesk {

struct YearlyFileEntry {
    std::string label; // "令和8年": the file name up to and including 年 (UTF-8)
    std::filesystem::path file;
    EraYear era;
    int calendarYear = 0;
};

// Every yearly data file in the folder, of any era and era year, in
// calendar order.
std::vector<YearlyFileEntry> listYearlyFiles(const std::filesystem::path& dataFolder);

// The outcome of preparing the chosen period.
struct PreparedPeriod {
    bool wasSaved = false;  // loaded as it was stored
    bool laterData = false; // a carry-over was discarded because later months are saved
    bool needsReference = false; // nothing usable was carried over
};

// Loads a saved period, or prepares an unsaved one from the previous month
// (for January, December of the previous year's file; for a bonus, the
// latest saved month), discarding a salary carry-over when a later month is
// already saved. The remarks of carried employees are emptied and the
// period's own values zeroed.
PreparedPeriod preparePeriod(const std::filesystem::path& currentFile, const FileHeader& header,
                             int period, PeriodBlock& block);

// Sets the period's scheduled days and hours, and, for a new salary month,
// copies them into every monthly-paid employee's attendance.
void setScheduledDaysAndHours(PeriodBlock& block, int period, bool wasSaved, int days, double hours);

// One saved salary month that a new period can start from.
struct ReferenceEntry {
    std::string text; // "令和8年 3月分給与" (UTF-8)
    std::filesystem::path file;
    int month = 0;
    EraYear era;
};

std::vector<ReferenceEntry> referenceEntries(const std::filesystem::path& dataFolder);

// The entry the reference list starts on: the first month of the current
// era year after the current period, else the last of that year, else the
// first entry.
int preselectedReference(const std::vector<ReferenceEntry>& entries, const EraYear& current, int period);

// Takes the entry's basic info and employees (remarks emptied, period values
// zeroed); returns whether its basic info is set.
bool takeReference(const ReferenceEntry& entry, PeriodBlock& block);

// The cached scheduled days and hours of months 1..12 of a file.
struct MonthSchedule {
    int days = 0;
    double hours = 0;
};
std::array<MonthSchedule, 12> readMonthSchedules(const std::filesystem::path& file);

} // namespace paydesk
