#pragma once

#include "Payroll.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The detail entry of one employee without its form: the rows of his pay
// form's layout with their texts, which may be typed into, storing the
// texts back, recalculating, manual mode and moving between employees.
// Texts are code page 932.
namespace paydesk {

class DetailEntry {
public:
    struct Row {
        LayoutGroup group;
        int position = 0;   // 0-based layout position
        std::string code;   // "F" for an empty slot
        std::string label;  // current display name
        bool visible = false;
        bool fixed = false;   // an "F" item: computed or from the employee
        bool manual = false;  // entered by hand (red)
        bool total = false;   // 課税支給合計, 社会保険料計, 社保控除後計
        std::string text;

        bool editable() const { return visible && (!fixed || manual); }
    };

    // How the calculation is reached: a Payroll over the open period.
    DetailEntry(PeriodBlock& period, const SettingsRecord& settings, const PayslipLayout& layout, bool bonusPeriod,
                std::function<Payroll()> payroll);

    void show(int slot);
    int slot() const { return slot_; }
    std::vector<Row>& rows() { return rows_; }
    const std::vector<Row>& rows() const { return rows_; }
    Row* find(LayoutGroup group, const char* catalogueNameUtf8);

    // Totals as shown: 支給合計, 控除合計, その他合計 and 差引支給額.
    std::int64_t paymentTotal() const;
    std::int64_t deductionTotal() const;
    std::int64_t otherTotal() const;
    std::int64_t netPay() const { return paymentTotal() + otherTotal() - deductionTotal(); }
    // In a bonus period, the line telling how much of the fiscal year's
    // standard bonus cap the employee's earlier bonuses used (UTF-8), e.g.
    // "標準賞与額の年度累計(今回を除く)：4,000,000円 / 5,730,000円"; empty in a
    // salary period.
    std::string fiscalYearBonusText() const;
    std::string remark() const;
    void setRemark(const std::string& cp932);

    // Writes every row's text and the remark into the records.
    void store();
    // Stores, calculates and refills. False when a bonus tax could not be
    // computed automatically (the screen asks what to do).
    bool recalculate();
    // The check of a row's text on leaving it: the text becomes the
    // normalised one, or a formatted zero after the check's message (then
    // false).
    bool leaveRow(Row& row, class MessageBox& messages);
    // Toggles the manual flag of a fixed payment or deduction item.
    bool canToggleManual(const Row& row) const;
    void toggleManual(Row& row);
    void setIncomeTaxManual();
    // After 有休日数 was entered: with 有休残日数 still 0, the balance of the
    // previous salary month less the days taken.
    void carryPaidLeave(int previousMonth);

    // The employed slots before and after the current one.
    std::optional<int> previousSlot() const;
    std::optional<int> nextSlot() const;

private:
    void fill();
    std::string format(const Row& row, double value) const;
    bool isTimeRow(const Row& row) const;

    PeriodBlock& period_;
    const SettingsRecord& settings_;
    const PayslipLayout& layout_;
    bool bonus_;
    std::function<Payroll()> payroll_;
    int slot_ = 1;
    std::vector<Row> rows_;
};

} // namespace paydesk
