#pragma once

#include "EraCalendar.h"
#include "YearEndDeclarations.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The year-end adjustment (年末調整) of one employee: the boxes ⑦–㉗ of the
// 源泉徴収簿 from the year's pay and the declarations. Statutory rounding
// only: the program's rounding settings never reach this code.
namespace paydesk {

// The employee's pay of the tax year from this employer, by pay date.
struct YearPayTotals {
    std::int64_t pay = 0;             // Σ 課税支給合計 (salary and bonus)
    std::int64_t withheld = 0;        // Σ 所得税 (the settlement itself excluded)
    std::int64_t socialInsurance = 0; // Σ 社会保険料計 counted as 社会保険料 (⑫)
    std::int64_t mutualAidFromPay = 0; // Σ free deductions classified as 小規模企業共済等掛金 (part of ⑭)
    bool otsuAtLastPay = false;       // 乙欄 at the last pay of the year
    bool officer = false;             // 役員 at any time of the year
};

struct YearEndInput {
    int taxYear = 2026;
    YearPayTotals pay;
    EmployeeDeclarations declarations;
    std::optional<Date> birthDate;  // from the employee record
    std::optional<Date> hiredOn;    // record bytes, else the declarations
    std::optional<Date> leftOn;
    bool diedOrLeftAfterLastPay = false; // leavers still adjusted
};

// The 控除対象扶養親族等 counts printed on the 源泉徴収票.
struct DependentCounts {
    int specified = 0;       // 特定扶養親族
    int elderly = 0;         // 老人扶養親族
    int elderlyTogether = 0; // of which 同居老親等
    int other = 0;           // その他 (一般)
    int specifiedRelatives = 0; // 特定親族 (特親)
    int under16 = 0;
    int specialDisabled = 0;         // 特別障害者, self excluded
    int specialDisabledTogether = 0; // of which 同居
    int otherDisabled = 0;
    int nonResident = 0;
};

// One line of the explanation: the box, its figure and the rule behind it.
struct BoxExplanation {
    std::string box;   // "⑦", "⑨", …
    std::string label; // "給与等の総額"
    std::int64_t amount = 0;
    std::string rule;  // e.g. "基礎控除: 合計所得金額 4,890,000円以下"
};

struct YearEndResult {
    bool adjusted = false;
    std::string notAdjustedWhy; // when not adjusted

    std::int64_t b07 = 0; // 給与等の総額 (前職 included)
    std::int64_t b08 = 0; // 徴収税額の合計
    std::int64_t b09 = 0; // 給与所得控除後の給与等の金額
    std::int64_t b10 = 0; // 所得金額調整控除
    std::int64_t b11 = 0; // 給与所得控除後の給与等の金額 (調整控除後)
    std::int64_t b12 = 0; // 社会保険料 deducted from pay (前職 included)
    std::int64_t b13 = 0; // 社会保険料 declared
    std::int64_t b14 = 0; // 小規模企業共済等掛金
    std::int64_t b15 = 0; // 生命保険料控除
    std::int64_t b16 = 0; // 地震保険料控除
    std::int64_t b17 = 0; // 配偶者(特別)控除
    std::int64_t b18 = 0; // 特定親族特別控除
    std::int64_t b19 = 0; // 扶養控除 + 障害者等の控除
    std::int64_t b20 = 0; // 基礎控除
    std::int64_t b21 = 0; // 所得控除の合計
    std::int64_t b22 = 0; // 課税給与所得金額
    std::int64_t b23 = 0; // 算出所得税額
    std::int64_t b24 = 0; // 住宅借入金等特別控除額
    std::int64_t b25 = 0; // 年調所得税額
    std::int64_t b26 = 0; // 年調年税額
    std::int64_t b27 = 0; // 差引超過額(−)又は不足額(+)

