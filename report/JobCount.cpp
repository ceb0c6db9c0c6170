#include "JobCount.h"

#include "Codec.h"
#include "Payslip.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace paydesk::report {
namespace {

using Emp = EmployeeRecord;

const std::array<const char*, 5> kClasses{"役員", "一般社員", "臨時社員", "パート", "アルバイト"};

constexpr int kInService = 1; // 在職
constexpr int kOnLeave = 2;   // 休職

std::string fmt(const char* format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

template <typename Pred>
std::vector<int> slotsWhere(const PeriodBlock& period, Pred pred) {
    std::vector<int> slots;
    for (int s = 1; s <= kSlotCount && period.slotInUse(s); ++s)
        if (pred(period.employee(s)))
            slots.push_back(s);
    return slots;
}

std::string periodName(int period, const std::string& tokuSyoyo) {
    if (period == 13)
        return "夏期賞与";
    if (period == 14)
        return "冬季賞与";
    if (period == 15)
        return fromCp932(tokuSyoyo);
    return fmt("%d月分･給与", period);
}

} // namespace

std::string classText(const EmployeeRecord& e) {
    const int index = e.get(Emp::Byte::Category);
    return index >= 1 && index <= 5 ? sj(kClasses[static_cast<std::size_t>(index - 1)]) : e.get(Emp::Text::CategoryText);
}

JobCount countJob(const PeriodBlock& period, const JobQuery& q) {
    JobCount c;
    auto status = [](const EmployeeRecord& e) { return static_cast<int>(e.get(Emp::Byte::Status)); };
    switch (q.kind) {
    case ReportKind::Roster: {
        c.persons = static_cast<int>(
            slotsWhere(period, [&](const EmployeeRecord& e) { return status(e) == kInService || status(e) == kOnLeave; })
                .size());
        c.sheets = (c.persons - 1) / 10 + 1;
        c.panelText = fmt(" %2d枚 [%d名]", c.sheets, c.persons);
        break;
    }
    case ReportKind::Payslips:
        c.persons = q.selected;
        c.sheets = payslipSheetCount(q.formType, q.selected);
        c.panelText = fmt(" %d枚 [%d名]", c.sheets, c.persons);
        break;
    case ReportKind::Ledger:
        c.persons = c.sheets = q.selected;
        c.panelText = fmt(" %d枚", c.sheets);
        break;
    case ReportKind::MonthlyList: {
        const std::vector<int> working =
            slotsWhere(period, [&](const EmployeeRecord& e) { return status(e) == kInService; });
        c.persons = static_cast<int>(working.size());
        if (q.mode == ListMode::Normal) {
            c.sheets = c.persons / 10 + 1; // a full last page is followed by the totals page
        } else {
            std::vector<std::string> groups;
            if (q.mode == ListMode::ByClass) {
                for (const char* name : kClasses)
                    groups.push_back(sj(name));
            } else {
                for (int s : working) {
                    const std::string d = period.employee(s).get(Emp::Text::Department);
                    if (std::find(groups.begin(), groups.end(), d) == groups.end())
                        groups.push_back(d);
                }
            }
            for (const std::string& g : groups) {
                std::vector<int> members;
                for (int s : working) {
                    const EmployeeRecord e = period.employee(s);
                    if ((q.mode == ListMode::ByClass ? classText(e) : e.get(Emp::Text::Department)) == g)
                        members.push_back(s);
                }
                if (members.empty())
                    continue;
                const int pages = static_cast<int>(members.size()) / 10 + 1;
                for (int i = 1; i <= pages && static_cast<int>(c.pages.size()) < kMaxGroupPages; ++i) {
                    const std::size_t first = static_cast<std::size_t>((i - 1) * 10);
                    const std::string id =
                        first < members.size() ? period.employee(members[first]).get(Emp::Text::RecordId) : std::string();
                    c.pages.push_back({g, id, i == pages});
                }
            }
            c.sheets = static_cast<int>(c.pages.size());
        }
        c.panelText = fmt(" %2d枚 [%d名、%s]", c.sheets, c.persons, periodName(q.period, q.tokuSyoyo).c_str());
        break;
    }
    case ReportKind::TransferList:
    case ReportKind::Denominations: {
        const bool cashList = q.kind == ReportKind::Denominations;
        c.persons = static_cast<int>(slotsWhere(period, [&](const EmployeeRecord& e) {
                                         if (status(e) != kInService)
                                             return false;
                                         const bool cash = e.get(Emp::Byte::PaymentMethod) == 1;
                                         return cashList ? (cash || q.allPrint) : !cash;
                                     }).size());
        c.sheets = (c.persons - 1) / 30 + 1;
        c.panelText = fmt(" %2d枚 [%d名]", c.sheets, c.persons);
        break;
    }
    }
    return c;
}

} // namespace paydesk::report
