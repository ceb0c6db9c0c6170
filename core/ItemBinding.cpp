#include "ItemBinding.h"

#include <cmath>
#include <stdexcept>

namespace paydesk {
namespace {

Payment paymentOther(int k) { return static_cast<Payment>(static_cast<int>(Payment::Other1) + k); }
Deduction deductionOther(int k) { return static_cast<Deduction>(static_cast<int>(Deduction::Other1) + k); }

std::int32_t wholeYen(double value) {
    if (!(value >= INT32_MIN && value <= INT32_MAX) || value != std::trunc(value))
        throw std::range_error("an amount must be whole yen within the 32-bit range");
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<ItemBinding> ItemBinding::of(ItemGroup group, std::string_view code) {
    const CatalogueItem* item = findItem(group, code);
    if (!item || item->isSpacer())
        return std::nullopt;
    return ItemBinding(group, item->valueIndex);
}

double ItemBinding::read(const PeriodBlock& period, int slot) const {
    switch (group_) {
    case ItemGroup::Attendance:
        return period.attendance(slot).get(static_cast<Attendance>(index_));
    case ItemGroup::Payment:
        return period.payment(slot).get(static_cast<Payment>(index_));
    case ItemGroup::Deduction:
        return period.deduction(slot).get(static_cast<Deduction>(index_));
    case ItemGroup::Other:
        return period.payment(slot).get(paymentOther(index_));
    }
    return 0;
}

void ItemBinding::write(PeriodBlock& period, int slot, double value) const {
    switch (group_) {
    case ItemGroup::Attendance:
        period.attendance(slot).set(static_cast<Attendance>(index_), value);
        return;
    case ItemGroup::Payment:
        period.payment(slot).set(static_cast<Payment>(index_), wholeYen(value));
        return;
    case ItemGroup::Deduction:
        period.deduction(slot).set(static_cast<Deduction>(index_), wholeYen(value));
        return;
    case ItemGroup::Other: {
        const std::int32_t yen = wholeYen(value);
        period.payment(slot).set(paymentOther(index_), yen);
        period.deduction(slot).set(deductionOther(index_), yen);
        return;
    }
    }
}

bool ItemBinding::isTimeItem(const SettingsRecord& names) const {
    return group_ == ItemGroup::Attendance && index_ >= 0 && index_ < kAttendanceCount &&
           paydesk::isTimeItem(names.attendanceNames[static_cast<std::size_t>(index_)]);
}

bool ItemBinding::hasManualFlag() const {
    if (group_ == ItemGroup::Payment)
        return index_ >= 0 && index_ <= static_cast<int>(Payment::LateDeduction);
    if (group_ == ItemGroup::Deduction)
        return (index_ >= 0 && index_ <= static_cast<int>(Deduction::FixedDeduction3)) ||
               index_ == static_cast<int>(Deduction::ChildSupport) ||
               index_ == static_cast<int>(Deduction::YearEndSettlement);
    return false;
}

bool ItemBinding::manual(const PeriodBlock& period, int slot) const {
    if (!hasManualFlag())
        return false;
    if (group_ == ItemGroup::Payment)
        return period.payment(slot).manual(static_cast<Payment>(index_));
    return period.deduction(slot).manual(static_cast<Deduction>(index_));
}

void ItemBinding::setManual(PeriodBlock& period, int slot, bool on) const {
    if (!hasManualFlag())
        throw std::logic_error("item without a manual flag");
    if (group_ == ItemGroup::Payment)
        period.payment(slot).setManual(static_cast<Payment>(index_), on);
    else
        period.deduction(slot).setManual(static_cast<Deduction>(index_), on);
}

} // namespace paydesk
