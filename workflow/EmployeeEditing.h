#pragma once

#include "EraCalendar.h"
#include "Records.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the employee editor does with records, without its form: the
// template of a new employee, the OK checks, storing into a slot, the
// record ID and the template file. Texts are code page 932.
namespace paydesk {

// One employee record outside the period block.
struct EmployeeBytes {
    std::array<std::uint8_t, kEmployeeSize> bytes{};
    EmployeeRecord record() { return EmployeeRecord(bytes); }
    const EmployeeRecord record() const {
        return EmployeeRecord(std::span<std::uint8_t>(const_cast<std::uint8_t*>(bytes.data()), kEmployeeSize));
    }
    bool operator==(const EmployeeBytes&) const = default;
};

inline constexpr const char* kTemplateFileName = "社員情報.dat";

// The record a new employee starts from: 一般社員, 月給, 在職, overwritten by
// the template file of the data folder when there is one.
EmployeeBytes newEmployeeTemplate(const std::filesystem::path& dataFolder);

// Writes the template from an employee: never his name, reading, code,
// record ID, grade or hire and leaving dates.
void saveTemplate(const std::filesystem::path& dataFolder, EmployeeBytes employee);
void removeTemplate(const std::filesystem::path& dataFolder);

struct EditorFailure {
    std::string message; // UTF-8
    std::string field;   // control to focus
    bool amountsPage = false;
};

// The checks of OK in their order. slot is the edited slot, or -1 for a new
// employee; basicPayName is the current name of 基本給. The hire and leaving
// dates are checked last: each 0 or a real date, and no leaving before the
// hire.
std::optional<EditorFailure> checkEmployee(const EmployeeBytes& employee, const PeriodBlock& period, int slot,
                                           const std::string& basicPayName);

// "yymmdd_hhnnss" of a moment.
std::string recordIdAt(const Date& date, int hour, int minute, int second);

// Stores the employee into its slot, or a new one into the first free slot,
// giving it a record ID when it has none and clearing the reserved areas
// (the hire and leaving dates at their start are kept).
// Returns the slot, or none when all 80 are taken.
std::optional<int> storeEmployee(PeriodBlock& period, int slot, EmployeeBytes employee, const std::string& newRecordId);

// A birth date without a year is no birth date.
void normaliseBirthDate(EmployeeRecord employee);

// The eras the editor offers for the hire and leaving dates; index 0 is
// none.
inline constexpr std::array<const char*, 6> kServiceDateEras{"",     "明治", "大正",
                                                             "昭和", "平成", "令和"};

// A hire or leaving date as typed: the era's index in kServiceDateEras and
// the era year, month and day, 0 where blank.
struct TypedDate {
    int era = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const TypedDate&) const = default;
};

// The record's yyyymmdd of a typed date: 0 when no number is typed (an era
// alone is no date), else the date's number, which is no real date when the
// typing is incomplete or wrong; checkEmployee refuses those.
std::int32_t serviceDateValue(const TypedDate& typed);
// The typed form of a record's yyyymmdd, in the era of that day; blank for 0
// or a number that is no date.
TypedDate typedServiceDate(std::int32_t yyyymmdd);

} // namespace paydesk
