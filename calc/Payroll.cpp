#include "Payroll.h"

#include "Codec.h"
#include "FileIo.h"
#include "ItemBinding.h"
#include "ItemCatalogue.h"
#include "YearPay.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace paydesk {
namespace {

constexpr int kEmployed = 1; // 在職
constexpr int kMonthly = 1;  // 月給
constexpr int kDaily = 2;    // 日給
constexpr std::int32_t kBonusUnit = 1000;
constexpr std::int32_t kPensionBonusCap = 1500000;
constexpr std::int64_t kAutomaticTaxRatio = 10;

using Emp = EmployeeRecord;

// The attendance items the grid may carry, by the index of their name.
constexpr Attendance kGridAttendance[] = {
    Attendance::WorkedDays,     Attendance::PaidLeaveDays,        Attendance::AbsentDays,
    Attendance::HolidayWorkDays, Attendance::SpecialLeaveDays,    Attendance::WorkedHours,
    Attendance::OvertimeHours,  Attendance::LateNightHours,       Attendance::HolidayOvertimeHours,
    Attendance::HolidayLateNightHours, Attendance::LateCount,     Attendance::LateHours,
    Attendance::PaidLeaveLeft,
};

// Free item k (0-based) of the Kazei/Syaho strings.
Payment fixedAllowance(int k) { return static_cast<Payment>(static_cast<int>(Payment::FixedAllowance1) + k); }
Payment variableAllowance(int k) { return static_cast<Payment>(static_cast<int>(Payment::VariableAllowance1) + k); }
Payment paymentOther(int k) { return static_cast<Payment>(static_cast<int>(Payment::Other1) + k); }
Deduction fixedDeduction(int k) { return static_cast<Deduction>(static_cast<int>(Deduction::FixedDeduction1) + k); }
Deduction variableDeduction(int k) { return static_cast<Deduction>(static_cast<int>(Deduction::VariableDeduction1) + k); }
Deduction deductionOther(int k) { return static_cast<Deduction>(static_cast<int>(Deduction::Other1) + k); }
Emp::Int employeeFixedAllowance(int k) { return static_cast<Emp::Int>(static_cast<int>(Emp::Int::FixedAllowance1) + 4 * k); }
Emp::Int employeeFixedDeduction(int k) { return static_cast<Emp::Int>(static_cast<int>(Emp::Int::FixedDeduction1) + 4 * k); }

std::int32_t toYen(std::int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX)
        throw std::range_error("total beyond the 32-bit range");
    return static_cast<std::int32_t>(v);
}

// A slot in use that is not paid this period loses its computed amounts
// but keeps an entered 年調過不足, which alone makes its 控除合計.
void clearKeepingSettlement(PaymentRecord pay, DeductionRecord ded) {
    const std::int32_t settlement = ded.get(Deduction::YearEndSettlement);
    const bool manual = ded.manual(Deduction::YearEndSettlement);
    pay.clear();
    ded.clear();
    ded.set(Deduction::YearEndSettlement, settlement);
    ded.setManual(Deduction::YearEndSettlement, manual);
    ded.set(Deduction::Total, settlement);
}

} // namespace

struct Payroll::Totals {
    std::int64_t taxable = 0;
    std::int64_t payment = 0;
    std::int64_t nonInsurable = 0;
    std::int64_t social = 0;
    std::int64_t deduction = 0;
    std::int64_t insurable = 0;
};

void Payroll::freeAllowances(int form, const EmployeeRecord& emp, PaymentRecord& pay, Totals& t) const {
    const auto& kazei = in_.settings.kazei;
    const auto& syaho = in_.settings.syaho;
    for (int k = 0; k < 6; ++k) {
        const bool fixed = k < 3;
        const Payment item = fixed ? fixedAllowance(k) : variableAllowance(k - 3);
        if (!paymentInLayout(item, form)) {
            pay.set(item, 0);
            continue;
        }
        // Variable allowances are as entered; fixed ones come from the
        // employee unless entered by hand.
        if (fixed && !pay.manual(item))
            pay.set(item, emp.get(employeeFixedAllowance(k)));
        const std::int64_t v = pay.get(item);
        if (kazei[static_cast<std::size_t>(k)])
            t.taxable += v;
        if (!syaho[static_cast<std::size_t>(k)])
            t.nonInsurable += v;
        t.payment += v;
    }
}

