#pragma once

#include "PayslipExport.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The command line's "payslips": the payslip files of a stored period,
// written without the window for payroll run from scripts.
namespace paydesk {

// A command line that asks for something impossible (exit status 2).
class PayslipsUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PayslipsCommandOptions {
    std::filesystem::path dataFile; // a yearly data file, named by its era year
    int period = 0;                 // 1..15
    std::filesystem::path outDir;   // made (private) when missing
    report::PayslipFileFormat format = report::PayslipFileFormat::Pdf;
    std::optional<int> formType;                       // 0..7; else the settings' form type
    std::optional<std::vector<int>> slotNumbers;       // else every 在職 employee
    std::optional<std::filesystem::path> settingsFile; // else the user's
    std::vector<std::filesystem::path> tableDirs;      // empty: the usual places
    std::optional<std::string> payDate;                // "YYYY-MM-DD"; else the period's pay day
    std::string comment;                               // UTF-8, "\n" between lines
    bool remarksAsComment = false;                     // each employee's remarks instead
};

// The options from the command line's values by option name (without the
// dashes): data-file, period, out-dir, format, form-type, slotNumbers, settings,
// tables, pay-date, comment; the flag remarks as "remarks" with any value.
// A missing or malformed value throws PayslipsUsageError.
PayslipsCommandOptions parsePayslipsOptions(const std::map<std::string, std::string>& values);

struct PayslipsCommandResult {
    std::vector<std::filesystem::path> files; // in slot order
    std::vector<int> manualBonusTax;          // slotNumbers whose bonus tax needs a hand
};

// Recalculates the period as the program does before every export and
// writes one file per employee. Needs a QGuiApplication (fonts); see
// PayslipsGuiScope. File errors throw IoError; a slot that is empty or not
// 在職 throws PayslipsUsageError.
PayslipsCommandResult runPayslipsCommand(const PayslipsCommandOptions& options);

// A QGuiApplication on the offscreen platform for the lifetime of the
// object, unless one exists already: drawing text needs the font database,
// a command line has no screen.
class PayslipsGuiScope {
public:
    PayslipsGuiScope();
    ~PayslipsGuiScope();
    PayslipsGuiScope(const PayslipsGuiScope&) = delete;
    PayslipsGuiScope& operator=(const PayslipsGuiScope&) = delete;

private:
    struct App;
    App* app_ = nullptr;
};

} // namespace paydesk
