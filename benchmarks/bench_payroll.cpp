// Speed of the calculation: recalculating a full period of 80 employees, and
// one withholding tax lookup. Run build/bin/paydesk-bench.
#include "Codec.h"
#include "GridModel.h"
#include "Payroll.h"
#include "Platform.h"

#include <benchmark/benchmark.h>

using namespace paydesk;
using Emp = EmployeeRecord;

namespace {

struct FullPeriod {
    FullPeriod() {
        BasicInfo info = period.basicInfo();
        info.setCompanyName("X");
        info.set(BasicInfo::Int::ScheduledDays, 21);
        info.set(BasicInfo::Real::ScheduledHours, 168);
        info.set(BasicInfo::Real::EmploymentRate, 0.5);
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            EmployeeRecord e = period.employee(slot);
            e.set(Emp::Text::RecordId, "260401_" + std::to_string(100000 + slot));
            e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(1 + slot % 3));
            e.set(Emp::Byte::Status, 1);
            e.set(Emp::Int::BasicPay, slot % 3 == 0 ? 250000 + 1000 * slot : 1200 + slot);
            e.set(Emp::Int::OvertimeRate, 1500);
            e.set(Emp::Byte::HealthInsurance, 1);
            e.set(Emp::Int::HealthPremium, 12000);
            e.set(Emp::Byte::EmploymentInsurance, 1);
            e.set(Emp::Int::TaxDependents, slot % 5);
            period.attendance(slot).set(Attendance::WorkedDays, 20);
            period.attendance(slot).set(Attendance::WorkedHours, 160);
            period.attendance(slot).set(Attendance::OvertimeHours, 12.5);
        }
    }
    PeriodBlock period;
    FileHeader header;
    SettingsRecord settings = SettingsRecord::defaults();
    PayslipLayout layout;
    ReferenceTables tables = loadReferenceTables({executableDir()});
};

void RecalculateAll80(benchmark::State& state) {
    FullPeriod f;
    for (auto _ : state) {
        // A new calculation each time, as every recalculation of the
        // program makes one: its layout answers are part of the cost.
        Payroll(PayrollInputs{f.period, f.header, f.settings, f.layout, f.tables, {executableDir()}, 4, {}})
            .recalculateAll(nullptr);
        benchmark::DoNotOptimize(f.period.bytes().data());
    }
}
BENCHMARK(RecalculateAll80)->Unit(benchmark::kMillisecond);

// The same from the main grid, as the program recalculates: every cell of
// every column read back first.
void RecalculateAll80FromGrid(benchmark::State& state) {
    FullPeriod f;
    GridModel grid;
    grid.fill(f.period, f.layout, f.settings, false);
    for (auto _ : state) {
        Payroll(PayrollInputs{f.period, f.header, f.settings, f.layout, f.tables, {executableDir()}, 4, {}})
            .recalculateAll(&grid);
        benchmark::DoNotOptimize(f.period.bytes().data());
    }
}
BENCHMARK(RecalculateAll80FromGrid)->Unit(benchmark::kMillisecond);

void SalaryTaxLookup(benchmark::State& state) {
    FullPeriod f;
    Payroll payroll(PayrollInputs{f.period, f.header, f.settings, f.layout, f.tables, {executableDir()}, 4, {}});
    std::int32_t amount = 105000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(payroll.SalaryTax(amount, 0, 2));
        amount = amount >= 1500000 ? 105000 : amount + 7919;
    }
}
BENCHMARK(SalaryTaxLookup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