void Payroll::freeDeductions(int form, const EmployeeRecord& emp, DeductionRecord& ded, Totals& t) const {
    const auto& kazei = in_.settings.kazei;
    const auto& syaho = in_.settings.syaho;
    for (int k = 0; k < 6; ++k) {
        const bool fixed = k < 3;
        const Deduction item = fixed ? fixedDeduction(k) : variableDeduction(k - 3);
        if (!deductionInLayout(item, form)) {
            ded.set(item, 0);
            continue;
        }
        if (fixed && !ded.manual(item))
            ded.set(item, emp.get(employeeFixedDeduction(k)));
        const std::int64_t v = ded.get(item);
        // A taxable free deduction counts like a premium; an insurable one
        // lowers the insurable pay.
        if (kazei[6 + static_cast<std::size_t>(k)])
            t.social += v;
        if (syaho[6 + static_cast<std::size_t>(k)])
            t.insurable -= v;
        t.deduction += v;
    }
}

// The layout questions of one recalculation, answered once: the calculation
// asks them about thirty times per employee, each a walk over the layout
// comparing display names.
struct Payroll::Answers {
    static constexpr std::size_t kPayments = static_cast<std::size_t>(Payment::Other3) + 1;
    static constexpr std::size_t kDeductions =
        static_cast<std::size_t>(Deduction::YearEndSettlement) + 1;

    std::array<std::array<bool, kPayments>, kPayForms> payment{};
    std::array<std::array<bool, kDeductions>, kPayForms> deduction{};
    std::array<bool, kPayForms> bonus{};   // 賞与
    std::array<bool, kPayForms> officer{}; // 役員報酬
    std::array<int, kSlotCount + 1> column{}; // grid column of each employed slot

    const GridColumnSource* plannedGrid = nullptr;
    std::unique_ptr<GridPlan> plan;
    std::map<int, std::unique_ptr<PeriodBlock>> months; // period p, or -p of the year before; null: no file
    std::array<std::unique_ptr<FileHeader>, 2> headers;  // this year's file, the year before's
    std::map<std::string, bool> tableFiles;
};

// What each grid row means for the calculation, worked out once per grid.
struct Payroll::GridPlan {
    struct Row {
        std::optional<ItemBinding> attendance;  // days, hours or a count
        std::optional<ItemBinding> bonus;       // 賞与 or 役員報酬, read in bonus periods
        std::array<bool, kPayForms> variable{}; // a variable row the pay form uses
        std::vector<ItemBinding> amounts;       // the 変動手当, 変動控除 and その他 the label names
    };
    std::vector<Row> rows; // rows 1..n at 0..n-1
};

Payroll::Payroll(PayrollInputs inputs) : in_(std::move(inputs)), answers_(std::make_unique<Answers>()) {
    Answers& a = *answers_;
    static const std::string kBonusName = toCp932("賞与");
    static const std::string kOfficerName = toCp932("役員報酬");
    for (int form = 1; form <= kPayForms; ++form) {
        const auto f = static_cast<std::size_t>(form - 1);
        const auto namesOf = [&](LayoutGroup group) {
            std::vector<std::string> names;
            for (int pos = 0; pos < PayslipLayout::kPositions[static_cast<std::size_t>(group)]; ++pos) {
                const std::string& code = in_.layout.activeCode(form, group, pos);
                if (code.size() > 1)
                    names.push_back(displayName(static_cast<ItemGroup>(group), code, in_.settings));
            }
            return names;
        };
        const auto holds = [](const std::vector<std::string>& names, const std::string& name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        const std::vector<std::string> payments = namesOf(LayoutGroup::Payment);
        const std::vector<std::string> deductions = namesOf(LayoutGroup::Deduction);
        for (const CatalogueItem& item : catalogueList(ItemGroup::Payment))
            if (!item.isSpacer())
                a.payment[f][static_cast<std::size_t>(item.valueIndex)] =
                    holds(payments, displayName(ItemGroup::Payment, item.code, in_.settings));
        for (const CatalogueItem& item : catalogueList(ItemGroup::Deduction))
            if (!item.isSpacer())
                a.deduction[f][static_cast<std::size_t>(item.valueIndex)] =
                    holds(deductions, displayName(ItemGroup::Deduction, item.code, in_.settings));
        a.bonus[f] = holds(payments, kBonusName);
        a.officer[f] = holds(payments, kOfficerName);
    }
    int column = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (in_.period.slotInUse(slot) && in_.period.employee(slot).get(Emp::Byte::Status) == kEmployed)
            ++column;
        a.column[static_cast<std::size_t>(slot)] = column;
    }
}

