#pragma once

#include "EraCalendar.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the employees declare for the year-end adjustment (扶養控除等申告書,
// 基礎控除申告書 and the rest of the combined form, 保険料控除申告書,
// 住宅借入金等特別控除申告書, the previous employer's 源泉徴収票) and the
// employer's own year-end data, kept in one side file per tax year beside the
// yearly files. None of this fits the fixed records, and the monthly
// calculation never reads it. Texts are UTF-8 here: the file is UTF-8.
namespace paydesk {

// 0 none, 1 一般の障害者, 2 特別障害者, 3 同居特別障害者 (dependants only).
enum class Disability : std::uint8_t { None = 0, Ordinary = 1, Special = 2, SpecialLivingTogether = 3 };
// Why a dependant living abroad still counts (非居住者).
enum class NonResident : std::uint8_t { No = 0, Student = 1, Disabled = 2, Remittance = 3 };

// One family member: the spouse, a dependant (扶養親族, any age, under 16
// included) or a 特定親族.
struct Relative {
    std::string name;          // 氏名
    std::string reading;       // フリガナ
    std::string individualNumber; // 個人番号, 12 digits or empty
    std::string relation;      // 続柄 (子, 父, 母, …)
    std::optional<Date> birthDate;
    std::int64_t payIncome = 0;   // 給与収入 expected for the year
    std::int64_t otherIncome = 0; // 所得 other than pay (already an income figure)
    bool livingTogether = false;  // 同居 (同居老親等 for a lineal ascendant of 70+)
    bool linealAscendant = false; // 直系尊属 (needed for 同居老親等)
    Disability disability = Disability::None;
    NonResident nonResident = NonResident::No;
    bool specifiedRelative = false; // declared as 特定親族 on the combined form
    std::optional<Date> changeDate; // 異動 (joined or left the household during the year)

    bool operator==(const Relative&) const = default;
};

// 小規模企業共済等掛金 by kind.
struct MutualAid {
    std::int64_t smeMutualAid = 0;     // 独立行政法人中小企業基盤整備機構の共済契約
    std::int64_t corporateDc = 0;      // 企業型確定拠出年金 (加入者掛金)
    std::int64_t individualDc = 0;     // 個人型確定拠出年金 (iDeCo)
    std::int64_t disabilityMutual = 0; // 心身障害者扶養共済

    bool operator==(const MutualAid&) const = default;
};

// Premiums paid in the year, as declared (not yet deductions).
struct InsurancePremiums {
    std::int64_t newGeneralLife = 0;  // 新 一般生命
    std::int64_t oldGeneralLife = 0;  // 旧 一般生命
    std::int64_t careMedical = 0;     // 介護医療
    std::int64_t newPension = 0;      // 新 個人年金
    std::int64_t oldPension = 0;      // 旧 個人年金
    std::int64_t earthquake = 0;      // 地震保険料
    std::int64_t oldLongTerm = 0;     // 旧長期損害保険料
    std::int64_t declaredSocial = 0;  // 社会保険料 paid by the employee himself (国民年金 etc.)
    std::int64_t nationalPension = 0; // of which 国民年金保険料等 (printed on the slip)
    MutualAid mutualAid;

    bool operator==(const InsurancePremiums&) const = default;
};

struct HousingResidence {
    std::optional<Date> moveIn; // 居住開始年月日
    std::string kind;           // 区分: 住, 認, 震 (and 特例 markers as printed)
    std::int64_t yearEndBalance = 0; // 年末残高

    bool operator==(const HousingResidence&) const = default;
};

struct HousingLoan {
    std::int64_t credit = 0;   // 特別控除額 on the 申告書 (floored to 100 yen already)
    std::int64_t possible = 0; // 住宅借入金等特別控除可能額
    int count = 0;             // 適用数
    std::vector<HousingResidence> residences; // up to two

    bool operator==(const HousingLoan&) const = default;
};

// The previous employer's 源泉徴収票 (前職分).
struct PreviousEmployer {
    bool present = false;
    // Declared that there was no other pay this year before joining (a new
    // graduate): a mid-year joiner is then adjusted without a previous slip.
    bool none = false;
    std::string name;    // 名称
    std::string address; // 所在地
    std::optional<Date> leftOn;
    std::int64_t pay = 0;             // 支払金額
    std::int64_t socialInsurance = 0; // 社会保険料等の金額
    std::int64_t mutualAid = 0;       // うち 小規模企業共済等掛金
    std::int64_t withheld = 0;        // 源泉徴収税額

