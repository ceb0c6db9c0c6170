#pragma once

#include "EraCalendar.h"
#include "Records.h"

#include <optional>
#include <string>
#include <vector>

// Who owes 介護保険料: from the month that holds the day before the 40th
// birthday up to the month before the one that holds the day before the
// 65th. The program compares this with each employee's box and tells the
// operator; it never changes the box itself.
namespace paydesk {

// The birth date of an employee record; none without one.
std::optional<Date> birthDate(const EmployeeRecord& employee);

// Whether a person born on the date owes the premium of the month.
bool nursingCareLiable(const Date& birth, int year, int month);

struct NursingCareChange {
    int slot = 0;
    std::string name;  // code page 932, as stored
    bool start = false; // the box should be on (else off)
};

// The employees in service and enrolled in health insurance whose
// 介護保険料を徴収 box differs from the rule for the premium month.
std::vector<NursingCareChange> nursingCareChanges(const PeriodBlock& period, int year, int month);

// The information message listing them (UTF-8); empty when there is none.
std::string nursingCareMessage(const std::vector<NursingCareChange>& changes);

} // namespace paydesk
