#include "Premiums.h"

#include "InputHelpers.h"

#include <algorithm>
#include <stdexcept>

namespace paydesk {

Premiums premiumsFor(std::int32_t standard, std::int32_t pensionStandard, const PremiumRates& rates) {
    const auto premium = [](double rate, std::int32_t base) {
        return RoundPremium(static_cast<long double>(rate) / 100.0L * base);
    };
    return {premium(rates.health, standard), premium(rates.nursing, standard),
            premium(rates.pension, pensionStandard), premium(rates.fund, pensionStandard),
            premium(rates.childSupport, standard)};
}

std::int32_t pensionStandardOf(const HealthGradeTable& table, int grade) {
    const int count = static_cast<int>(table.grades.size());
    if (grade < 1 || grade > count)
        throw std::out_of_range("no such grade");
    int g = grade;
    if (g < table.pensionLowest)
        g = table.pensionLowest;
    if (g > table.pensionHighest)
        g = table.pensionHighest;
    g = std::clamp(g, 1, count);
    return table.grades[static_cast<std::size_t>(g - 1)].standard;
}

Premiums autoSetPremiums(const HealthGradeTable& table, int grade, const PremiumRates& rates) {
    const std::int32_t pensionStandard = pensionStandardOf(table, grade);
    return premiumsFor(table.grades[static_cast<std::size_t>(grade - 1)].standard, pensionStandard, rates);
}

} // namespace paydesk
