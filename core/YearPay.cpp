#include "YearPay.h"

#include "Codec.h"
#include "FileIo.h"
#include "InputHelpers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace paydesk {
namespace {

using Emp = EmployeeRecord;

constexpr int kDecember = 12;

std::optional<Date> dateInMonth(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return Date{year, month, std::min(day, daysInMonth(year, month))};
}

// A yearly file of the data folder and the calendar year it is named for.
struct YearlyFile {
    std::filesystem::path path;
    int year = 0;
    int eraStart = 0; // orders the two files of an era change year
};

std::vector<YearlyFile> yearlyFilesOf(const std::filesystem::path& folder, int firstYear, int lastYear) {
    std::vector<YearlyFile> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return files;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        throw IoError(folder, systemReason(ec.value()), ec.value());
    for (const std::filesystem::directory_entry& entry : it) {
        const std::optional<EraYear> era = parseYearlyFileName(entry.path().filename().string());
        if (!era || !entry.is_regular_file(ec))
            continue;
        const std::optional<int> year = gregorianYear(era->eraName, era->year);
        if (year && *year >= firstYear && *year <= lastYear)
            files.push_back({entry.path(), *year, gregorianYear(era->eraName, 1).value_or(0)});
    }
    std::ranges::sort(files, {}, [](const YearlyFile& f) { return std::tuple(f.year, f.eraStart, f.path); });
    return files;
}

// One period of the year, located and dated.
struct YearPeriod {
    Date payDate;
    std::size_t file = 0; // index into the files read
    int period = 0;
    bool bonus() const { return period > 12; }
};

// Stored blocks read once each, by file and period.
class BlockCache {
public:
    const PeriodBlock& get(const std::filesystem::path& file, int period) {
        std::unique_ptr<PeriodBlock>& block = blocks_[{file, period}];
        if (!block) {
            block = std::make_unique<PeriodBlock>();
            loadPeriod(file, period, *block);
        }
        return *block;
    }

private:
    std::map<std::pair<std::filesystem::path, int>, std::unique_ptr<PeriodBlock>> blocks_;
};

std::string duplicateCodeWarning(const std::string& code, const std::vector<const EmployeeYear*>& holders) {
    std::string who;
    for (const EmployeeYear* e : holders) {
        if (!who.empty())
            who += "、";
        who += fromCp932(e->name) + " [" + fromCp932(e->recordId) + "]";
    }
    return "社員コード " + fromCp932(code) + " が複数の社員 (" + who +
           ") にあります。同じ人であれば、年間の支給額と税額が分かれて集計されています。";
}

} // namespace

std::optional<Date> periodPayDate(int period, const EraYear& fileEra, const BasicInfo& info,
                                  const FileHeader& header) {
    const std::optional<int> year = gregorianYear(fileEra.eraName, fileEra.year);
    if (!year)
        return std::nullopt;
    if (period >= 1 && period <= 12) {
        if (!info.isSet())
            return std::nullopt;
        const bool nextMonth = info.get(BasicInfo::Int::PaydayNextMonth) == 1;
        const int day = info.get(BasicInfo::Int::Payday);
        if (nextMonth && period == kDecember)
            return dateInMonth(*year + 1, 1, day);
        return dateInMonth(*year, nextMonth ? period + 1 : period, day);
    }
    if (period >= 13 && period <= 15)
        return dateInMonth(*year, header.bonusMonth(period - 12), header.bonusDay(period - 12));
    return std::nullopt;
}

std::optional<int> periodPayYear(int period, const std::filesystem::path& yearFile, const BasicInfo& info,
                                 const FileHeader& header) {
    const std::optional<EraYear> era = parseYearlyFileName(yearFile.filename().string());
    if (!era)
        return std::nullopt;
    if (const std::optional<Date> paid = periodPayDate(period, *era, info, header))
        return paid->year;
    return gregorianYear(era->eraName, era->year);
}

std::int32_t afterSocialOf(const PeriodBlock& block, std::string_view recordId) {
    for (int s = 1; s <= kSlotCount; ++s)
        if (block.employee(s).get(Emp::Text::RecordId) == recordId)
            return block.deduction(s).get(Deduction::AfterSocialInsurance);
    return 0;
}