Payroll::~Payroll() = default;
Payroll::Payroll(Payroll&&) noexcept = default;

Rounding Payroll::rounding() const {
    return {in_.settings.hasuuSik, in_.settings.hasuuGen, in_.settings.hasuuKou};
}

int Payroll::payFormOf(int slot) const {
    int form = in_.period.employee(slot).get(Emp::Byte::PayForm);
    return (form >= 1 && form <= kPayForms) ? form : kMonthly;
}

int Payroll::gridColumnOf(int slot) const { return answers_->column.at(static_cast<std::size_t>(slot)); }

bool Payroll::paymentInLayout(Payment item, int payForm) const {
    return answers_->payment.at(static_cast<std::size_t>(payForm - 1)).at(static_cast<std::size_t>(item));
}

bool Payroll::deductionInLayout(Deduction item, int payForm) const {
    return answers_->deduction.at(static_cast<std::size_t>(payForm - 1)).at(static_cast<std::size_t>(item));
}

const Payroll::GridPlan& Payroll::planFor(const GridColumnSource& grid) const {
    Answers& a = *answers_;
    if (a.plan && a.plannedGrid == &grid)
        return *a.plan;
    static const std::string kBonusName = toCp932("賞与");
    static const std::string kOfficerName = toCp932("役員報酬");
    auto plan = std::make_unique<GridPlan>();
    const auto& free = in_.settings.freeNames;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        const std::string label = grid.rowLabel(r);
        GridPlan::Row row;
        for (Attendance att : kGridAttendance) {
            if (label == in_.settings.attendanceNames[static_cast<std::size_t>(att)]) {
                row.attendance = ItemBinding::of(att);
                break;
            }
        }
        if (label == kBonusName)
            row.bonus = ItemBinding::of(Payment::Bonus);
        else if (label == kOfficerName)
            row.bonus = ItemBinding::of(Payment::OfficerBonus);
        for (int form = 1; form <= kPayForms; ++form)
            row.variable[static_cast<std::size_t>(form - 1)] =
                IsVariableRowOfPayForm(in_.layout, in_.settings, form, label);
        for (int k = 0; k < 3; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (label == free[3 + i])
                row.amounts.push_back(ItemBinding::of(variableAllowance(k)));
            if (label == free[9 + i])
                row.amounts.push_back(ItemBinding::of(variableDeduction(k)));
            if (label == free[12 + i])
                row.amounts.push_back(ItemBinding::other(k));
        }
        plan->rows.push_back(std::move(row));
    }
    a.plannedGrid = &grid;
    a.plan = std::move(plan);
    return *a.plan;
}

void Payroll::readVariableRows(int slot, int payForm, const GridColumnSource& grid, bool bonus) {
    PaymentRecord pay = in_.period.payment(slot);
    DeductionRecord ded = in_.period.deduction(slot);
    for (int k = 0; k < 3; ++k) {
        pay.set(variableAllowance(k), 0);
        pay.set(paymentOther(k), 0);
        ded.set(variableDeduction(k), 0);
        ded.set(deductionOther(k), 0);
    }
    if (bonus) {
        pay.set(Payment::Bonus, 0);
        pay.set(Payment::OfficerBonus, 0);
    }
    const int column = gridColumnOf(slot);
    const GridPlan& plan = planFor(grid);
    for (std::size_t r = 0; r < plan.rows.size(); ++r) {
        const GridPlan::Row& row = plan.rows[r];
        const auto amount = [&] {
            return TruncateAmount(parseDecimal(grid.cellText(static_cast<int>(r) + 1, column)));
        };
        if (bonus && row.bonus) {
            row.bonus->write(in_.period, slot, amount());
            continue;
        }
        if (!row.variable[static_cast<std::size_t>(payForm - 1)])
            continue;
        for (const ItemBinding& item : row.amounts)
            item.write(in_.period, slot, amount());
    }
}

