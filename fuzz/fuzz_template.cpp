// The new-employee template "社員情報.dat": one employee record. What the
// check lets through becomes an employee of a period and is recalculated.
#include "FuzzSupport.h"

#include <cstring>

using namespace paydesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The program takes only a file of exactly one record.
    if (size != kEmployeeSize)
        return 0;
    PeriodBlock block;
    std::memcpy(block.bytes().data() + kEmployeesOffset, data, kEmployeeSize);
    EmployeeRecord e = block.employee(1);
    try {
        validateEmployee(e, "社員情報.dat", "社員情報");
    } catch (const IoError&) {
        return 0;
    }
    e.set(EmployeeRecord::Text::RecordId, "260101_000000");
    block.basicInfo().set(BasicInfo::Real::EmploymentRate, 0.6);
    block.attendance(1).set(Attendance::WorkedDays, 21);
    block.attendance(1).set(Attendance::OvertimeHours, 10.5);
    fuzz::recalculate(block, FileHeader{}, SettingsRecord::defaults());
    return 0;
}
