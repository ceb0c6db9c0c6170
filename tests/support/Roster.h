#pragma once

// A small roster of five employees for the employee list's tests.
#include "Codec.h"
#include "Records.h"

#include <initializer_list>
#include <string>

namespace paydesk::test {

using Emp = EmployeeRecord;

struct Person {
    const char* name;
    int category;
    int payForm;
    int status;
    int era, year, month, day;
    const char* department;
    int dependents;
};

inline PeriodBlock roster(std::initializer_list<Person> people) {
    PeriodBlock b;
    int slot = 1;
    for (const Person& p : people) {
        EmployeeRecord e = b.employee(slot);
        e.set(Emp::Text::RecordId, "2601" + std::to_string(10 + slot) + "_000000");
        e.set(Emp::Text::Name, toCp932(p.name));
        e.set(Emp::Byte::Category, static_cast<std::uint8_t>(p.category));
        e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(p.payForm));
        e.set(Emp::Byte::Status, static_cast<std::uint8_t>(p.status));
        e.set(Emp::Byte::BirthEra, static_cast<std::uint8_t>(p.era));
        e.set(Emp::Byte::BirthYear, static_cast<std::uint8_t>(p.year));
        e.set(Emp::Byte::BirthMonth, static_cast<std::uint8_t>(p.month));
        e.set(Emp::Byte::BirthDay, static_cast<std::uint8_t>(p.day));
        e.set(Emp::Text::Department, toCp932(p.department));
        e.set(Emp::Int::Dependents, p.dependents);
        ++slot;
    }
    return b;
}

inline const PeriodBlock kFive = roster({
    {"山田太郎", 2, 1, 1, 3, 45, 3, 12, "営業部", 2},
    {"Aoki", 4, 3, 1, 0, 0, 0, 0, "製造", 0},
    {"佐藤花子", 1, 1, 2, 4, 2, 11, 30, "総務", 1},
    {"鈴木一郎", 3, 2, 3, 3, 60, 1, 5, "営業部", 3},
    {"伊藤", 5, 3, 1, 4, 10, 6, 1, "製造", 0},
});

} // namespace paydesk::test