void Payroll::CollectSalaryColumn(int slot, const GridColumnSource* grid) {
    PeriodBlock& p = in_.period;
    if (!p.slotInUse(slot)) {
        p.attendance(slot).clear();
        p.payment(slot).clear();
        p.deduction(slot).clear();
        return;
    }
    if (p.employee(slot).get(Emp::Byte::Status) != kEmployed) {
        clearKeepingSettlement(p.payment(slot), p.deduction(slot));
        return;
    }
    AttendanceRecord att = p.attendance(slot);
    const BasicInfo info = p.basicInfo();
    att.set(Attendance::ScheduledDays, info.get(BasicInfo::Int::ScheduledDays));
    att.set(Attendance::ScheduledHours, info.get(BasicInfo::Real::ScheduledHours));
    if (grid) {
        const int column = gridColumnOf(slot);
        const GridPlan& plan = planFor(*grid);
        for (std::size_t r = 0; r < plan.rows.size(); ++r)
            if (const std::optional<ItemBinding>& a = plan.rows[r].attendance)
                a->write(p, slot, parseDecimal(grid->cellText(static_cast<int>(r) + 1, column)));
        readVariableRows(slot, payFormOf(slot), *grid, false);
    }
    CalcSalary(slot);
}

void Payroll::CalcSalary(int slot) {
    PeriodBlock& p = in_.period;
    const EmployeeRecord emp = p.employee(slot);
    PaymentRecord pay = p.payment(slot);
    DeductionRecord ded = p.deduction(slot);
    if (emp.get(Emp::Byte::Status) != kEmployed) {
        clearKeepingSettlement(pay, ded);
        return;
    }
    const int form = payFormOf(slot);
    const AttendanceRecord att = p.attendance(slot);
    const Rounding r = rounding();
    Totals t;

    // One payment item: zero when the layout lacks it, computed unless
    // entered by hand.
    const auto paymentItem = [&](Payment item, auto compute, bool taxable, bool insurable) {
        if (!paymentInLayout(item, form)) {
            pay.set(item, 0);
            return;
        }
        if (!pay.manual(item))
            pay.set(item, compute());
        const std::int64_t v = pay.get(item);
        if (taxable)
            t.taxable += v;
        t.payment += v;
        if (!insurable)
            t.nonInsurable += v;
    };
    const auto employee = [&](Emp::Int field) { return [&, field] { return emp.get(field); }; };
    const auto hours = [&](Attendance a, Emp::Int rate) {
        return [&, a, rate] {
            return r.RoundPayment(static_cast<long double>(att.get(a)) * emp.get(rate));
        };
    };

    paymentItem(Payment::BasicPay, [&] {
        const std::int32_t base = emp.get(Emp::Int::BasicPay);
        if (form == kMonthly)
            return base;
        const Attendance worked = form == kDaily ? Attendance::WorkedDays : Attendance::WorkedHours;
        return toYen(std::int64_t{r.RoundPayment(static_cast<long double>(att.get(worked)) * base)} +
                     r.RoundPayment(static_cast<long double>(att.get(Attendance::PaidLeaveDays)) *
                                    emp.get(Emp::Int::PaidLeaveDayPay)));
    }, true, true);
    paymentItem(Payment::PositionAllowance, employee(Emp::Int::PositionAllowance), true, true);
    paymentItem(Payment::FamilyAllowance, employee(Emp::Int::FamilyAllowance), true, true);
    freeAllowances(form, emp, pay, t);
    paymentItem(Payment::OvertimePay, hours(Attendance::OvertimeHours, Emp::Int::OvertimeRate), true, true);
    paymentItem(Payment::LateNightPay, hours(Attendance::LateNightHours, Emp::Int::LateNightRate), true, true);
    paymentItem(Payment::HolidayOvertimePay,
                hours(Attendance::HolidayOvertimeHours, Emp::Int::HolidayOvertimeRate), true, true);
    paymentItem(Payment::HolidayLateNightPay,
                hours(Attendance::HolidayLateNightHours, Emp::Int::HolidayLateNightRate), true, true);
    paymentItem(Payment::CommuteNonTaxable, employee(Emp::Int::CommuteNonTaxable), false, true);
    paymentItem(Payment::CommuteTaxable, employee(Emp::Int::CommuteTaxable), true, true);
    paymentItem(Payment::AbsenceDeduction, [&] {
        return r.RoundReduction(static_cast<long double>(att.get(Attendance::AbsentDays)) *
                                -static_cast<long double>(emp.get(Emp::Int::AbsenceDayDeduction)));
    }, true, true);
    paymentItem(Payment::LateDeduction, [&] {
        return r.RoundReduction(static_cast<long double>(att.get(Attendance::LateHours)) *
                                -static_cast<long double>(emp.get(Emp::Int::LateHourDeduction)));
    }, true, true);
    pay.set(Payment::TaxableTotal, toYen(t.taxable));
    pay.set(Payment::Total, toYen(t.payment));
    t.insurable = t.payment - t.nonInsurable;

    const auto deductionItem = [&](Deduction item, auto compute, bool social) {
        if (!deductionInLayout(item, form)) {
            ded.set(item, 0);
            return false;
        }
        if (!ded.manual(item))
            ded.set(item, compute());
        const std::int64_t v = ded.get(item);
        if (social)
            t.social += v;
        t.deduction += v;
        return true;
    };
    const auto enrolled = [&](Emp::Byte flag, Emp::Int amount) {
        return [&, flag, amount] { return emp.get(flag) ? emp.get(amount) : 0; };
    };
    deductionItem(Deduction::HealthInsurance, enrolled(Emp::Byte::HealthInsurance, Emp::Int::HealthPremium), true);
    deductionItem(Deduction::WelfarePension, enrolled(Emp::Byte::WelfarePension, Emp::Int::PensionPremium), true);
    deductionItem(Deduction::PensionFund, enrolled(Emp::Byte::PensionFund, Emp::Int::FundPremium), true);
    deductionItem(Deduction::EmploymentInsurance, [&] {
        if (!emp.get(Emp::Byte::EmploymentInsurance))
            return 0;
        return r.RoundDeduction(static_cast<long double>(p.basicInfo().get(BasicInfo::Real::EmploymentRate)) /
                                100.0L * static_cast<long double>(t.payment));
    }, true);
    deductionItem(Deduction::NursingCare, enrolled(Emp::Byte::NursingCare, Emp::Int::NursingPremium), true);
    deductionItem(Deduction::ChildSupport,
                  enrolled(Emp::Byte::HealthInsurance, Emp::Int::ChildSupportPremium), true);
    deductionItem(Deduction::ResidentTax, [&] {
        return emp.get(in_.currentPeriod == 6 ? Emp::Int::ResidentTaxJune : Emp::Int::ResidentTaxOther);
    }, false);
    freeDeductions(form, emp, ded, t);
    ded.set(Deduction::SocialInsuranceTotal, toYen(t.social));
    ded.set(Deduction::InsurablePay, toYen(t.insurable));
    const std::int32_t afterSocial = toYen(t.taxable - t.social);
    ded.set(Deduction::AfterSocialInsurance, afterSocial);
    deductionItem(Deduction::IncomeTax, [&] {
        return SalaryTax(afterSocial, emp.get(Emp::Byte::TaxColumn), emp.get(Emp::Int::TaxDependents));
    }, false);
    // The year-end settlement is entered, never computed: it only moves the
    // total (and so the net pay), not the tax base.
    t.deduction += ded.get(Deduction::YearEndSettlement);
    ded.set(Deduction::Total, toYen(t.deduction));
}

