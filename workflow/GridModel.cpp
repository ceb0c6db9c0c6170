#include "GridModel.h"

#include "Codec.h"
#include "InputHelpers.h"
#include "ItemBinding.h"
#include "ItemCatalogue.h"
#include "Messages.h"

#include <cstdio>

namespace paydesk {
namespace {

constexpr int kEmployed = 1;

// Attendance items shown in the time style.
constexpr Attendance kHourItems[] = {Attendance::WorkedHours, Attendance::OvertimeHours,
                                     Attendance::LateNightHours, Attendance::HolidayOvertimeHours,
                                     Attendance::HolidayLateNightHours, Attendance::LateHours};

const std::string& attendanceName(const SettingsRecord& s, Attendance a) {
    return s.attendanceNames[static_cast<std::size_t>(a)];
}

} // namespace

void GridModel::fill(const PeriodBlock& period, const PayslipLayout& layout, const SettingsRecord& settings,
                     bool bonusPeriod) {
    period_ = &period;
    settings_ = settings;
    bonus_ = bonusPeriod;
    rows_.clear();
    cells_.clear();
    columnSlots_.clear();
    header_.fill({});

    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (period.slotInUse(slot) && period.employee(slot).get(EmployeeRecord::Byte::Status) == kEmployed) {
            columnSlots_.push_back(slot);
            header_[columnSlots_.size()] = period.employee(slot).get(EmployeeRecord::Text::Name);
        }
    }

    for (LayoutGroup g : {LayoutGroup::Attendance, LayoutGroup::Payment, LayoutGroup::Deduction, LayoutGroup::Other}) {
        for (int pos = 0; pos < PayslipLayout::kPositions[static_cast<std::size_t>(g)]; ++pos) {
            Row row;
            row.group = g;
            row.position = pos;
            std::string code;
            for (int form = 1; form <= kPayForms; ++form) {
                const std::string& c = layout.activeCode(form, g, pos);
                if (!c.empty() && c[0] != 'F') {
                    row.usedBy[static_cast<std::size_t>(form)] = true;
                    code = c;
                }
            }
            if (code.empty())
                continue;
            row.code = code;
            row.label = displayName(static_cast<ItemGroup>(g), code, settings);
            rows_.push_back(row);
        }
    }

    // Values of every employee column, from the field the row's item binds to.
    cells_.assign(rows_.size(), {});
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::optional<ItemBinding> item = ItemBinding::of(static_cast<ItemGroup>(rows_[r].group), rows_[r].code);
        for (std::size_t c = 1; c <= columnSlots_.size(); ++c) {
            const double value = item ? item->read(period, columnSlots_[c - 1]) : 0;
            cells_[r][c] = format(static_cast<int>(r) + 1, value);
        }
    }
}

std::string GridModel::rowLabel(int row) const { return rows_.at(static_cast<std::size_t>(row - 1)).label; }

std::string GridModel::cellText(int row, int column) const {
    if (column == 0)
        return rowLabel(row);
    return cells_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column));
}

void GridModel::setCellText(int row, int column, const std::string& text) {
    cells_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column)) = text;
}

std::string GridModel::headerText(int column) const { return header_.at(static_cast<std::size_t>(column)); }

int GridModel::slotOfColumn(int column) const {
    if (column < 1 || column > static_cast<int>(columnSlots_.size()))
        return kNoEmployee;
    return columnSlots_[static_cast<std::size_t>(column - 1)];
}

int GridModel::payFormOfColumn(int column) const {
    const int slot = slotOfColumn(column);
    if (slot == kNoEmployee || !period_)
        return 0;
    const int form = period_->employee(slot).get(EmployeeRecord::Byte::PayForm);
    return form >= 1 && form <= kPayForms ? form : 0;
}

bool GridModel::usedCell(int row, int column) const {
    return this->row(row).usedBy[static_cast<std::size_t>(payFormOfColumn(column))];
}

bool GridModel::editable(int row, int column) const {
    return row >= 1 && row <= rowCount() && slotOfColumn(column) != kNoEmployee &&
           payFormOfColumn(column) != 0 && usedCell(row, column);
}

GridModel::Kind GridModel::kindOf(int row) const {
    const Row& r = this->row(row);
    if (r.group != LayoutGroup::Attendance)
        return Kind::Money;
    if (attendanceCheckCode(r.label, settings_) == 52)
        return Kind::Days;
    const std::optional<ItemBinding> item = ItemBinding::of(ItemGroup::Attendance, r.code);
    for (Attendance a : kHourItems)
        if (item == ItemBinding::of(a))
            return Kind::Hours;
    return Kind::Count;
}

std::string GridModel::format(int row, double value) const {
    const Row& r = this->row(row);
    if (r.group != LayoutGroup::Attendance)
        return formatAmount(7, TruncateAmount(value));
    const std::optional<ItemBinding> item = ItemBinding::of(ItemGroup::Attendance, r.code);
    return item && item->isTimeItem(settings_) ? formatTime(value, settings_.timeStyle) : formatFixed2(value);
}

void GridModel::commit(int row, int column, MessageBox& messages) {
    if (row < 1 || row > rowCount() || column < 1 || headerText(column).empty())
        return;
    const Kind kind = kindOf(row);
    const int code = kind == Kind::Days ? 52 : kind == Kind::Money ? 90 : 62;
    const std::string checked = numericInputCheck(cellText(row, column), code, messages);
    const double value = parseDecimal(checked);
    std::string text;
    if (kind == Kind::Money)
        text = formatAmount(7, TruncateAmount(value));
    else if (kind == Kind::Hours)
        text = formatTime(value, settings_.timeStyle);
    else
        text = formatFixed2(value);
    setCellText(row, column, text);
}

bool GridModel::acceptsKey(int row, char key) const {
    const bool digit = key >= '0' && key <= '9';
    const Row& r = this->row(row);
    if (r.group != LayoutGroup::Attendance)
        return digit || key == '-';
    if (isTimeItem(r.label))
        return digit || key == '-' || key == '.' || key == ':';
    return digit || key == '-' || key == '.';
}

int GridModel::nextRowOnEnter(int row, int column) const {
    const int count = rowCount();
    if (count == 0)
        return row;
    const auto form = static_cast<std::size_t>(payFormOfColumn(column));
    int next = row;
    for (int step = 0; step < count; ++step) {
        next = next >= count ? 1 : next + 1;
        if (this->row(next).usedBy[form])
            return next;
    }
    return row;
}

bool GridModel::isPaidLeaveRow(int row) const {
    return row >= 1 && row <= rowCount() && this->row(row).group == LayoutGroup::Attendance &&
           rowLabel(row) == attendanceName(settings_, Attendance::PaidLeaveDays);
}

void GridModel::carryPaidLeave(int row, int column, double previousLeft) {
    if (previousLeft == -999 || !isPaidLeaveRow(row))
        return;
    const double taken = parseDecimal(cellText(row, column));
    for (int r = 1; r <= rowCount(); ++r) {
        if (this->row(r).group == LayoutGroup::Attendance &&
            rowLabel(r) == attendanceName(settings_, Attendance::PaidLeaveLeft) &&
            parseDecimal(cellText(r, column)) == 0)
            setCellText(r, column, formatFixed2(previousLeft - taken));
    }
}

} // namespace paydesk
