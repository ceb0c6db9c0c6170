#pragma once

#include "ItemCatalogue.h"
#include "Records.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Which record field holds a catalogue item's value for one employee slot:
// the one place that the grid, the calculation, the detail entry, the
// reports and the CSV export ask.
namespace paydesk {

class ItemBinding {
public:
    // The binding of a code of the group; none for a spacer or an unknown
    // code. 賞与 and 役員報酬 bind in the payment group.
    static std::optional<ItemBinding> of(ItemGroup group, std::string_view code);
    static ItemBinding of(Attendance item) { return {ItemGroup::Attendance, static_cast<int>(item)}; }
    static ItemBinding of(Payment item) { return {ItemGroup::Payment, static_cast<int>(item)}; }
    static ItemBinding of(Deduction item) { return {ItemGroup::Deduction, static_cast<int>(item)}; }
    // その他 k (0..2): an amount paid out and taken back in one.
    static ItemBinding other(int k) { return {ItemGroup::Other, k}; }

    ItemGroup group() const { return group_; }
    int valueIndex() const { return index_; }
    bool isAttendance() const { return group_ == ItemGroup::Attendance; }

    // Days, hours or counts for attendance items, whole yen otherwise.
    double read(const PeriodBlock& period, int slot) const;
    // Writes a value read the same way; an amount must be whole yen within
    // the 32-bit range (std::range_error otherwise). その他 goes to both the
    // payment and the deduction record.
    void write(PeriodBlock& period, int slot, double value) const;

    // An attendance item shown and typed as time (時間 or 残業 in its
    // current name) rather than as days or a count.
    bool isTimeItem(const SettingsRecord& names) const;

    // The record keeps a manual flag for the payments 基本給..遅刻早退控除
    // (the 変動手当 among them) and the deductions 健康保険料..固定控除３,
    // 子育て支援金 and 年調過不足.
    bool hasManualFlag() const;
    bool manual(const PeriodBlock& period, int slot) const;
    void setManual(PeriodBlock& period, int slot, bool on) const;

    bool operator==(const ItemBinding&) const = default;

private:
    ItemBinding(ItemGroup group, int index) : group_(group), index_(index) {}

    ItemGroup group_;
    int index_;
};

} // namespace paydesk
