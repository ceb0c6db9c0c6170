#pragma once

#include "EraCalendar.h"
#include "Payroll.h"
#include "PayslipLayout.h"
#include "PeriodSetup.h"
#include "Platform.h"
#include "Records.h"
#include "ReferenceTables.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The open payroll period and what is done with it as a whole: open,
// recalculate all, save, the change check and the questions asked before
// the period is left. The main window and paydesk-cli both work through it;
// it shows nothing itself except through the message interface.
namespace paydesk {

class MessageBox;

class PayrollSession {
public:
    explicit PayrollSession(SettingsStore store) : settings(std::move(store)) {}

    // The settings file and its record (loaded by the settings form).
    SettingsStore settings;
    SettingsRecord record = SettingsRecord::defaults();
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

    // Seams for tests: where the tables are looked for, and today's date.
    std::vector<std::filesystem::path> tableDirs = referenceTableDirs();
    std::function<Date()> today = &paydesk::today;

    bool bonusPeriod() const { return currentPeriod > 12; }

    // The main grid the calculation reads, and how the cell being edited is
    // committed before it does; none for a session without a window.
    void attachGrid(const GridColumnSource* grid, std::function<void()> commitEditing);

    // Opens a stored period of a yearly file as it was saved (the file's
    // header and the block), with the layout of its kind from the profile.
    void openStored(const std::filesystem::path& yearFile, int periodNumber, const ProfileFile& profile);
    // Makes period p of the current yearly file the open one: as stored,
    // carried over from earlier data, or empty. Only a complete read
    // replaces the open period and its number; a failure throws.
    PreparedPeriod preparePeriod(int periodNumber);
    // For a tool without a window (paydesk-cli): the settings record of the
    // profile, the tables from the folders, which must all be there as at the
    // program's start, then the stored period. A missing table, a missing
    // file or one of another size throws IoError naming it.
    void openForTool(const std::filesystem::path& yearFile, int periodNumber, const ProfileFile& profile,
                     std::vector<std::filesystem::path> tableFolders);
    // Loads the layout of the open period's kind.
    void loadLayout(const ProfileFile& profile);

    // A calculation over the open period as it stands.
    Payroll payroll();

    // Commits the grid and recalculates every employee; returns the slots
    // whose bonus income tax cannot be computed.
    std::vector<int> recalculateAll();
    // The same, then offers manual income tax entry for those slots.
    void recalculateAll(MessageBox& messages);

    // Recalculates and writes the period into its yearly file. A failure
    // throws and leaves the file and the header as they were.
    void save(MessageBox& messages);
    // Writes the period as it stands, without recalculating (for a caller
    // that has just recalculated and asks no questions).
    void writePeriod();
    // The same for the operator: a failure is shown as "保存できませんでした。"
    // with the file and the reason; false then.
    bool saveReporting(MessageBox& messages);

    // Whether the recalculated period differs from what is stored. A read
    // failure throws.
    bool dataChanged(MessageBox& messages);

    // The save question, asked until the period is saved or unchanged.
    // False when the period must stay open: the operator cancelled, the
    // save failed or the stored period could not be read. Every failure is
    // shown; the period in memory is kept as it was.
    bool askToSaveChanges(MessageBox& messages);

    // When the open period is paid in a year whose tax tables are not
    // installed: the message naming that year and the tables used instead;
    // empty otherwise. Shown once, as the period is opened.
    std::string taxTableNotice() const;

    // For a salary period, the information message naming the employees
    // whose 介護保険料を徴収 box differs from the age rule for the premium
    // month (the month before the payroll month); empty otherwise.
    std::string nursingCareNotice() const;

private:
    const GridColumnSource* grid_ = nullptr;
    std::function<void()> commitEditing_;
};

// The operator's texts of the month's workflow (UTF-8).
inline constexpr const char* kSaveQuestion = "データが変更されています。保存しますか？";
inline constexpr const char* kReadFailed = "データファイルを読み込めませんでした。";

} // namespace paydesk
