#include "PeriodText.h"

#include <stdexcept>

namespace paydesk {

std::string periodText(const EraYear& era, int period, std::string_view tokuSyoyo) {
    std::string text = era.eraName + std::to_string(era.year) + "年";
    switch (period) {
    case 13:
        return text + "・夏期賞与";
    case 14:
        return text + "・冬季賞与";
    case 15:
        return text + "・" + std::string(tokuSyoyo);
    default:
        if (period < 1 || period > 12)
            throw std::out_of_range("period must be 1..15");
        return text + std::to_string(period) + "月分給与";
    }
}

std::string mainCaption(const EraYear& era, int period, std::string_view tokuSyoyo) {
    return std::string(kApplicationTitle) + "　　【" + periodText(era, period, tokuSyoyo) + "】";
}

std::string periodListEntry(int period, std::string_view tokuSyoyo) {
    static const char* const kFullWidthDigits[] = {"１", "２", "３", "４", "５",
                                                   "６", "７", "８", "９"};
    if (period >= 1 && period <= 9)
        return std::string(kFullWidthDigits[period - 1]) + "月分給与";
    if (period >= 10 && period <= 12)
        return std::to_string(period) + "月分給与";
    if (period == 13)
        return "夏期賞与";
    if (period == 14)
        return "冬期賞与";
    if (period == 15)
        return std::string(tokuSyoyo);
    throw std::out_of_range("period must be 1..15");
}

std::string shortVersionText(std::string_view v) {
    auto at = [&](std::size_t i) { return i < v.size() ? std::string(1, v[i]) : std::string(); };
    return at(0) + "." + at(2) + at(4);
}

} // namespace paydesk
