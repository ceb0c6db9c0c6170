#pragma once

#include "InputHelpers.h"
#include "PayslipLayout.h"
#include "Records.h"
#include "ReferenceTables.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The salary and bonus calculation of one employee slot of the open period,
// and the lookups it needs: withholding tax and the previous month's stored
// figures. It writes only the slot's payment and deduction records (and, when
// it reads the grid, the attendance record) and asks nothing of the operator.
namespace paydesk {

// Health insurance, nursing care and 子ども・子育て支援金: the standard bonus
// amounts of a fiscal year count up to this sum (welfare pension keeps its
// cap per bonus).
inline constexpr std::int64_t kHealthBonusYearCap = 5730000;

// One column of the main grid as the calculation reads it: row labels in
// column 0, each employee in his own column. Texts are code page 932.
class GridColumnSource {
public:
    virtual ~GridColumnSource() = default;
    virtual int rowCount() const = 0; // rows 1..rowCount
    virtual std::string rowLabel(int row) const = 0;
    virtual std::string cellText(int row, int column) const = 0;
};

// Everything the calculation reads besides the slot's records.
struct PayrollInputs {
    PeriodBlock& period;
    const FileHeader& header; // the bonus payment months
    const SettingsRecord& settings;
    const PayslipLayout& layout;
    const ReferenceTables& tables;
    std::vector<std::filesystem::path> tableDirs; // where the tax tables must still exist
    int currentPeriod = 1;                        // 1..15
    std::filesystem::path currentYearFile;        // as stored on disk
};

// A Payroll answers for the layout, the item names, the grid's rows and the
// stored months as they stand when it is made: the answers are kept for the
// one recalculation it serves. Make a new one after any of them changed.
class Payroll {
public:
    explicit Payroll(PayrollInputs inputs);
    ~Payroll();
    Payroll(Payroll&&) noexcept;
    Payroll& operator=(Payroll&&) = delete;

    // Reads the slot's grid column (or, with no grid, keeps the stored
    // entries) and computes the salary month.
    void CollectSalaryColumn(int slot, const GridColumnSource* grid);
    void CalcSalary(int slot);

    // The bonus twins. The result is false when the income tax is due for
    // automatic calculation but cannot be computed; none for a free slot.
    std::optional<bool> CollectBonusColumn(int slot, const GridColumnSource* grid);
    bool CalcBonus(int slot);

    // Recalculates slots 1..80 of the period; returns the slots in use whose
    // bonus income tax could not be computed.
    std::vector<int> recalculateAll(const GridColumnSource* grid);

    // Withholding tax for the monthly pay after social insurance; 0 when the
    // table file is gone.
    std::int32_t SalaryTax(std::int32_t amount, int column, int dependents) const;
    // The bonus tax by the previous month's pay after social insurance.
    std::int32_t BonusTaxFromTable(std::int32_t previous, std::int32_t amount, int dependents,
                                   int column) const;

    // The employee's 社保控除後計 in a stored salary month (0 = December of
    // the year before the current file's year); 0 when there is none.
    std::int32_t PrevMonthAfterSocial(int month, std::string_view recordId) const;
    // In a bonus period: the standard bonus amounts of the slot's employee's
    // bonuses paid earlier in the same fiscal year, as the health insurance
    // cap counts them; 0 in a salary period.
    std::int64_t EarlierStandardBonusesOf(int slot) const;

    // The employee's 有休残日数 in a stored salary month; -999 when none.
    double PrevMonthLeaveLeft(int month, std::string_view recordId) const;

    Rounding rounding() const;

private:
    int payFormOf(int slot) const;
    int gridColumnOf(int slot) const;
    bool paymentInLayout(Payment item, int payForm) const;
    bool deductionInLayout(Deduction item, int payForm) const;
    void readVariableRows(int slot, int payForm, const GridColumnSource& grid, bool bonus);
    // The stored block of a salary month, or of December of the year before
    // (month 0); null when the file does not exist. Each block is read once.
    const PeriodBlock* storedMonth(int month) const;
    // A stored period of this year's file or of the calendar year before's,
    // and that file's header; null when the file does not exist.
    std::filesystem::path yearFile(bool previousYear) const;
    const PeriodBlock* storedPeriod(bool previousYear, int period) const;
    const FileHeader* storedHeader(bool previousYear) const;
    // The standard bonus amounts (課税支給合計 down to whole thousands) of the
    // employee's bonuses paid earlier in the same fiscal year.
    std::int64_t earlierStandardBonuses(std::string_view recordId) const;
    // Whether the table file is still where it was loaded from, asked once.
    bool tableFileThere(const TaxTableChoice& set, const ReferenceTableFile& file) const;
    // The tax tables of the year the open period is paid in.
    TaxTableChoice taxTables() const;

    struct Answers;
    struct GridPlan;
    const GridPlan& planFor(const GridColumnSource& grid) const;

    // Running totals of one calculation.
    struct Totals;
    // The free items (固定手当, 変動手当; 固定控除, 変動控除) as both salary
    // and bonus count them, by the Kazei and Syaho flags.
    void freeAllowances(int form, const EmployeeRecord& emp, PaymentRecord& pay, Totals& t) const;
    void freeDeductions(int form, const EmployeeRecord& emp, DeductionRecord& ded, Totals& t) const;

    PayrollInputs in_;
    std::unique_ptr<Answers> answers_;
};

// Why a bonus's income tax is not computed automatically (UTF-8); the
// screens add their question.
inline constexpr const char* kBonusTaxExceptions =
    "下記の何れかの例外に該当する為、所得税が自動計算されません。\r"
    "ユーザーによる所得税の計算と入力が必要です。\r"
    "　１．前月中に給与の支払いが無い。\r"
    "　２．今回支給の｢社保控除後計｣の金額が、前月中の給与等の金額\r"
    "　　　(社会保険控除後)の10倍を超えている。\r\r";

// Writes the 年調過不足 of a slot (+ 不足額 collected, − 超過額 refunded) and
// moves its 控除合計 by the change, so 差引支給額 follows without a
// recalculation; a recalculation keeps it. The manual flag marks a
// settlement that is there. 所得税 and 社会保険料計 are not touched.
void setYearEndSettlement(PeriodBlock& period, int slot, std::int32_t amount);

// 差引支給額: 支給合計 - 控除合計 + the その他 items the pay form's layout uses.
std::int64_t netPay(const PeriodBlock& period, int slot, const PayslipLayout& layout);

} // namespace paydesk
