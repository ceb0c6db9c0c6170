#pragma once

#include "EraCalendar.h"
#include "YearEndDeclarations.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The declarations entry of one employee without its form: the edited
// declarations, what is shown next to each person (age on 31 December,
// 所得, which kind of dependant he is), the checks of OK in their order and
// the masking of individual numbers. Texts are UTF-8, like the side file.
namespace paydesk {

// 12 digits whose last is the check digit of the official rule: the
// remainder of Σ Pn·Qn by 11 (Pn the n-th of the first eleven digits from
// the right, Qn = n + 1 up to 6 and n − 5 from 7) taken from 11, and 0
// when the remainder is 0 or 1.
bool validIndividualNumber(std::string_view digits);
// The check digit of 11 digits, or -1 for anything else.
int individualNumberCheckDigit(std::string_view elevenDigits);

// The limits the checks and the kinds shown use (令和8年分).
inline constexpr std::int64_t kDependantIncomeLimit = 620000; // 扶養親族, 同一生計配偶者
inline constexpr std::int64_t kSpecifiedRelativeIncomeLimit =
    1230000; // 特定親族特別控除 ends above
inline constexpr std::int64_t kSpouseSpecialIncomeLimit = 1330000; // 配偶者特別控除 ends above

// What a person of the declarations is for the year-end, as shown next to him.
enum class RelativeKind {
    Under16,           // 16歳未満 (no 扶養控除, counted for the municipality)
    General,           // 一般の控除対象扶養親族
    Specified,         // 特定扶養親族 (19–22)
    Elderly,           // 老人扶養親族 (70+)
    ElderlyTogether,   // 同居老親等
    SpecifiedRelative, // 特定親族 (19–22, 所得 over the dependant limit)
    NotDependant,      // 所得 too high, or no birth date
};
std::string relativeKindText(RelativeKind kind);

struct DeclarationProblem {
    std::string message; // UTF-8, as the message box shows it
    std::string field; // the control to focus: "individualNumber", "spouse.birthDate", "relatives"…
    int row = -1;      // the relatives table's row, when the problem is in it
};

class DeclarationEntry {
public:
    DeclarationEntry(int taxYear, EmployeeDeclarations declarations);

    int taxYear() const { return taxYear_; }
    EmployeeDeclarations& declarations() { return d_; }
    const EmployeeDeclarations& declarations() const { return d_; }

    // Age on 31 December of the tax year; none without a birth date.
    std::optional<int> ageOf(const Relative& person) const;
    // 所得: 給与収入 through the ⑨ table plus the other income.
    std::int64_t incomeOf(const Relative& person) const;
    RelativeKind kindOf(const Relative& person) const;
    // "20歳 所得 760,000円 特定扶養親族": the line shown next to a person.
    std::string summaryOf(const Relative& person) const;
    // The same for the spouse, by the spouse's 所得 alone (the employee's own
    // income limit is the computation's): "控除対象配偶者", "配偶者特別控除の対象"…
    std::string spouseSummary() const;

    // Adds an empty relative at the end and returns its row.
    int addRelative();
    void removeRelative(int row);

    // The checks of OK in the order of the form's pages; empty when the
    // declarations can be saved.
    std::vector<DeclarationProblem> check() const;

private:
    void checkPerson(const Relative& person, const std::string& who, const std::string& field,
                     int row, std::vector<DeclarationProblem>& out) const;

    int taxYear_;
    EmployeeDeclarations d_;
};

// The checks of the employer's year-end data: 法人番号 13 digits, each
// 地方公共団体コード 6 digits.
std::vector<DeclarationProblem> checkEmployer(const EmployerYearEnd& employer);

// "2026-05-10" and back; "2026/5/10" and "20260510" are read too. None for
// text that is not a date of the calendar.
std::string formatIsoDate(const std::optional<Date>& date);
std::optional<Date> parseIsoDate(std::string_view text);

} // namespace paydesk
