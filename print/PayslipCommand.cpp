#include "PayslipCommand.h"

#include "Codec.h"
#include "EraCalendar.h"
#include "FileIo.h"
#include "PayrollSession.h"
#include "PayslipFiles.h"
#include "PayslipLayout.h"
#include "Platform.h"
#include "PrintOptions.h"
#include "ProfileFile.h"
#include "ReferenceTables.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"

#include <QGuiApplication>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace paydesk {

namespace fs = std::filesystem;

namespace {

int wholeNumber(const std::string& text, const std::string& option, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
        throw PayslipsUsageError("--" + option + " must be " + std::to_string(low) + ".." +
                                 std::to_string(high) + ": " + text);
    return value;
}

const std::string* find(const std::map<std::string, std::string>& values, const std::string& name) {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

const std::string& required(const std::map<std::string, std::string>& values,
                            const std::string& name) {
    if (const std::string* v = find(values, name))
        return *v;
    throw PayslipsUsageError("missing --" + name);
}

// "\n" written in a shell argument stands for a line break.
std::string commentText(std::string text) {
    for (std::size_t at; (at = text.find("\\n")) != std::string::npos;)
        text.replace(at, 2, "\n");
    return text;
}

std::string twoWide(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d", value);
    return buf;
}

} // namespace

PayslipsCommandOptions parsePayslipsOptions(const std::map<std::string, std::string>& values) {
    PayslipsCommandOptions o;
    o.dataFile = required(values, "data-file");
    o.period = wholeNumber(required(values, "period"), "period", 1, kPeriodCount);
    o.outDir = required(values, "out-dir");
    if (const std::string* f = find(values, "format")) {
        if (*f == "pdf")
            o.format = report::PayslipFileFormat::Pdf;
        else if (*f == "jpeg" || *f == "jpg")
            o.format = report::PayslipFileFormat::Jpeg;
        else
            throw PayslipsUsageError("--format must be pdf or jpeg: " + *f);
    }
    if (const std::string* t = find(values, "form-type"))
        o.formType = wholeNumber(*t, "form-type", 0, report::kFormTypes - 1);
    if (const std::string* s = find(values, "slots")) {
        std::vector<int> slotNumbers;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = s->find(',', from);
            slotNumbers.push_back(
                wholeNumber(s->substr(from, comma - from), "slots", 1, kSlotCount));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        o.slotNumbers = slotNumbers;
    }
    if (const std::string* s = find(values, "settings"))
        o.settingsFile = fs::path(*s);
    if (const std::string* t = find(values, "tables"))
        o.tableDirs = {fs::path(*t)};
    if (const std::string* d = find(values, "pay-date")) {
        int y = 0, m = 0, day = 0;
        char rest = 0;
        if (std::sscanf(d->c_str(), "%4d-%2d-%2d%c", &y, &m, &day, &rest) != 3 ||
            !eraOf(Date{y, m, day}) || m < 1 || m > 12 || day < 1 || day > 31)
            throw PayslipsUsageError("--pay-date must be YYYY-MM-DD: " + *d);
        o.payDate = *d;
    }
    if (const std::string* c = find(values, "comment"))
        o.comment = commentText(*c);
    o.remarksAsComment = find(values, "remarks") != nullptr;
    return o;
}

PayslipsCommandResult runPayslipsCommand(const PayslipsCommandOptions& o) {
    const std::optional<EraYear> era = parseYearlyFileName(o.dataFile.filename().string());
    if (!era)
        throw PayslipsUsageError(
            "--data-file must be named like 令和8年給与･賞与.dat (its era year): " +
            o.dataFile.string());

    const fs::path settingsFile =
        o.settingsFile ? *o.settingsFile : SettingsStore::forCurrentUser().file();
    if (o.settingsFile && !fs::exists(settingsFile))
        throw IoError(settingsFile, "", ENOENT);
    const ProfileFile profile = ProfileFile::load(settingsFile);
    PayrollSession session(SettingsStore::forCurrentUser());
    session.openForTool(o.dataFile, o.period, profile, o.tableDirs.empty() ? referenceTableDirs() : o.tableDirs);
    const PeriodBlock& block = session.period;

    std::vector<int> slotNumbers;
    if (o.slotNumbers) {
        for (int slot : *o.slotNumbers) {
            if (!block.slotInUse(slot) ||
                block.employee(slot).get(EmployeeRecord::Byte::Status) != 1)
                throw PayslipsUsageError("--slots: slot " + std::to_string(slot) +
                                         " holds no 在職 employee");
            slotNumbers.push_back(slot);
        }
    } else {
        for (int slot = 1; slot <= kSlotCount; ++slot)
            if (block.slotInUse(slot) &&
                block.employee(slot).get(EmployeeRecord::Byte::Status) == 1)
                slotNumbers.push_back(slot);
    }

    // Every export works on freshly calculated amounts.
    PayslipsCommandResult result;
    result.manualBonusTax = session.recalculateAll();

    report::PayslipInputs in(session.period, session.header, session.record, session.layout);
    in.currentPeriod = o.period;
    in.era = *era;
    in.yearlyFile = o.dataFile;
    // The form type last used for printing, as the print dialog keeps it.
    const int storedFormType = profile.readInteger("Option", "FormType", 3);
    in.options.formType =
        o.formType
            ? *o.formType
            : (storedFormType >= 0 && storedFormType < report::kFormTypes ? storedFormType : 3);
    if (o.payDate) {
        Date d;
        std::sscanf(o.payDate->c_str(), "%4d-%2d-%2d", &d.year, &d.month, &d.day);
        const EraYear payEra = *eraOf(d);
        in.options.date = {toCp932(payEra.eraName) + " " + twoWide(payEra.year), twoWide(d.month),
                           twoWide(d.day)};
    } else {
        const PaydayTexts t = report::defaultPayDate(o.period, block.basicInfo(), session.header, *era);
        in.options.date = {toCp932(era->eraName) + " " + t.year, t.month, t.day};
    }
    in.options.comment = report::commentLines(o.comment);
    in.options.remarksAsComment = o.remarksAsComment;

    if (!fs::exists(o.outDir)) {
        std::error_code ec;
        fs::create_directories(o.outDir, ec);
        if (ec)
            throw IoError(o.outDir, "", ec.value());
        ::chmod(o.outDir.c_str(), 0700); // payslips are personal data
    }
    const std::vector<report::PayslipFile> plan =
        payslipFilePlan(in, slotNumbers, o.outDir, o.format);
    writePayslipFiles(in, plan, o.format);
    for (const report::PayslipFile& f : plan)
        result.files.push_back(f.path);
    return result;
}

struct PayslipsGuiScope::App {
    int argc = 1;
    char name[16] = "paydesk-cli";
    char* argv[2] = {name, nullptr};
    QGuiApplication app{argc, argv};
};

PayslipsGuiScope::PayslipsGuiScope() {
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = new App;
}

PayslipsGuiScope::~PayslipsGuiScope() {
    delete app_;
}

} // namespace paydesk