std::optional<bool> Payroll::CollectBonusColumn(int slot, const GridColumnSource* grid) {
    PeriodBlock& p = in_.period;
    if (!p.slotInUse(slot)) {
        p.attendance(slot).clear();
        p.payment(slot).clear();
        p.deduction(slot).clear();
        return std::nullopt;
    }
    if (p.employee(slot).get(Emp::Byte::Status) != kEmployed) {
        clearKeepingSettlement(p.payment(slot), p.deduction(slot));
        return true;
    }
    if (grid)
        readVariableRows(slot, payFormOf(slot), *grid, true);
    return CalcBonus(slot);
}

bool Payroll::CalcBonus(int slot) {
    PeriodBlock& p = in_.period;
    const EmployeeRecord emp = p.employee(slot);
    PaymentRecord pay = p.payment(slot);
    DeductionRecord ded = p.deduction(slot);
    if (emp.get(Emp::Byte::Status) != kEmployed) {
        clearKeepingSettlement(pay, ded);
        return true;
    }
    const int form = payFormOf(slot);
    const Rounding r = rounding();
    const BasicInfo info = p.basicInfo();
    Totals t;

    std::int64_t officerAdded = 0;
    const auto f = static_cast<std::size_t>(form - 1);
    if (answers_->bonus[f]) {
        t.taxable += pay.get(Payment::Bonus);
        t.payment += pay.get(Payment::Bonus);
    } else {
        pay.set(Payment::Bonus, 0);
    }
    if (answers_->officer[f]) {
        officerAdded = pay.get(Payment::OfficerBonus);
        t.taxable += officerAdded;
        t.payment += officerAdded;
    } else {
        pay.set(Payment::OfficerBonus, 0);
    }
    freeAllowances(form, emp, pay, t);
    pay.set(Payment::TaxableTotal, toYen(t.taxable));
    pay.set(Payment::Total, toYen(t.payment));
    t.insurable = t.payment - t.nonInsurable;

    // The standard bonus amount, in whole thousands, and its two caps.
    const std::int64_t standard = t.taxable / kBonusUnit * kBonusUnit;
    const std::int64_t healthLeft =
        std::max<std::int64_t>(0, kHealthBonusYearCap - earlierStandardBonuses(emp.get(Emp::Text::RecordId)));
    const long double s2 = static_cast<long double>(std::min<std::int64_t>(standard, healthLeft));
    const long double s15 = static_cast<long double>(std::min<std::int64_t>(standard, kPensionBonusCap));
    const auto premium = [&](Deduction item, Emp::Byte flag, long double base) {
        if (!deductionInLayout(item, form)) {
            ded.set(item, 0);
            return;
        }
        if (!ded.manual(item))
            ded.set(item, emp.get(flag) ? r.RoundDeduction(base) : 0);
        t.social += ded.get(item);
        t.deduction += ded.get(item);
    };
    const auto rate = [&](BasicInfo::Real which) {
        return static_cast<long double>(info.get(which)) / 100.0L;
    };
    premium(Deduction::HealthInsurance, Emp::Byte::HealthInsurance, rate(BasicInfo::Real::HealthRate) * s2);
    premium(Deduction::WelfarePension, Emp::Byte::WelfarePension, rate(BasicInfo::Real::PensionRate) * s15);
    premium(Deduction::PensionFund, Emp::Byte::PensionFund, rate(BasicInfo::Real::FundRate) * s15);
    // Only the 役員報酬 that counted in 支給合計 is taken back out of it.
    premium(Deduction::EmploymentInsurance, Emp::Byte::EmploymentInsurance,
            rate(BasicInfo::Real::EmploymentRate) * static_cast<long double>(t.payment - officerAdded));
    premium(Deduction::NursingCare, Emp::Byte::NursingCare, rate(BasicInfo::Real::NursingRate) * s2);
    // 子ども・子育て支援金 goes with health insurance, on the same capped amount.
    premium(Deduction::ChildSupport, Emp::Byte::HealthInsurance,
            rate(BasicInfo::Real::ChildSupportRate) * s2);
    ded.set(Deduction::ResidentTax, 0);

    freeDeductions(form, emp, ded, t);
    ded.set(Deduction::SocialInsuranceTotal, toYen(t.social));
    ded.set(Deduction::InsurablePay, toYen(t.insurable));
    const std::int32_t afterSocial = toYen(t.taxable - t.social);
    ded.set(Deduction::AfterSocialInsurance, afterSocial);

    bool computed = true;
    if (!deductionInLayout(Deduction::IncomeTax, form)) {
        ded.set(Deduction::IncomeTax, 0);
    } else {
        if (!ded.manual(Deduction::IncomeTax)) {
            const int bonus = in_.currentPeriod - 12;
            const int previousMonth = bonusBaseMonth(in_.header.bonusMonth(bonus));
            const std::int32_t previous =
                PrevMonthAfterSocial(previousMonth, emp.get(Emp::Text::RecordId));
            if (previous == 0 || std::int64_t{previous} * kAutomaticTaxRatio < afterSocial) {
                ded.set(Deduction::IncomeTax, 0);
                computed = false;
            } else {
                ded.set(Deduction::IncomeTax,
                        BonusTaxFromTable(previous, afterSocial, emp.get(Emp::Int::TaxDependents),
                                          emp.get(Emp::Byte::TaxColumn)));
            }
        }
        t.deduction += ded.get(Deduction::IncomeTax);
    }
    t.deduction += ded.get(Deduction::YearEndSettlement);
    ded.set(Deduction::Total, toYen(t.deduction));
    return computed;
}

