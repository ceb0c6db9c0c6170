#pragma once

#include "EraCalendar.h"
#include "PageCanvas.h"
#include "YearEnd.h"
#include "YearEndDeclarations.h"
#include "YearPay.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The year-end papers drawn on the millimetre canvas: the 源泉徴収簿 (A4),
// the 給与所得の源泉徴収票 (A6, four copies to an A4 sheet), the
// 給与支払報告書 総括表 per municipality and the 法定調書合計表's 給与 figures.
// The renderers take UTF-8 (the declarations) and code page 932 (the record
// names) as the inputs hold them and convert once, where they draw.
namespace paydesk::report {

// Everything the papers of one employee read. The caller computes the
// result; the renderers only lay it out.
struct YearEndEmployee {
    int taxYear = 2026;
    EmployeeYear pay;                  // the pay lines by pay date, name and code (code page 932)
    EmployeeDeclarations declarations; // UTF-8
    YearEndResult result;
    std::optional<Date> birthDate; // from the employee record
    std::optional<Date> hiredOn;   // in the tax year: 中途就職
    std::optional<Date> leftOn;    // in the tax year: 中途退職
    bool officer = false;          // 役員 at any time of the year
    std::string position;          // 役職名 (UTF-8)
    std::string nameReading;       // フリガナ (UTF-8)
    bool died = false;             // 死亡退職
};

// The amounts the slip prints as 支払金額 and 源泉徴収税額: the year-end
// boxes when adjusted (前職 included), otherwise this employer's pay and the
// tax withheld from it, the settlement excluded.
std::int64_t slipPay(const YearEndEmployee& e);
std::int64_t slipTax(const YearEndEmployee& e);

// --- 源泉徴収簿 --------------------------------------------------------------

// One employee's ledger on an A4 portrait page.
void renderWithholdingLedger(PageCanvas& canvas, const YearEndEmployee& e);

// The 算出率 of a bonus line in percent (e.g. 4.084): the tax over the pay
// after social insurance, to three decimals; none for a bonus with nothing
// after social insurance.
std::optional<double> bonusRatePercent(const PayLine& line);

// --- 源泉徴収票 ---------------------------------------------------------------

enum class SlipCopy {
    TaxOffice,    // 税務署提出用
    Employee,     // 受給者交付用: never shows an individual number
    Municipality, // 市区町村提出用 = 給与支払報告書 (個人別明細書)
};

inline constexpr double kSlipWidth = 105.0; // A6 portrait, mm
inline constexpr double kSlipHeight = 148.0;

// The family as the slip lists it. The classification needs each person's
// 所得 from his pay, which the year-end computation owns: the caller passes
// it in.
struct SlipPerson {
    std::string name; // UTF-8
    std::string individualNumber;
    bool nonResident = false;
    bool specifiedRelative = false; // 特定親族 (listed with the dependants, marked 特親)
};
struct SlipFamily {
    std::optional<SlipPerson> spouse; // 控除対象配偶者 or the spouse of 配偶者特別控除
    std::vector<SlipPerson> dependents; // 控除対象扶養親族, then the 特定親族
    std::vector<SlipPerson> under16;    // 16歳未満の扶養親族
};
using IncomeOf = std::function<std::int64_t(const Relative&)>;
// Age on 31 December of the tax year and 所得 within the dependant limit
// (620,000) sort a relative into the lists; a declared 特定親族 aged 19–22
// with 所得 up to 1,230,000 goes with the dependants.
SlipFamily slipFamily(const YearEndEmployee& e, const IncomeOf& incomeOf);

// The 摘要 lines (UTF-8): 前職 when its pay was added, dependants beyond the
// four printed lines (their numbers only on copies that may show them).
std::vector<std::string> slipRemarks(const YearEndEmployee& e, const SlipFamily& family,
                                     SlipCopy copy);

// One copy with its top-left corner at (x, y) mm.
void renderWithholdingSlip(PageCanvas& canvas, const YearEndEmployee& e, const SlipFamily& family,
                           const EmployerYearEnd& employer, SlipCopy copy, double x, double y);

// Where the four copies sit on an A4 portrait sheet: 税務署提出用 and
// 受給者交付用 above, the two 市区町村提出用 below.
struct SlipPlacement {
    SlipCopy copy;
    double x, y; // mm
};
std::vector<SlipPlacement> slipSheetPlacements();
// The four copies and the cutting lines between them (dashes).
void renderWithholdingSlipSheet(PageCanvas& canvas, const YearEndEmployee& e,
                                const SlipFamily& family, const EmployerYearEnd& employer);

// --- 給与支払報告書 -----------------------------------------------------------

// The employees of each municipality (地方公共団体コード of the address on
// 1 January), indices into the list in its order; "" for none declared.
std::map<std::string, std::vector<std::size_t>>
employeesByMunicipality(const std::vector<YearEndEmployee>& all);

struct MunicipalSummary {
    std::string municipalityCode;
    std::string designationNumber; // 特別徴収義務者 指定番号, from the employer's data
    int people = 0;
    int special = 0;  // 特別徴収
    int ordinary = 0; // 普通徴収: those who left during the year
};
MunicipalSummary municipalSummary(const std::vector<YearEndEmployee>& all,
                                  const std::string& municipalityCode,
                                  const EmployerYearEnd& employer);
// One employee's 個人別明細書: the two 市区町村提出用 copies side by side on
// the upper half of an A4 portrait sheet, a cutting line between them and
// below.
void renderMunicipalStatements(PageCanvas& canvas, const YearEndEmployee& e,
                               const SlipFamily& family, const EmployerYearEnd& employer);
// The 総括表 of one municipality on an A4 portrait page.
void renderMunicipalSummary(PageCanvas& canvas, const MunicipalSummary& summary,
                            const EmployerYearEnd& employer, int taxYear);

// --- 法定調書合計表 -------------------------------------------------------------

// The facts that decide whether a slip goes to the tax office.
struct FilingFacts {
    std::int64_t pay = 0; // 支払金額 of the slip
    bool adjusted = false;
    bool officer = false;
    bool dependentsFormFiled = true; // else 乙欄
};
bool slipGoesToTaxOffice(const FilingFacts& facts);
FilingFacts filingFacts(const YearEndEmployee& e);

struct StatutoryTotals {
    int people = 0;
    int leavers = 0; // うち退職者
    int otsu = 0;    // うち乙欄
    std::int64_t pay = 0;
    std::int64_t tax = 0;
    int filedPeople = 0; // 源泉徴収票を提出するもの
    std::int64_t filedPay = 0;
    std::int64_t filedTax = 0;
    std::vector<std::size_t> filed; // indices of the slips that go to the tax office
};
StatutoryTotals statutoryTotals(const std::vector<YearEndEmployee>& all);
// The 給与 figures and the list of filed slips on an A4 portrait page.
void renderStatutoryTotals(PageCanvas& canvas, const std::vector<YearEndEmployee>& all,
                           const EmployerYearEnd& employer, int taxYear);

} // namespace paydesk::report
