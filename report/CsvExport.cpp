#include "CsvExport.h"

#include "Codec.h"

#include <algorithm>
#include <cstdio>

namespace paydesk::report {
namespace {

using Emp = EmployeeRecord;

constexpr const char* kEol = "\r\n";

std::string number(std::int64_t v) {
    return std::to_string(v);
}

// Amounts of every row, each followed by "," except the last.
std::string valueFields(const RowValues& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        out += number(v[i]);
        if (i + 1 < v.size())
            out += ',';
    }
    return out;
}

std::vector<std::string> groupsOf(const PeriodBlock& period, ListMode mode) {
    std::vector<std::string> groups;
    if (mode == ListMode::ByClass) {
        for (const char* name : {"役員", "一般社員", "臨時社員", "パート", "アルバイト"})
            groups.push_back(sj(name));
        return groups;
    }
    for (int s : packedSlotsWhere(period, [](const EmployeeRecord& e) {
             return e.get(Emp::Byte::Status) == kInService;
         })) {
        const std::string d = period.employee(s).get(Emp::Text::Department);
        if (std::find(groups.begin(), groups.end(), d) == groups.end())
            groups.push_back(d);
    }
    return groups;
}

} // namespace

std::string csvField(std::string_view cp932) {
    // Only whole bytes below 0x80 are tested: a trail byte of a double-byte
    // character is never a comma, a quote or a line break in code page 932
    // (its trail bytes start at 0x40).
    if (cp932.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(cp932);
    std::string out = "\"";
    for (char ch : cp932) {
        out += ch;
        if (ch == '"')
            out += '"';
    }
    return out + "\"";
}

std::string monthlyListCsv(const PeriodBlock& period, const SettingsRecord& settings,
                           ListMode mode) {
    std::string out = sj("氏名,");
    for (std::size_t i = 0; i < listRows().size(); ++i) {
        out += csvField(rowLabel(listRows()[i], settings));
        if (i + 1 < listRows().size())
            out += ',';
    }
    out += kEol;

    const std::vector<std::string> groups =
        mode == ListMode::Normal ? std::vector<std::string>{std::string()} : groupsOf(period, mode);
    for (const std::string& group : groups) {
        RowValues sums{};
        int members = 0;
        for (int s = 1; s <= kSlotCount && period.slotInUse(s); ++s) {
            const EmployeeRecord e = period.employee(s);
            if (e.get(Emp::Byte::Status) != kInService)
                continue;
            if (mode != ListMode::Normal &&
                (mode == ListMode::ByClass ? classText(e) : e.get(Emp::Text::Department)) != group)
                continue;
            const RowValues v = rowValues(period, s);
            for (std::size_t i = 0; i < v.size(); ++i)
                sums[i] += v[i];
            ++members;
            out += csvField(e.get(Emp::Text::Name)) + "," + valueFields(v) + kEol;
        }
        if (members > 0)
            out += (mode == ListMode::Normal ? sj("合計,")
                                             : csvField(sj("合計[") + group + "]") + ",") +
                   valueFields(sums) + kEol;
    }
    return out;
}

std::string ledgerCsv(const LedgerData& data, const SettingsRecord& settings) {
    std::string out = ",";
    for (int p = 1; p <= 15; ++p)
        out += csvField(ledgerPeriodLabel(p, settings)) + ",";
    out += sj("合計") + kEol;
    for (std::size_t i = 0; i < listRows().size(); ++i) {
        out += csvField(rowLabel(listRows()[i], settings)) + ",";
        for (const RowValues& period : data.periods)
            out += number(period[i]) + ",";
        out += number(data.totals[i]) + "," + kEol;
    }
    return out;
}

std::string ledgerFileName(int slot, std::string_view nameCp932, std::string_view chosenNameCp932) {
    char no[16];
    std::snprintf(no, sizeof no, "%3d", slot);
    std::string name = cutToByteLimit(nameCp932, 16);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::size_t lead = 0;
    while (lead < name.size() && name[lead] == ' ')
        ++lead;
    name.erase(0, lead);
    const std::string safe = sj("＿");
    std::string out;
    std::string_view rest = name;
    for (std::size_t i = 0; i < rest.size();) {
        const unsigned char b = static_cast<unsigned char>(rest[i]);
        if (isLeadByte(b) && i + 1 < rest.size()) {
            out.append(rest.substr(i, 2));
            i += 2;
        } else {
            if (b == '/' || b == 0)
                out += safe;
            else
                out += rest[i];
            ++i;
        }
    }
    return std::string(no) + out + "_" + std::string(chosenNameCp932);
}

} // namespace paydesk::report
