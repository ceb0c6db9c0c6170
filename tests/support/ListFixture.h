#pragma once

#include "Codec.h"
#include "Records.h"
#include "SettingsStore.h"

#include <cstdint>
#include <string>

// Periods of packed employees for the list and CSV tests: each employee's
// basic pay, payment total, deduction total and net pay are set so that the
// columns can be told apart.
namespace paydesk::test {

struct ListPerson {
    std::string name = "社員"; // UTF-8
    std::string department;    // UTF-8
    int status = 1;            // 在職
    int cash = 0;              // 0 transfer, 1 cash
    std::int32_t net = 100000; // payment total - deduction total
};

inline void putEmployee(PeriodBlock& period, int slot, const ListPerson& p) {
    using Emp = EmployeeRecord;
    Emp e = period.employee(slot);
    char id[32];
    std::snprintf(id, sizeof id, "260401_%06d", slot);
    e.set(Emp::Text::RecordId, id);
    e.set(Emp::Text::Name, sj(p.name));
    e.set(Emp::Text::Department, sj(p.department));
    e.set(Emp::Text::Code, std::to_string(1000 + slot));
    e.set(Emp::Byte::Category, 2);
    e.set(Emp::Byte::PayForm, 1);
    e.set(Emp::Byte::Status, static_cast<std::uint8_t>(p.status));
    e.set(Emp::Byte::PaymentMethod, static_cast<std::uint8_t>(p.cash));
    PaymentRecord pay = period.payment(slot);
    const std::int32_t deductions = 10000 + slot;
    pay.set(Payment::BasicPay, p.net + deductions - 5000);
    pay.set(Payment::CommuteNonTaxable, 5000);
    pay.set(Payment::TaxableTotal, p.net + deductions - 5000);
    pay.set(Payment::Total, p.net + deductions);
    DeductionRecord ded = period.deduction(slot);
    ded.set(Deduction::IncomeTax, deductions);
    ded.set(Deduction::Total, deductions);
    ded.set(Deduction::InsurablePay, p.net + deductions);
}

// n employees named "社員1".. in slots 1..n, each with net pay 1000 × slot.
inline void fillEmployees(PeriodBlock& period, int n, const std::string& department = "") {
    for (int s = 1; s <= n; ++s)
        putEmployee(period, s, ListPerson{"社員" + std::to_string(s), department, 1, 0, 1000 * s});
}

} // namespace paydesk::test
