#include "DetailEntry.h"

#include "Codec.h"
#include "InputHelpers.h"
#include "ItemBinding.h"
#include "ItemCatalogue.h"
#include "Messages.h"

#include <cstdio>

namespace paydesk {
namespace {

constexpr int kEmployed = 1;

} // namespace

DetailEntry::DetailEntry(PeriodBlock& period, const SettingsRecord& settings, const PayslipLayout& layout,
                         bool bonusPeriod, std::function<Payroll()> payroll)
    : period_(period), settings_(settings), layout_(layout), bonus_(bonusPeriod), payroll_(std::move(payroll)) {}

void DetailEntry::show(int slot) {
    slot_ = slot;
    fill();
}

bool DetailEntry::isTimeRow(const Row& row) const {
    const std::optional<ItemBinding> item = ItemBinding::of(static_cast<ItemGroup>(row.group), row.code);
    return item && item->isTimeItem(settings_);
}

std::string DetailEntry::format(const Row& row, double value) const {
    if (row.group == LayoutGroup::Attendance)
        return isTimeRow(row) ? formatTime(value, settings_.timeStyle) : formatFixed2(value);
    return formatAmount(10, static_cast<std::int64_t>(value));
}

void DetailEntry::fill() {
    rows_.clear();
    int form = period_.employee(slot_).get(EmployeeRecord::Byte::PayForm);
    if (form < 1 || form > kPayForms)
        form = 1;
    for (LayoutGroup g : {LayoutGroup::Attendance, LayoutGroup::Payment, LayoutGroup::Deduction, LayoutGroup::Other}) {
        const auto group = static_cast<ItemGroup>(g);
        for (int pos = 0; pos < PayslipLayout::kPositions[static_cast<std::size_t>(g)]; ++pos) {
            Row row;
            row.group = g;
            row.position = pos;
            row.code = layout_.activeCode(form, g, pos);
            const std::optional<ItemBinding> item = ItemBinding::of(group, row.code);
            row.visible = item.has_value();
            if (item) {
                row.label = displayName(group, row.code, settings_);
                // The year-end settlement is typed in, never computed.
                row.fixed = g != LayoutGroup::Other && row.code[0] == 'F' &&
                            *item != ItemBinding::of(Deduction::YearEndSettlement);
                row.total = *item == ItemBinding::of(Payment::TaxableTotal) ||
                            *item == ItemBinding::of(Deduction::SocialInsuranceTotal) ||
                            *item == ItemBinding::of(Deduction::AfterSocialInsurance);
                row.manual = item->manual(period_, slot_);
                row.text = format(row, item->read(period_, slot_));
            }
            rows_.push_back(row);
        }
    }
}

DetailEntry::Row* DetailEntry::find(LayoutGroup group, const char* name) {
    const std::string cp932 = toCp932(name);
    for (Row& r : rows_)
        if (r.group == group && r.visible && r.code.substr(1) == cp932)
            return &r;
    return nullptr;
}

std::int64_t DetailEntry::paymentTotal() const { return period_.payment(slot_).get(Payment::Total); }
std::int64_t DetailEntry::deductionTotal() const { return period_.deduction(slot_).get(Deduction::Total); }

std::int64_t DetailEntry::otherTotal() const {
    std::int64_t sum = 0;
    for (const Row& r : rows_)
        if (r.group == LayoutGroup::Other && r.visible)
            sum += TruncateAmount(parseDecimal(r.text));
    return sum;
}

std::string DetailEntry::fiscalYearBonusText() const {
    if (!bonus_)
        return {};
    const std::int64_t used = payroll_().EarlierStandardBonusesOf(slot_);
    const auto yen = [](std::int64_t v) {
        const std::string text = formatAmount(13, v);
        return text.substr(text.find_first_not_of(' '));
    };
    return "標準賞与額の年度累計(今回を除く)：" + yen(used) + "円 / " + yen(kHealthBonusYearCap) +
           "円";
}

std::string DetailEntry::remark() const { return period_.employee(slot_).get(EmployeeRecord::Text::Remarks); }
void DetailEntry::setRemark(const std::string& cp932) { period_.employee(slot_).set(EmployeeRecord::Text::Remarks, cp932); }

void DetailEntry::store() {
    for (const Row& r : rows_) {
        if (!r.visible)
            continue;
        const ItemBinding item = *ItemBinding::of(static_cast<ItemGroup>(r.group), r.code);
        if (item == ItemBinding::of(Deduction::YearEndSettlement)) {
            // Its 控除合計 follows at once, with or without a recalculation.
            setYearEndSettlement(period_, slot_, static_cast<std::int32_t>(parseAmount(r.text)));
            continue;
        }
        item.write(period_, slot_, item.isAttendance() ? parseDecimal(r.text) : parseAmount(r.text));
    }
}

bool DetailEntry::recalculate() {
    store();
    bool computed = true;
    Payroll payroll = payroll_();
    if (bonus_)
        computed = payroll.CalcBonus(slot_);
    else
        payroll.CalcSalary(slot_);
    fill();
    return computed;
}

bool DetailEntry::leaveRow(Row& row, MessageBox& messages) {
    if (!row.editable())
        return true;
    int code = 90;
    if (row.group == LayoutGroup::Attendance) {
        code = attendanceCheckCode(row.label, settings_);
    } else if (row.total) {
        code = 100;
    }
    const std::string checked = numericInputCheck(row.text, code, messages);
    const bool refused = checked.empty() && !stripSeparators(row.text).empty();
    const double value = parseDecimal(checked);
    row.text = format(row, row.group == LayoutGroup::Attendance ? value : static_cast<double>(TruncateAmount(value)));
    return !refused;
}

bool DetailEntry::canToggleManual(const Row& row) const {
    return row.visible && row.fixed && !row.total &&
           (row.group == LayoutGroup::Payment || row.group == LayoutGroup::Deduction) &&
           ItemBinding::of(static_cast<ItemGroup>(row.group), row.code)->hasManualFlag();
}

void DetailEntry::toggleManual(Row& row) {
    if (!canToggleManual(row))
        return;
    const ItemBinding item = *ItemBinding::of(static_cast<ItemGroup>(row.group), row.code);
    // What is shown now goes in first, so a hand-typed amount is not lost.
    store();
    item.setManual(period_, slot_, !item.manual(period_, slot_));
    fill();
}

void DetailEntry::setIncomeTaxManual() {
    period_.deduction(slot_).setManual(Deduction::IncomeTax, true);
    fill();
}

void DetailEntry::carryPaidLeave(int previousMonth) {
    Row* taken = find(LayoutGroup::Attendance, "有休日数");
    Row* left = find(LayoutGroup::Attendance, "有休残日数");
    if (!taken || !left || period_.attendance(slot_).get(Attendance::PaidLeaveLeft) != 0)
        return;
    const double balance =
        payroll_().PrevMonthLeaveLeft(previousMonth, period_.employee(slot_).get(EmployeeRecord::Text::RecordId));
    if (balance == -999)
        return;
    left->text = formatFixed2(balance - parseDecimal(taken->text));
    store();
}

std::optional<int> DetailEntry::previousSlot() const {
    for (int s = slot_ - 1; s >= 1; --s)
        if (period_.slotInUse(s) && period_.employee(s).get(EmployeeRecord::Byte::Status) == kEmployed)
            return s;
    return std::nullopt;
}

std::optional<int> DetailEntry::nextSlot() const {
    for (int s = slot_ + 1; s <= kSlotCount; ++s)
        if (period_.slotInUse(s) && period_.employee(s).get(EmployeeRecord::Byte::Status) == kEmployed)
            return s;
    return std::nullopt;
}

} // namespace paydesk