std::vector<int> Payroll::recalculateAll(const GridColumnSource* grid) {
    std::vector<int> manualTaxNeeded;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        try {
            if (in_.currentPeriod <= 12) {
                CollectSalaryColumn(slot, grid);
            } else if (std::optional<bool> ok = CollectBonusColumn(slot, grid); ok && !*ok) {
                manualTaxNeeded.push_back(slot);
            }
        } catch (const std::range_error& e) {
            // Damaged or absurd amounts: the operator must know whose.
            throw std::range_error("slot " + std::to_string(slot) + " " +
                                   fromCp932(in_.period.employee(slot).get(Emp::Text::Name)) +
                                   ": 金額が範囲を超えたため計算できません。(" + e.what() + ")");
        }
    }
    return manualTaxNeeded;
}

std::int32_t Payroll::SalaryTax(std::int32_t amount, int column, int dependents) const {
    const TaxTableChoice set = taxTables();
    if (!set.salaryTax || !tableFileThere(set, kSalaryTaxTable))
        return 0;
    const Rounding r = rounding();
    return set.salaryTax->tax(amount, column, dependents, [r](double v) { return r.RoundDeduction(v); });
}

std::int32_t Payroll::BonusTaxFromTable(std::int32_t previous, std::int32_t amount, int dependents,
                                        int column) const {
    const TaxTableChoice set = taxTables();
    if (!set.bonusTax || !tableFileThere(set, kBonusTaxTable))
        return 0;
    const Rounding r = rounding();
    return set.bonusTax->tax(previous, amount, column, dependents, [r](double v) { return r.RoundDeduction(v); });
}