YearPay collectYearPay(const std::filesystem::path& dataFolder, int year) {
    YearPay result;
    result.year = year;

    // Only a December salary paid in the following month crosses into the
    // next calendar year; every other period is paid in its file's year.
    const std::vector<YearlyFile> candidates = yearlyFilesOf(dataFolder, year - 1, year);
    BlockCache cache;
    std::vector<YearPeriod> periods;
    std::vector<std::filesystem::path> files;
    for (const YearlyFile& f : candidates) {
        const FileHeader header = readHeader(f.path);
        const EraYear era = *parseYearlyFileName(f.path.filename().string());
        const int first = f.year == year ? 1 : kDecember;
        const int last = f.year == year ? kPeriodCount : kDecember;
        bool used = false;
        for (int p = first; p <= last; ++p) {
            if (!header.saved(p))
                continue;
            // A bonus is dated by the header alone.
            PeriodBlock info;
            if (p <= 12)
                readBasicInfo(f.path, p, info);
            const std::optional<Date> date = periodPayDate(p, era, info.basicInfo(), header);
            if (!date || date->year != year)
                continue;
            used = true;
            periods.push_back({*date, files.size(), p});
        }
        if (used)
            files.push_back(f.path);
    }
    // The year's order: by pay date, a salary before a bonus of the same day.
    std::ranges::stable_sort(periods, {}, [](const YearPeriod& y) { return std::tuple(y.payDate, y.bonus()); });

    std::map<std::string, std::size_t> byRecordId;
    for (const YearPeriod& yp : periods) {
        const std::filesystem::path& file = files[yp.file];
        const PeriodBlock& block = cache.get(file, yp.period);
        for (int s = 1; s <= kSlotCount; ++s) {
            const EmployeeRecord emp = block.employee(s);
            if (!emp.inUse())
                continue;
            const std::string recordId = emp.get(Emp::Text::RecordId);
            auto [it, added] = byRecordId.try_emplace(recordId, result.employees.size());
            if (added)
                result.employees.push_back(EmployeeYear{recordId, {}, {}, 0, {}});
            EmployeeYear& e = result.employees[it->second];
            // The latest period's master data describes him.
            e.code = emp.get(Emp::Text::Code);
            e.name = emp.get(Emp::Text::Name);
            e.lastSlot = s;

            const PaymentRecord pay = block.payment(s);
            const DeductionRecord ded = block.deduction(s);
            PayLine line;
            line.payDate = yp.payDate;
            line.file = file;
            line.period = yp.period;
            line.bonus = yp.bonus();
            line.taxablePay = pay.get(Payment::TaxableTotal);
            line.socialInsurance = ded.get(Deduction::SocialInsuranceTotal);
            line.afterSocial = ded.get(Deduction::AfterSocialInsurance);
            line.incomeTax = ded.get(Deduction::IncomeTax);
            line.settlement = ded.get(Deduction::YearEndSettlement);
            line.dependents = emp.get(Emp::Int::TaxDependents);
            line.otsu = emp.get(Emp::Byte::TaxColumn) == 1;
            if (line.bonus) {
                // The figure the bonus's tax was taken by, found as the
                // calculation finds it.
                const int month = bonusBaseMonth(yp.payDate.month);
                const std::filesystem::path baseFile = month < 1 ? previousYearFile(file) : file;
                std::error_code ec;
                if (!baseFile.empty() && std::filesystem::exists(baseFile, ec))
                    line.previousAfterSocial =
                        afterSocialOf(cache.get(baseFile, month < 1 ? kDecember : month), recordId);
            }
            e.lines.push_back(line);
        }
    }
    result.files = std::move(files);

    // Someone deleted and entered again has a second record ID; his year
    // would come out split in two.
    std::map<std::string, std::vector<const EmployeeYear*>> byCode;
    for (const EmployeeYear& e : result.employees)
        if (!e.code.empty())
            byCode[e.code].push_back(&e);
    for (const auto& [code, holders] : byCode)
        if (holders.size() > 1)
            result.warnings.push_back(duplicateCodeWarning(code, holders));
    return result;
}

} // namespace paydesk
