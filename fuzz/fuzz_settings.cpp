// The settings file: every typed reader, the payslip layouts, a change
// written back and read again, and a recalculation under its rounding.
#include "FuzzSupport.h"

#include <string_view>

using namespace paydesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ProfileFile profile = ProfileFile::parse(text);
    const SettingsRecord record = SettingsRecord::fromProfile(profile);
    for (PayslipLayout::Kind kind : {PayslipLayout::Kind::Salary, PayslipLayout::Kind::Bonus}) {
        PayslipLayout layout;
        layout.load(profile, kind, true);
    }
    formatTime(profile.readDecimal("Option", "DefJikanD", 0.0), record.timeStyle);
    profile.readInteger("Window", "Width", 640);
    profile.writeQuoted("Option", "TokuSyoyo", record.tokuSyoyo);
    profile.writeDecimal("Option", "DefJikanD", 7.5);
    const ProfileFile again = ProfileFile::parse(profile.bytes());
    if (again.readString("Option", "TokuSyoyo", "") != record.tokuSyoyo &&
        record.tokuSyoyo.find_first_of("\r\n") == std::string::npos)
        __builtin_trap(); // a written value must read back

    PeriodBlock block;
    EmployeeRecord e = block.employee(1);
    e.set(EmployeeRecord::Text::RecordId, "260101_000000");
    e.set(EmployeeRecord::Byte::PayForm, 2);
    e.set(EmployeeRecord::Byte::Status, 1);
    e.set(EmployeeRecord::Int::BasicPay, 12345);
    block.attendance(1).set(Attendance::WorkedDays, 20.5);
    block.attendance(1).set(Attendance::OvertimeHours, 3.25);
    fuzz::recalculate(block, FileHeader{}, record);
    return 0;
}
