#include "YearEndSession.h"

#include "Codec.h"
#include "FileIo.h"
#include "InputHelpers.h"
#include "NursingCare.h"
#include "Payroll.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace paydesk {
namespace {

using Emp = EmployeeRecord;

// A yyyymmdd value of the employee record; none for 0 or a value that is no
// date.
std::optional<Date> recordDate(std::int32_t yyyymmdd) {
    const Date d{yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100};
    if (yyyymmdd <= 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return std::nullopt;
    return d;
}

std::string dateOrDash(const std::optional<Date>& d) {
    return d ? isoDate(*d) : std::string("-");
}

std::map<std::string, std::int64_t> boxesOf(const YearEndResult& r) {
    std::map<std::string, std::int64_t> boxes;
    for (const YearEndBox& box : yearEndBoxes())
        boxes[box.key] = r.*box.member;
    return boxes;
}

// The yearly file that carries a settlement in the given period: January is
// the first pay after the tax year, so it lies in the next year's file; every
// other period in the tax year's own.
std::filesystem::path settlementFile(const std::filesystem::path& folder, int taxYear, int period) {
    return folder / (period == 1 ? yearlyFileName(Date{taxYear + 1, 1, 1})
                                 : yearlyFileName(Date{taxYear, 12, 31}));
}

int slotOf(const PeriodBlock& block, std::string_view recordId) {
    for (int slot = 1; slot <= kSlotCount; ++slot)
        if (block.slotInUse(slot) && block.employee(slot).get(Emp::Text::RecordId) == recordId)
            return slot;
    return 0;
}

} // namespace

YearEndSession::YearEndSession(std::filesystem::path dataFolder, int taxYear)
    : dataFolder_(std::move(dataFolder)), taxYear_(taxYear) {}

std::filesystem::path YearEndSession::sideFile() const {
    return dataFolder_ / yearEndFileName(taxYear_);
}

void YearEndSession::load() {
    YearPay pay = collectYearPay(dataFolder_, taxYear_);
    YearEndData data = readYearEndFile(sideFile(), taxYear_);
    pay_ = std::move(pay);
    data_ = std::move(data);
    employees_.clear();
    readRecordFacts();
}

// Birth date and the dates of the record as the last pay of the year has
// them; 役員 when any pay of the year found him one.
void YearEndSession::readRecordFacts() {
    std::map<std::string, RecordFacts> facts;
    std::map<std::pair<std::filesystem::path, int>, PeriodBlock> blocks;
    const auto blockOf = [&](const PayLine& line) -> const PeriodBlock& {
        auto [it, added] = blocks.try_emplace({line.file, line.period});
        if (added)
            readCarryOver(line.file, line.period, it->second);
        return it->second;
    };
    for (const EmployeeYear& e : pay_.employees) {
        RecordFacts& f = facts[e.recordId];
        for (const PayLine& line : e.lines) {
            const PeriodBlock& block = blockOf(line);
            const int slot = slotOf(block, e.recordId);
            if (!slot)
                continue;
            const EmployeeRecord record = block.employee(slot);
            f.officer = f.officer || record.get(Emp::Byte::Category) == 1;
            f.birthDate = birthDate(record);
            f.hiredOn = recordDate(record.get(Emp::Int::HiredOn));
            f.leftOn = recordDate(record.get(Emp::Int::LeftOn));
        }
    }
    facts_ = std::move(facts);
}

namespace {

// The deferral test compares the last salary of the year, net of social
// insurance and income tax, with the average of the January to November
// salaries; with no December salary the year's last salary stands for it.
DeferralAdvice deferralOf(const EmployeeYear& year, int taxYear, std::int64_t shortfall) {
    std::int64_t sum = 0, count = 0;
    const PayLine* last = nullptr;
    for (const PayLine& line : year.lines) {
        if (line.bonus || line.payDate.year != taxYear)
            continue;
        if (line.payDate.month <= 11) {
            sum += line.afterSocial - line.incomeTax;
            ++count;
        }
        last = &line;
    }
    if (count == 0 || last == nullptr)
        return {};
    return deferralAdvice(shortfall, sum / count, last->afterSocial - last->incomeTax);
}

} // namespace

void YearEndSession::compute() {
    std::vector<EmployeeYearEnd> all;
    all.reserve(pay_.employees.size());
    for (const EmployeeYear& year : pay_.employees) {
        EmployeeYearEnd e;
        e.pay = year;
        if (auto it = data_.employees.find(year.recordId); it != data_.employees.end())
            e.declarations = &it->second;

        YearEndInput& in = e.input;
        in.taxYear = taxYear_;
        if (e.declarations)
            in.declarations = *e.declarations;
        in.declarations.recordId = year.recordId;
        for (const PayLine& line : year.lines) {
            in.pay.pay += line.taxablePay;
            // The settlement itself is no withholding of the year.
            in.pay.withheld += line.incomeTax;
            in.pay.socialInsurance += line.socialInsurance;
        }
        if (!year.lines.empty())
            in.pay.otsuAtLastPay = year.lines.back().otsu;
        const RecordFacts facts =
            facts_.count(year.recordId) ? facts_.at(year.recordId) : RecordFacts{};
        in.pay.officer = facts.officer;
        in.birthDate = facts.birthDate;
        in.hiredOn = facts.hiredOn ? facts.hiredOn : in.declarations.hiredOn;
        in.leftOn = facts.leftOn ? facts.leftOn : in.declarations.leftOn;
        // Someone who left after his December pay had the whole year's pay
        // here and is adjusted like the others.
        if (in.leftOn && !year.lines.empty()) {
            const Date& lastPay = year.lines.back().payDate;
            in.diedOrLeftAfterLastPay =
                lastPay.year == taxYear_ && lastPay.month == 12 && *in.leftOn >= lastPay;
        }

        e.result = computeYearEnd(in);
        if (e.result.adjusted && e.result.b27 > 0)
            e.deferral = deferralOf(year, taxYear_, e.result.b27);
        all.push_back(std::move(e));
    }
    employees_ = std::move(all);
}

const EmployeeYearEnd* YearEndSession::byCode(std::string_view codeCp932) const {
    for (const EmployeeYearEnd& e : employees_)
        if (e.pay.code == codeCp932)
            return &e;
    return nullptr;
}

const EmployeeYearEnd* YearEndSession::byRecordId(std::string_view recordId) const {
    for (const EmployeeYearEnd& e : employees_)
        if (e.pay.recordId == recordId)
            return &e;
    return nullptr;
}

std::string YearEndSession::inputHash(const EmployeeYearEnd& e) const {
    // The declarations as the side file writes them, so that any declared
    // figure counts; the employer's part and the stored results stay out.
    std::string text;
    if (e.declarations) {
        YearEndData own;
        own.taxYear = taxYear_;
        own.employees[e.pay.recordId] = *e.declarations;
        text = formatYearEndData(own);
    } else {
        text = "no declarations\n";
    }
    const RecordFacts facts =
        facts_.count(e.pay.recordId) ? facts_.at(e.pay.recordId) : RecordFacts{};
    text += "record " + e.pay.recordId + " birth " + dateOrDash(facts.birthDate) + " hired " +
            dateOrDash(facts.hiredOn) + " left " + dateOrDash(facts.leftOn) + " officer " +
            (facts.officer ? "1" : "0") + "\n";
    // The pay lines by what the computation reads of them. The settlement
    // is left out: writing it after 確定 must not make the result stale.
    for (const PayLine& line : e.pay.lines) {
        text += "pay " + isoDate(line.payDate) + " " + line.file.filename().string() + " " +
                std::to_string(line.period) + (line.bonus ? " bonus " : " salary ") +
                std::to_string(line.taxablePay) + " " + std::to_string(line.socialInsurance) + " " +
                std::to_string(line.afterSocial) + " " + std::to_string(line.incomeTax) + " " +
                std::to_string(line.dependents) + (line.otsu ? " otsu" : " kou") + "\n";
    }
    if (::sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string hash = "sha256:";
    static const char* const kHex = "0123456789abcdef";
    for (unsigned char b : digest) {
        hash += kHex[b >> 4];
        hash += kHex[b & 15];
    }
    return hash;
}

void YearEndSession::fix(const Date& on, const std::vector<std::string>& recordIds) {
    YearEndData data = data_;
    for (const EmployeeYearEnd& e : employees_) {
        if (!recordIds.empty() &&
            std::find(recordIds.begin(), recordIds.end(), e.pay.recordId) == recordIds.end())
            continue;
        StoredYearEndResult& stored = data.results[e.pay.recordId];
        stored.fixedOn = on;
        stored.boxes = boxesOf(e.result);
        stored.inputHash = inputHash(e);
    }
    // Memory changes only once the file holds the results.
    writeYearEndFile(sideFile(), data);
    data_.results = std::move(data.results);
}

std::vector<YearEndDifference> YearEndSession::reconcile() const {
    std::vector<YearEndDifference> differences;
    for (const auto& [recordId, stored] : data_.results) {
        YearEndDifference d;
        d.recordId = recordId;
        const EmployeeYearEnd* e = byRecordId(recordId);
        // An employee no longer in the year's pay has nothing left of his result.
        const std::map<std::string, std::int64_t> now =
            e ? boxesOf(e->result) : std::map<std::string, std::int64_t>{};
        if (e)
            d.name = fromCp932(e->pay.name);
        d.stale = !e || inputHash(*e) != stored.inputHash;
        for (const YearEndBox& box : yearEndBoxes()) {
            const auto s = stored.boxes.find(box.key);
            const std::int64_t before = s == stored.boxes.end() ? 0 : s->second;
            const auto n = now.find(box.key);
            const std::int64_t after = n == now.end() ? 0 : n->second;
            if (before != after)
                d.boxes[box.key] = {before, after};
        }
        if (d.stale || !d.boxes.empty())
            differences.push_back(std::move(d));
    }
    return differences;
}

std::vector<std::string> YearEndSession::writeSettlements() {
    struct Target {
        const EmployeeYearEnd* employee;
        std::filesystem::path file;
        int period;
    };
    std::vector<Target> targets;
    for (const EmployeeYearEnd& e : employees_) {
        const int period = e.input.declarations.settlementPeriod;
        if (!e.result.adjusted || period < 1 || period > kPeriodCount)
            continue;
        targets.push_back({&e, settlementFile(dataFolder_, taxYear_, period), period});
    }

    // Everything is read before the first write, so that a file that cannot
    // be read leaves every file as it was.
    std::map<std::filesystem::path, FileHeader> headers;
    std::map<std::pair<std::filesystem::path, int>, PeriodBlock> blocks;
    for (const Target& t : targets) {
        if (!headers.count(t.file)) {
            if (!std::filesystem::exists(t.file))
                continue;
            headers[t.file] = readHeader(t.file);
        }
        if (!headers[t.file].saved(t.period) || blocks.count({t.file, t.period}))
            continue;
        loadPeriod(t.file, t.period, blocks[{t.file, t.period}]);
    }
    const std::map<std::pair<std::filesystem::path, int>, PeriodBlock> originals = blocks;

    std::vector<std::string> written;
    for (const Target& t : targets) {
        auto it = blocks.find({t.file, t.period});
        if (it == blocks.end())
            continue;
        const int slot = slotOf(it->second, t.employee->pay.recordId);
        if (!slot)
            continue;
        const std::int64_t settlement = t.employee->result.b27;
        if (settlement < INT32_MIN || settlement > INT32_MAX)
            throw std::out_of_range("settlement out of range");
        // Replaces any settlement there in 控除合計 too, and marks it entered
        // so that a recalculation keeps it.
        setYearEndSettlement(it->second, slot, static_cast<std::int32_t>(settlement));
        written.push_back(fromCp932(t.employee->pay.name));
    }

    std::vector<std::pair<std::filesystem::path, int>> saved;
    try {
        for (const auto& [key, block] : blocks) {
            if (!periodDataDiffers(block, originals.at(key)))
                continue;
            savePeriod(key.first, headers.at(key.first), key.second, block);
            saved.push_back(key);
        }
    } catch (...) {
        // Puts back what was already written; the first error is the one
        // the operator sees.
        for (const auto& key : saved) {
            try {
                savePeriod(key.first, headers.at(key.first), key.second, originals.at(key));
            } catch (...) {
            }
        }
        throw;
    }
    return written;
}

void YearEndSession::saveDeclarations() {
    writeYearEndFile(sideFile(), data_);
}

} // namespace paydesk
