// The reference table files: the first byte chooses the table, the rest is
// the file. A table the parser takes is looked up across the whole range.
#include "FuzzSupport.h"

#include <climits>
#include <string_view>

using namespace paydesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int kind = data[0] % 4;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const Rounder round = [](double v) { return roundYen(2, v); };
    const std::int32_t amounts[] = {INT32_MIN, -1,     0,       1,       87999,
                                    88000,     740000, 1700000, 3500000, INT32_MAX};
    try {
        switch (kind) {
        case 0: {
            const SalaryTaxTable t = SalaryTaxTable::parse(bytes);
            for (std::int32_t a : amounts)
                for (int column : {0, 1})
                    for (int dependents : {0, 3, 7, 12, 99})
                        t.tax(a, column, dependents, round);
            break;
        }
        case 1: {
            const BonusTaxTable t = BonusTaxTable::parse(bytes);
            for (std::int32_t previous : amounts)
                for (std::int32_t a : amounts)
                    for (int column : {0, 1})
                        t.tax(previous, a, column, 2, round);
            break;
        }
        case 2: {
            const HealthGradeTable t = HealthGradeTable::parse(bytes);
            for (std::int32_t a : amounts)
                if (int grade = t.gradeFor(a))
                    pensionStandardOf(t, grade);
            break;
        }
        default:
            rateOfRateLine(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            break;
        }
    } catch (const TableFormatError&) {
        // Refused as the loader refuses it.
    } catch (const std::range_error&) {
        // A tax beyond the 32-bit range from a table the parser took.
    }
    return 0;
}