    // Parts the slips print.
    std::int64_t totalIncome = 0;      // 合計所得金額 (⑪ + other income)
    std::int64_t spouseIncome = 0;     // 配偶者の合計所得
    bool spouseDeduction = false;      // 配偶者控除 (else 特別控除 when b17 > 0)
    bool elderlySpouse = false;
    std::int64_t dependentDeduction = 0; // 扶養控除 part of ⑲
    std::int64_t disabilityEtc = 0;      // 障害者・寡婦・ひとり親・勤労学生 part of ⑲
    std::int64_t housingUnused = 0;      // 申告書 amount − ㉔ (left to the municipality)
    DependentCounts counts;

    std::vector<BoxExplanation> explanation;
};

// ⑨ by the shipped table for pay below 6,600,000 and by the formulas above.
std::int64_t payAfterEmploymentDeduction(std::int64_t pay);
// Age on 31 December of the tax year (one's age rises on the day before the birthday).
int ageAtYearEnd(const Date& birth, int taxYear);
// 所得 from 給与収入 plus other income, as the dependant limits use it.
std::int64_t incomeOf(const Relative& person);

YearEndResult computeYearEnd(const YearEndInput& in);

// The boxes ⑦–㉗ as the 源泉徴収簿 names them, in print order, with their
// keys in the side file's stored results and in paydesk-cli's JSON.
struct YearEndBox {
    const char* key;   // "b07"
    const char* mark;  // "⑦"
    const char* label; // "給与等の総額"
    std::int64_t YearEndResult::*member;
};
const std::vector<YearEndBox>& yearEndBoxes();
// The box of a key; null for another key.
const YearEndBox* yearEndBox(std::string_view key);

// "⑳ 基礎控除 1,040,000: 合計所得金額 4,890,000円以下"
std::string explanationLine(const BoxExplanation& line);

// The problems of one employee's declarations in Japanese (UTF-8), for the
// entry form: a person both 扶養親族 and 特定親族, ages and income limits that
// rule a person out, malformed individual numbers. Empty when none.
std::vector<std::string> checkDeclarations(const EmployeeDeclarations& declarations, int taxYear);

// The pieces of the computation, each a rule of its own (yen).
// ⑮ from the premiums paid; `dependantUnder23` selects the special rule for
// 新 一般 (formula Ⅱ, cap 60,000) of a household with a 扶養親族 under 23.
std::int64_t lifeInsuranceDeduction(const InsurancePremiums& premiums, bool dependantUnder23);
// ⑯ from 地震保険料 and 旧長期損害保険料.
std::int64_t earthquakeDeduction(const InsurancePremiums& premiums);
// ⑳ by the employee's 合計所得金額.
std::int64_t basicDeduction(std::int64_t totalIncome);
// ⑰ by the employee's and the spouse's 合計所得金額; `elderly` = the spouse is 70 or older.
std::int64_t spouseDeductionAmount(std::int64_t ownTotalIncome, std::int64_t spouseIncome,
                                   bool elderly);
// ⑱ for one 特定親族 by his 合計所得金額.
std::int64_t specifiedRelativeDeduction(std::int64_t income);
// ㉓ from ㉒ by the rate table (㉒ at most 18,050,000).
std::int64_t incomeTaxByRates(std::int64_t taxableIncome);
// ㉖ from ㉕: × 102.1%, then down to 100 yen.
std::int64_t annualTaxWithReconstruction(std::int64_t incomeTax);

// Advice on deferring an under-collection (不足額): the last pay after tax
// and after collecting falls below 70% of the January–November average.
struct DeferralAdvice {
    bool advised = false;
    std::int64_t threshold = 0;      // 70% of the average
    std::int64_t netAfterCollecting = 0;
    std::int64_t january = 0;        // the halves: January rounded up
    std::int64_t february = 0;
};
DeferralAdvice deferralAdvice(std::int64_t shortfall, std::int64_t averageNetJanNov,
                              std::int64_t lastPayNetBeforeCollecting);

} // namespace paydesk
