#include "PeriodSetup.h"

#include "ConfigSettings.h"
#include "FileIo.h"

#include <algorithm>
#include <cstdio>

namespace paydesk {
namespace {

void emptyRemarks(PeriodBlock& block) {
    for (int slot = 1; slot <= kSlotCount; ++slot)
        block.employee(slot).set(EmployeeRecord::Text::Remarks, "");
}

// A period carried over from a file written before 子ども・子育て支援金 has
// no rate for it: it starts from today's, like a new period's other rates.
void carryChildSupportRate(PeriodBlock& block) {
    BasicInfo info = block.basicInfo();
    if (info.isSet() && info.get(BasicInfo::Real::ChildSupportRate) == 0)
        info.set(BasicInfo::Real::ChildSupportRate, kChildSupportRate);
}

} // namespace

std::vector<YearlyFileEntry> listYearlyFiles(const std::filesystem::path& dataFolder) {
    std::vector<YearlyFileEntry> files;
    // A folder that cannot be read is reported, not shown as empty: an
    // empty list would look like lost data.
    std::error_code ec;
    std::filesystem::directory_iterator it(dataFolder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue;
        const std::string name = entry.path().filename().string();
        auto era = parseYearlyFileName(name);
        if (!era || era->year > 99)
            continue;
        const std::size_t nen = name.find("年");
        files.push_back({name.substr(0, nen + std::string("年").size()), entry.path(), *era,
                         *gregorianYear(era->eraName, era->year)});
    }
    if (ec)
        throw IoError(dataFolder, "", ec.value());
    // The same calendar year under two eras (平成31 and 令和1) keeps the
    // older era first.
    std::sort(files.begin(), files.end(), [](const YearlyFileEntry& a, const YearlyFileEntry& b) {
        if (a.calendarYear != b.calendarYear)
            return a.calendarYear < b.calendarYear;
        return gregorianYear(a.era.eraName, 1) < gregorianYear(b.era.eraName, 1);
    });
    return files;
}

PreparedPeriod preparePeriod(const std::filesystem::path& currentFile, const FileHeader& header,
                             int period, PeriodBlock& block) {
    PreparedPeriod result;
    if (header.saved(period)) {
        loadPeriod(currentFile, period, block);
        result.wasSaved = true;
        return result;
    }
    block.clear();
    std::filesystem::path sourceFile = currentFile;
    int source = 0;
    if (period == 1) {
        if (auto era = parseYearlyFileName(currentFile.filename().string())) {
            std::filesystem::path previous = currentFile.parent_path() / previousYearFileName(*era);
            std::error_code ec;
            if (std::filesystem::exists(previous, ec)) {
                sourceFile = previous;
                source = 12;
            }
        }
    } else if (period > 12) {
        for (int month = 12; month >= 1 && source == 0; --month)
            if (header.saved(month))
                source = month;
    } else {
        source = period - 1;
    }
    if (source != 0) {
        readCarryOver(sourceFile, source, block);
        emptyRemarks(block);
    }
    if (period <= 12 && block.basicInfo().isSet()) {
        for (int month = period; month <= 12; ++month) {
            if (header.saved(month)) {
                block.clearBasicInfo();
                block.clearEmployees();
                result.laterData = true;
                break;
            }
        }
    }
    block.clearPeriodValues();
    carryChildSupportRate(block);
    result.needsReference = !block.basicInfo().isSet();
    return result;
}

void setScheduledDaysAndHours(PeriodBlock& block, int period, bool wasSaved, int days, double hours) {
    BasicInfo info = block.basicInfo();
    info.set(BasicInfo::Int::ScheduledDays, days);
    info.set(BasicInfo::Real::ScheduledHours, hours);
    if (wasSaved || period > 12)
        return;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (block.slotInUse(slot) && block.employee(slot).get(EmployeeRecord::Byte::PayForm) == 1) {
            block.attendance(slot).set(Attendance::ScheduledDays, days);
            block.attendance(slot).set(Attendance::ScheduledHours, hours);
        }
    }
}

std::vector<ReferenceEntry> referenceEntries(const std::filesystem::path& dataFolder) {
    std::vector<ReferenceEntry> entries;
    for (const YearlyFileEntry& file : listYearlyFiles(dataFolder)) {
        const FileHeader header = readHeader(file.file);
        for (int month = 1; month <= 12; ++month) {
            if (!header.saved(month))
                continue;
            char text[64];
            std::snprintf(text, sizeof text, "%2d月分給与", month);
            entries.push_back({file.label + text, file.file, month, file.era});
        }
    }
    return entries;
}

int preselectedReference(const std::vector<ReferenceEntry>& entries, const EraYear& current, int period) {
    int selected = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ReferenceEntry& e = entries[i];
        if (e.era.eraName == current.eraName && e.era.year == current.year) {
            selected = static_cast<int>(i);
            if (e.month > period)
                break;
        }
    }
    return selected;
}

bool takeReference(const ReferenceEntry& entry, PeriodBlock& block) {
    block.clear();
    readCarryOver(entry.file, entry.month, block);
    emptyRemarks(block);
    block.clearPeriodValues();
    carryChildSupportRate(block);
    return block.basicInfo().isSet();
}

std::array<MonthSchedule, 12> readMonthSchedules(const std::filesystem::path& file) {
    std::array<MonthSchedule, 12> months{};
    PeriodBlock block;
    for (int month = 1; month <= 12; ++month) {
        readBasicInfo(file, month, block);
        months[static_cast<std::size_t>(month - 1)] = {block.basicInfo().get(BasicInfo::Int::ScheduledDays),
                                                      block.basicInfo().get(BasicInfo::Real::ScheduledHours)};
    }
    return months;
}

} // namespace paydesk
