#pragma once

#include "ReferenceTables.h"

#include <cstdint>

// The fixed monthly premiums of an employee, set from the health insurance
// grade table: health, nursing care and 子ども・子育て支援金 on the grade's
// standard monthly remuneration, welfare pension and the pension fund on that
// of the grade moved into the pension range.
namespace paydesk {

// Employee shares in percent.
struct PremiumRates {
    double health = 0;
    double nursing = 0;
    double pension = 0;
    double fund = 0;
    double childSupport = 0; // 子ども・子育て支援金
};

struct Premiums {
    std::int32_t health = 0;
    std::int32_t nursing = 0;
    std::int32_t pension = 0;
    std::int32_t fund = 0;
    std::int32_t childSupport = 0;
};

// From the two standard remunerations, in yen.
Premiums premiumsFor(std::int32_t standard, std::int32_t pensionStandard, const PremiumRates& rates);

// From a grade 1..count of the table; throws std::out_of_range otherwise.
Premiums autoSetPremiums(const HealthGradeTable& table, int grade, const PremiumRates& rates);

// The standard remuneration welfare pension uses for a grade.
std::int32_t pensionStandardOf(const HealthGradeTable& table, int grade);

} // namespace paydesk
