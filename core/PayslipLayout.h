#pragma once

#include "ProfileFile.h"
#include "SettingsStore.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The payslip item layouts: per group the ordered positions with an item
// code and a use flag for each pay form (1 月給, 2 日給, 3 時間給), loaded from
// the salary or the bonus sections of the settings, and the active layout
// derived from them that the grid, the calculation and the payslips read.
namespace paydesk {

enum class LayoutGroup { Attendance = 0, Payment = 1, Deduction = 2, Other = 3 };
inline constexpr int kPayForms = 3;

struct LayoutEntry {
    std::string code;              // code page 932; "F" = spacer
    std::array<bool, kPayForms> used{};
};

class PayslipLayout {
public:
    enum class Kind { Salary, Bonus };

    PayslipLayout(); // the salary defaults, applied

    static constexpr std::array<int, 4> kPositions{16, 18, 18, 3};

    // Reads the lists of the kind from the settings (defaults for missing
    // keys). A bonus layout has no attendance list of its own: the shared
    // attendance list keeps what it held. Applies when asked.
    void load(const ProfileFile& settings, Kind kind, bool apply);
    // Sets the kind's default order and use flags (not written).
    void setDefaults(Kind kind);
    // Rebuilds the active layout from the lists.
    void apply();
    // Writes the lists of the current kind, renamable free items normalised
    // to their catalogue codes.
    void store(ProfileFile& settings, const SettingsRecord& names) const;

    Kind kind() const { return kind_; }
    std::vector<LayoutEntry>& list(LayoutGroup group) { return lists_[index(group)]; }
    const std::vector<LayoutEntry>& list(LayoutGroup group) const { return lists_[index(group)]; }

    // Code of a position in the active layout of a pay form (1..3).
    const std::string& activeCode(int payForm, LayoutGroup group, int position) const;

    // Moves an entry with all its use flags from one position to another;
    // the entries between shift one place toward the old position.
    void moveEntry(LayoutGroup group, int from, int to);

private:
    static std::size_t index(LayoutGroup g) { return static_cast<std::size_t>(g); }

    Kind kind_ = Kind::Salary;
    std::array<std::vector<LayoutEntry>, 4> lists_;
    std::array<std::array<std::vector<std::string>, 4>, kPayForms> active_;
};

// True when the pay form's active payment (deduction) layout holds an item
// whose current display name is the name (code page 932).
bool PaymentItemInLayout(const PayslipLayout& layout, const SettingsRecord& names,
                         std::string_view name, int payForm);
bool DeductionItemInLayout(const PayslipLayout& layout, const SettingsRecord& names,
                           std::string_view name, int payForm);

// True when the label is the current name of 変動手当１..３, 変動控除１..３ or
// その他１..３ and the pay form's active layout uses that item.
bool IsVariableRowOfPayForm(const PayslipLayout& layout, const SettingsRecord& names, int payForm,
                            std::string_view rowLabel);

} // namespace paydesk
