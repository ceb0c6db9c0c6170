#include "MemberList.h"

#include "Codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <tuple>

namespace paydesk {

const std::array<const char*, 5> kCategoryNames{"役員", "一般社員", "臨時社員", "パート", "アルバイト"};
const std::array<const char*, 3> kPayFormNames{"月給", "日給", "時間給"};
const std::array<const char*, 3> kStatusNames{"在職", "休職", "退職"};

namespace {

using Emp = EmployeeRecord;

// "%-Ns": left-aligned and padded with blanks to N bytes.
std::string padded(const std::string& cp932, std::size_t width) {
    std::string s = cp932;
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

template <std::size_t N>
std::string listItem(const std::array<const char*, N>& names, int value) {
    return value >= 1 && value <= static_cast<int>(N) ? toCp932(names[static_cast<std::size_t>(value - 1)]) : "";
}

std::string twoDigitsOrBlank(int v) {
    if (v == 0)
        return "  ";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%.2d", v);
    return buf;
}

std::string sortKey(const std::string& line, MemberSort mode) {
    const auto part = [&](std::size_t from, std::size_t to) {
        return from >= line.size() ? std::string() : line.substr(from, std::min(to, line.size()) - from);
    };
    switch (mode) {
    case MemberSort::Name:
        return part(5, 23) + part(0, 5) + part(23, line.size());
    case MemberSort::Category:
        return part(23, 35) + part(1, 23) + part(35, line.size());
    case MemberSort::Department:
        return part(60, 78) + part(1, 59) + part(78, 83);
    default:
        return line;
    }
}

} // namespace

std::string memberLine(const PeriodBlock& period, int slot) {
    const EmployeeRecord e = period.employee(slot);
    char no[16];
    std::snprintf(no, sizeof no, "%3d  ", slot);
    const int categoryIndex = e.get(Emp::Byte::Category);
    const std::string category = categoryIndex >= 1 && categoryIndex <= 5 ? listItem(kCategoryNames, categoryIndex)
                                                                          : e.get(Emp::Text::CategoryText);
    static const char eraLetters[] = {' ', 'M', 'T', 'S', 'H'};
    const int era = e.get(Emp::Byte::BirthEra);
    std::string birth(1, era >= 1 && era <= 4 ? eraLetters[era] : ' ');
    birth += twoDigitsOrBlank(e.get(Emp::Byte::BirthYear)) + "/" + twoDigitsOrBlank(e.get(Emp::Byte::BirthMonth)) + "/" +
             twoDigitsOrBlank(e.get(Emp::Byte::BirthDay)) + "  ";
    char dependents[16];
    std::snprintf(dependents, sizeof dependents, "%3d   ", e.get(Emp::Int::Dependents));
    return std::string(no) + padded(e.get(Emp::Text::Name), 16) + "  " + padded(category, 10) + "  " +
           padded(listItem(kPayFormNames, e.get(Emp::Byte::PayForm)), 6) + "  " +
           padded(listItem(kStatusNames, e.get(Emp::Byte::Status)), 4) + "  " + birth +
           padded(e.get(Emp::Text::Department), 16) + "  " + dependents;
}

std::vector<int> sortedSlots(const PeriodBlock& period, MemberSort mode) {
    std::vector<int> slots;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        if (period.slotInUse(slot))
            slots.push_back(slot);
    const auto byte = [&](int slot, Emp::Byte f) { return static_cast<int>(period.employee(slot).get(f)); };
    switch (mode) {
    case MemberSort::No:
        break;
    case MemberSort::Name:
    case MemberSort::Category:
    case MemberSort::Department:
        std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
            const std::string ka = sortKey(memberLine(period, a), mode);
            const std::string kb = sortKey(memberLine(period, b), mode);
            return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
        });
        break;
    case MemberSort::PayForm:
    case MemberSort::Status: {
        const Emp::Byte field = mode == MemberSort::PayForm ? Emp::Byte::PayForm : Emp::Byte::Status;
        constexpr int count = 3; // both lists have three entries
        // Only the values of the editor's list are listed, each group in slot order.
        std::erase_if(slots, [&](int s) { return byte(s, field) < 1 || byte(s, field) > count; });
        std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) { return byte(a, field) < byte(b, field); });
        break;
    }
    case MemberSort::BirthDate:
        std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
            const auto key = [&](int s) {
                return std::make_tuple(byte(s, Emp::Byte::BirthEra), byte(s, Emp::Byte::BirthYear),
                                       byte(s, Emp::Byte::BirthMonth), byte(s, Emp::Byte::BirthDay));
            };
            return key(a) < key(b);
        });
        break;
    case MemberSort::Dependents:
        std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
            return period.employee(a).get(Emp::Int::Dependents) < period.employee(b).get(Emp::Int::Dependents);
        });
        break;
    }
    return slots;
}

int slotOfLine(const std::string& line) { return std::atoi(line.substr(0, 3).c_str()); }

} // namespace paydesk