TaxTableChoice Payroll::taxTables() const {
    const std::optional<int> year =
        periodPayYear(in_.currentPeriod, in_.currentYearFile, in_.period.basicInfo(), in_.header);
    // Without a yearly file the tables beside the others are used.
    return taxTablesFor(in_.tables, year.value_or(kBaseTaxTableYear));
}

bool Payroll::tableFileThere(const TaxTableChoice& set, const ReferenceTableFile& file) const {
    const std::filesystem::path inFolder = set.folder.empty() ? std::filesystem::path() : set.folder / file.name;
    auto [it, added] = answers_->tableFiles.try_emplace(inFolder.empty() ? file.name : inFolder.string(), false);
    if (added) {
        std::error_code ec;
        it->second = inFolder.empty() ? !findTableFile(in_.tableDirs, file.name).empty()
                                      : std::filesystem::is_regular_file(inFolder, ec);
    }
    return it->second;
}

std::filesystem::path Payroll::yearFile(bool previousYear) const {
    return previousYear ? previousYearFile(in_.currentYearFile) : in_.currentYearFile;
}

const PeriodBlock* Payroll::storedPeriod(bool previousYear, int period) const {
    const int key = previousYear ? -period : period;
    auto [it, added] = answers_->months.try_emplace(key);
    if (!added)
        return it->second.get();
    const std::filesystem::path file = yearFile(previousYear);
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec))
        return nullptr;
    auto block = std::make_unique<PeriodBlock>();
    loadPeriod(file, period, *block);
    it->second = std::move(block);
    return it->second.get();
}

const FileHeader* Payroll::storedHeader(bool previousYear) const {
    std::unique_ptr<FileHeader>& cached = answers_->headers[previousYear ? 1 : 0];
    if (cached)
        return cached.get();
    const std::filesystem::path file = yearFile(previousYear);
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec))
        return nullptr;
    cached = std::make_unique<FileHeader>(readHeader(file));
    return cached.get();
}