    bool operator==(const PreviousEmployer&) const = default;
};

// One employee's declarations, keyed by the record ID of the employee record.
struct EmployeeDeclarations {
    std::string recordId;
    bool adjust = true;          // 年末調整の対象
    std::string notAdjustedWhy;  // when adjust is false
    int settlementPeriod = 12;   // period carrying the settlement (1..15); 0 = paid outside payroll
    bool dependentsFormFiled = true; // 扶養控除等申告書 handed in (else 乙欄: never adjusted)
    std::string addressOnJan1;   // 住所 on 1 January of the next year
    std::string municipalityCode; // 地方公共団体コード of that address (6 digits)
    std::string individualNumber;
    bool householder = false;    // 世帯主
    Disability disability = Disability::None; // 本人
    int widowKind = 0;           // 0 none, 1 寡婦, 2 ひとり親
    bool workingStudent = false; // 勤労学生
    std::int64_t otherIncome = 0; // 所得 other than this pay (合計所得金額の見積り)
    bool incomeAdjustmentClaimed = false; // 所得金額調整控除申告書 handed in
    std::optional<Relative> spouse;
    std::vector<Relative> relatives; // 扶養親族 (under 16 included) and 特定親族
    InsurancePremiums insurance;
    HousingLoan housing;
    PreviousEmployer previous;
    std::optional<Date> hiredOn; // when the record holds none
    std::optional<Date> leftOn;

    bool operator==(const EmployeeDeclarations&) const = default;
};

// The employer's year-end data (once per year).
struct EmployerYearEnd {
    std::string corporateNumber; // 法人番号, 13 digits
    std::string address;         // 所在地
    std::string name;            // 名称
    std::string phone;
    std::string taxOfficeNumber; // 税務署 整理番号
    bool specialPaymentDates = false; // 納期の特例
    std::map<std::string, std::string> municipalityNumbers; // 地方公共団体コード -> 特別徴収義務者 指定番号

    bool operator==(const EmployerYearEnd&) const = default;
};

// The boxes of one stored result and what they were computed from.
struct StoredYearEndResult {
    std::optional<Date> fixedOn;              // 確定 date
    std::map<std::string, std::int64_t> boxes; // "b07".."b27" and the other figures the result keeps
    std::string inputHash;                    // "sha256:…" of the inputs and the pay used

    bool operator==(const StoredYearEndResult&) const = default;
};

// One tax year's side file.
struct YearEndData {
    int taxYear = 0; // Gregorian
    EmployerYearEnd employer;
    std::map<std::string, EmployeeDeclarations> employees; // by record ID
    std::map<std::string, StoredYearEndResult> results;    // by record ID

    bool operator==(const YearEndData&) const = default;
};

// "令和8年年末調整.txt" for the tax year 2026 (UTF-8): the era of 31 December.
std::string yearEndFileName(int taxYear);
// The tax year of such a name (".txt" in any letter case); none for any other
// name, including an era year that does not name 31 December (平成31).
std::optional<int> parseYearEndFileName(std::string_view utf8Name);

// An individual number as screens and copies show it: every character but
// the last four as "*" ("********9012"); a number of four characters or
// fewer is masked whole.
std::string maskIndividualNumber(std::string_view number);

// The text form: UTF-8, LF, "#PD3NENCHO 1" first, keys in one fixed order so
// that equal data give equal bytes. Every key of a part that is there is
// written, zero or empty as well, with the form's label as a comment. Data
// the reader would refuse (an amount out of range, an individual number that
// is not 12 digits, text that is not UTF-8) throws std::invalid_argument with
// the reason in Japanese, so that no file is written that cannot be read.
std::string formatYearEndData(const YearEndData& data);
// Throws IoError naming the file and the line for text that is not such a
// file: another first line, a malformed line, a duplicate key or section, an
// unknown key, a number out of range or a date that does not exist.
YearEndData parseYearEndData(std::string_view text, const std::filesystem::path& file);

// An absent file reads as empty data of the year; a file of another year is
// refused. Writes are atomic and private like every data file, under the
// folder lock of the yearly files.
YearEndData readYearEndFile(const std::filesystem::path& path, int taxYear);
void writeYearEndFile(const std::filesystem::path& path, const YearEndData& data);

} // namespace paydesk
