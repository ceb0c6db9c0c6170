#pragma once

#include "EraCalendar.h"
#include "JobCount.h"
#include "ListRows.h"
#include "PageCanvas.h"
#include "Records.h"
#include "SettingsStore.h"

#include <array>
#include <string>
#include <vector>

// The list reports on A4 landscape, one page per call: the employee payroll
// ledger, the monthly payroll list, the bank transfer list, the cash
// denomination table and the employee roster.
namespace paydesk::report {

// What every list reads of the open period.
struct ListInputs {
    ListInputs(const PeriodBlock& p, const SettingsRecord& s) : period(p), settings(s) {}

    const PeriodBlock& period;
    const SettingsRecord& settings;
    int currentPeriod = 1; // 1..15
    EraYear era;           // of the payroll year (UTF-8 era name)
    Date today;            // printed in the page heading
};

// One employee's ledger page; the values come from the stored periods.
void renderLedger(PageCanvas& canvas, const ListInputs& in, int slot,
                  const StoredPeriodReader& read);

struct MonthlyListPage {
    int page = 1;   // 1..sheets
    int sheets = 1; // of the whole job
    ListMode mode = ListMode::Normal;
    std::vector<GroupPage> groupPages; // the page table of the grouped modes
};

// The employees of a page of the monthly list and whether it carries the
// totals column (with the sums of every included employee, of the group in
// the grouped modes).
struct MonthlyListContent {
    std::vector<int> employees; // slots, in column order
    bool totals = false;
    RowValues sums{};
    std::string group; // code page 932; empty in normal mode
};
MonthlyListContent monthlyListContent(const PeriodBlock& period, const MonthlyListPage& page);

void renderMonthlyList(PageCanvas& canvas, const ListInputs& in, const MonthlyListPage& page);

// The included employees of the transfer list (在職, paid by transfer), the
// denomination table (在職, cash, or every 在職 with allPrint) and the roster
// (在職 and 休職).
std::vector<int> transferSlots(const PeriodBlock& period);
std::vector<int> denominationSlots(const PeriodBlock& period, bool allPrint);
std::vector<int> rosterSlots(const PeriodBlock& period);

// The ten denominations, largest first.
inline constexpr std::array<int, 10> kDenominations{10000, 5000, 2000, 1000, 500,
                                                    100,   50,   10,   5,    1};
inline constexpr std::size_t kTwoThousandColumn = 2;

// Greedy breakdown of a cash amount; the 2,000-yen note only when use2k.
// A negative amount breaks down to nothing.
std::array<int, 10> breakDown(std::int64_t amount, bool use2k);

// Sheets of a list of n persons, per pages.
int listSheets(int persons, int perPage);

void renderTransferList(PageCanvas& canvas, const ListInputs& in, int page);
void renderDenominations(PageCanvas& canvas, const ListInputs& in, int page, bool allPrint);
void renderRoster(PageCanvas& canvas, const ListInputs& in, int page);

} // namespace paydesk::report