const PeriodBlock* Payroll::storedMonth(int month) const {
    return month < 1 ? storedPeriod(true, 12) : storedPeriod(false, std::min(month, 12));
}

std::int64_t Payroll::EarlierStandardBonusesOf(int slot) const {
    if (in_.currentPeriod <= 12 || !in_.period.slotInUse(slot))
        return 0;
    return earlierStandardBonuses(in_.period.employee(slot).get(Emp::Text::RecordId));
}

std::int64_t Payroll::earlierStandardBonuses(std::string_view recordId) const {
    const int bonus = in_.currentPeriod - 12;
    const int month = in_.header.bonusMonth(bonus);
    const int day = in_.header.bonusDay(bonus);
    if (recordId.empty() || month < 1 || month > 12)
        return 0;
    // The fiscal year runs from April to March: a bonus paid January to
    // March also counts those paid from April of the calendar year before.
    const bool fromApril = month >= 4;
    const auto before = [&](int m, int d) { return m < month || (m == month && d < day); };
    std::int64_t sum = 0;
    const auto add = [&](bool previousYear, int other) {
        const PeriodBlock* block = storedPeriod(previousYear, 12 + other);
        if (!block)
            return;
        for (int s = 1; s <= kSlotCount; ++s)
            if (block->employee(s).get(Emp::Text::RecordId) == recordId)
                sum += std::int64_t{block->payment(s).get(Payment::TaxableTotal)} / kBonusUnit * kBonusUnit;
    };
    for (int other = 1; other <= 3; ++other) {
        if (other == bonus || !in_.header.saved(12 + other))
            continue;
        const int m = in_.header.bonusMonth(other);
        if (m >= 1 && (m >= 4) == fromApril && before(m, in_.header.bonusDay(other)))
            add(false, other);
    }
    if (!fromApril) {
        if (const FileHeader* previous = storedHeader(true)) {
            for (int other = 1; other <= 3; ++other)
                if (previous->saved(12 + other) && previous->bonusMonth(other) >= 4)
                    add(true, other);
        }
    }
    return sum;
}

std::int32_t Payroll::PrevMonthAfterSocial(int month, std::string_view recordId) const {
    const PeriodBlock* stored = recordId.empty() ? nullptr : storedMonth(month);
    return stored ? afterSocialOf(*stored, recordId) : 0;
}

double Payroll::PrevMonthLeaveLeft(int month, std::string_view recordId) const {
    constexpr double kNone = -999;
    const PeriodBlock* stored = recordId.empty() ? nullptr : storedMonth(month);
    if (!stored)
        return kNone;
    for (int s = 1; s <= kSlotCount; ++s)
        if (stored->employee(s).get(Emp::Text::RecordId) == recordId)
            return stored->attendance(s).get(Attendance::PaidLeaveLeft);
    return kNone;
}

void setYearEndSettlement(PeriodBlock& period, int slot, std::int32_t amount) {
    DeductionRecord ded = period.deduction(slot);
    const std::int64_t total =
        std::int64_t{ded.get(Deduction::Total)} - ded.get(Deduction::YearEndSettlement) + amount;
    ded.set(Deduction::YearEndSettlement, amount);
    ded.setManual(Deduction::YearEndSettlement, amount != 0);
    ded.set(Deduction::Total, toYen(total));
}

std::int64_t netPay(const PeriodBlock& period, int slot, const PayslipLayout& layout) {
    const PaymentRecord pay = period.payment(slot);
    std::int64_t net = std::int64_t{pay.get(Payment::Total)} - period.deduction(slot).get(Deduction::Total);
    int form = period.employee(slot).get(Emp::Byte::PayForm);
    if (form < 1 || form > kPayForms)
        form = kMonthly;
    for (int pos = 0; pos < PayslipLayout::kPositions[3]; ++pos) {
        if (const CatalogueItem* item = findItem(ItemGroup::Other, layout.activeCode(form, LayoutGroup::Other, pos)))
            net += pay.get(paymentOther(item->valueIndex));
    }
    return net;
}

} // namespace paydesk
