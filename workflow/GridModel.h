#pragma once

#include "Payroll.h"
#include "PayslipLayout.h"
#include "Records.h"
#include "SettingsStore.h"

#include <array>
#include <string>
#include <vector>

// The main payroll grid without its widget: one row per variable item some
// pay form uses, one column per employed employee (in slot order), the
// texts of the cells, which cells may be edited, the input rules of each row
// and the commit of a typed cell. The calculation reads it back as a
// GridColumnSource. Texts are code page 932.
namespace paydesk {

class MessageBox;

class GridModel : public GridColumnSource {
public:
    static constexpr int kColumns = 81; // column 0 holds the item names
    static constexpr int kNoEmployee = 81;

    struct Row {
        std::string code;  // the layout's item code
        std::string label; // its current display name
        LayoutGroup group = LayoutGroup::Attendance;
        int position = 0;
        // Used by pay form 0 (a column without an employee: always), 1, 2, 3.
        std::array<bool, 4> usedBy{true, false, false, false};
    };

    // Rebuilds rows and cells from the period, the active layout and the
    // names of the settings. The header row holds the employees' names.
    void fill(const PeriodBlock& period, const PayslipLayout& layout, const SettingsRecord& settings,
              bool bonusPeriod);

    // Rows 1..rowCount; row 0 is the header.
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    std::string rowLabel(int row) const override;
    std::string cellText(int row, int column) const override;
    void setCellText(int row, int column, const std::string& text);
    const Row& row(int row) const { return rows_.at(static_cast<std::size_t>(row - 1)); }
    // Row 0 text of a column: the employee's name, empty without one.
    std::string headerText(int column) const;

    // The slot shown in a column (1..80), or kNoEmployee.
    int slotOfColumn(int column) const;
    // The pay form of the column's employee, 0 without one.
    int payFormOfColumn(int column) const;
    // Whether the cell shows a value and may be edited.
    bool usedCell(int row, int column) const;
    bool editable(int row, int column) const;

    // Validates the typed text of a cell and writes it back in the row's
    // format; refused input (after its message) becomes a formatted zero.
    void commit(int row, int column, MessageBox& messages);

    // Whether a typed character may go into a cell of the row.
    bool acceptsKey(int row, char key) const;

    // The row Enter moves to from a row in a column: the next one (wrapping
    // to row 1) that the column's pay form uses; the same row when none is.
    int nextRowOnEnter(int row, int column) const;

    // After leaving a paid-leave-days cell: with the employee's balance at
    // the end of the previous month, empty or zero paid-leave-left cells of
    // the column become the balance less the days taken.
    void carryPaidLeave(int row, int column, double previousLeft);

    bool isPaidLeaveRow(int row) const;

private:
    enum class Kind { Days, Hours, Count, Money };
    Kind kindOf(int row) const;
    std::string format(int row, double value) const;

    const PeriodBlock* period_ = nullptr;
    SettingsRecord settings_;
    bool bonus_ = false;
    std::vector<Row> rows_;
    std::vector<int> columnSlots_; // column c (1-based) -> slot
    std::vector<std::array<std::string, kColumns>> cells_; // [row-1][column]
    std::array<std::string, kColumns> header_;
};

} // namespace paydesk
