#pragma once

// Shared by the fuzz targets: the shipped tables beside the executable and a
// recalculation of one period that must end in a result or in one of the
// refusals the program reports, never in undefined behaviour.
#include "Payroll.h"
#include "Platform.h"
#include "Premiums.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace paydesk::fuzz {

inline const ReferenceTables& shippedTables() {
    static const ReferenceTables tables = loadReferenceTables({executableDir()});
    return tables;
}

// Recalculates the period as salary month 4 and as the summer bonus, and
// formats what the screens show of it.
inline void recalculate(PeriodBlock& block, const FileHeader& header,
                        const SettingsRecord& settings) {
    for (int period : {4, 13}) {
        PayslipLayout layout;
        layout.setDefaults(period > 12 ? PayslipLayout::Kind::Bonus : PayslipLayout::Kind::Salary);
        PeriodBlock work = block;
        Payroll payroll(PayrollInputs{work,
                                      header,
                                      settings,
                                      layout,
                                      shippedTables(),
                                      {executableDir()},
                                      period,
                                      executableDir() / "令和8年給与･賞与.dat"});
        try {
            payroll.recalculateAll(nullptr);
        } catch (const std::range_error&) {
            // An amount beyond the 32-bit range: refused, as the program does.
        } catch (const IoError&) {
            // The previous month's file of a bonus is not there.
        }
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            if (!work.slotInUse(slot))
                continue;
            for (int j = 0; j < kAttendanceCount; ++j)
                formatTime(work.attendance(slot).get(static_cast<Attendance>(j)),
                           settings.timeStyle);
            formatAmount(9, work.payment(slot).get(Payment::Total));
        }
    }
}

} // namespace paydesk::fuzz
