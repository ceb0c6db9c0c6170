#include "DeclarationEntry.h"

#include "InputHelpers.h"
#include "YearEnd.h"

#include <algorithm>
#include <cstdio>

namespace paydesk {

namespace {

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string yen(std::int64_t amount) {
    return formatAmount(0, amount) + "円";
}

// Two entries are one person when they carry the same individual number, or
// the same name and birth date.
bool samePerson(const Relative& a, const Relative& b) {
    if (!a.individualNumber.empty() && a.individualNumber == b.individualNumber)
        return true;
    return !a.name.empty() && a.name == b.name && a.birthDate && a.birthDate == b.birthDate;
}

std::string whoOf(const Relative& person, int row) {
    if (!person.name.empty())
        return person.name + "さん";
    return std::to_string(row + 1) + "行目の親族";
}

} // namespace

int individualNumberCheckDigit(std::string_view elevenDigits) {
    if (elevenDigits.size() != 11 || !allDigits(elevenDigits))
        return -1;
    int sum = 0;
    for (int n = 1; n <= 11; ++n) {
        const int p = elevenDigits[11 - static_cast<std::size_t>(n)] - '0';
        const int q = n <= 6 ? n + 1 : n - 5;
        sum += p * q;
    }
    const int remainder = sum % 11;
    return remainder <= 1 ? 0 : 11 - remainder;
}

bool validIndividualNumber(std::string_view digits) {
    if (digits.size() != 12 || !allDigits(digits))
        return false;
    return individualNumberCheckDigit(digits.substr(0, 11)) == digits[11] - '0';
}

std::string relativeKindText(RelativeKind kind) {
    switch (kind) {
    case RelativeKind::Under16:
        return "16歳未満";
    case RelativeKind::General:
        return "一般の扶養親族";
    case RelativeKind::Specified:
        return "特定扶養親族";
    case RelativeKind::Elderly:
        return "老人扶養親族";
    case RelativeKind::ElderlyTogether:
        return "同居老親等";
    case RelativeKind::SpecifiedRelative:
        return "特定親族";
    case RelativeKind::NotDependant:
        return "対象外";
    }
    return {};
}

std::string formatIsoDate(const std::optional<Date>& date) {
    return date ? isoDate(*date) : std::string();
}

std::optional<Date> parseIsoDate(std::string_view text) {
    std::vector<int> parts;
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '-' || c == '/' || c == '.') {
            if (digits.empty())
                return std::nullopt;
            parts.push_back(std::stoi(digits));
            digits.clear();
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    if (parts.empty() && digits.size() == 8) {
        parts = {std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)),
                 std::stoi(digits.substr(6, 2))};
    } else {
        if (digits.empty() || digits.size() > 4)
            return std::nullopt;
        parts.push_back(std::stoi(digits));
    }
    if (parts.size() != 3)
        return std::nullopt;
    const Date d{parts[0], parts[1], parts[2]};
    if (d.year < 1868 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > daysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

std::vector<DeclarationProblem> checkEmployer(const EmployerYearEnd& employer) {
    std::vector<DeclarationProblem> out;
    if (!employer.corporateNumber.empty() &&
        (employer.corporateNumber.size() != 13 || !allDigits(employer.corporateNumber)))
        out.push_back({"法人番号は13桁の数字で入力してください。", "corporateNumber"});
    for (const auto& [code, number] : employer.municipalityNumbers) {
        if (code.size() != 6 || !allDigits(code))
            out.push_back({"地方公共団体コード「" + code + "」は6桁の数字で入力してください。",
                           "municipalityNumbers"});
        else if (number.empty())
            out.push_back({"地方公共団体コード " + code + " の指定番号を入力してください。",
                           "municipalityNumbers"});
    }
    return out;
}

DeclarationEntry::DeclarationEntry(int taxYear, EmployeeDeclarations declarations)
    : taxYear_(taxYear), d_(std::move(declarations)) {}

std::optional<int> DeclarationEntry::ageOf(const Relative& person) const {
    if (!person.birthDate)
        return std::nullopt;
    return ageAtYearEnd(*person.birthDate, taxYear_);
}

std::int64_t DeclarationEntry::incomeOf(const Relative& person) const {
    return paydesk::incomeOf(person);
}

RelativeKind DeclarationEntry::kindOf(const Relative& person) const {
    const std::optional<int> age = ageOf(person);
    if (!age)
        return RelativeKind::NotDependant;
    if (*age < 16)
        return RelativeKind::Under16;
    const std::int64_t income = incomeOf(person);
    const bool student = *age >= 19 && *age <= 22;
    if (income > kDependantIncomeLimit) {
        if (student && income <= kSpecifiedRelativeIncomeLimit)
            return RelativeKind::SpecifiedRelative;
        return RelativeKind::NotDependant;
    }
    if (student)
        return RelativeKind::Specified;
    if (*age >= 70)
        return person.linealAscendant && person.livingTogether ? RelativeKind::ElderlyTogether
                                                               : RelativeKind::Elderly;
    return RelativeKind::General;
}

std::string DeclarationEntry::summaryOf(const Relative& person) const {
    const std::optional<int> age = ageOf(person);
    std::string s = age ? std::to_string(*age) + "歳 " : std::string("生年月日なし ");
    s += "所得 " + yen(incomeOf(person)) + " " + relativeKindText(kindOf(person));
    return s;
}

std::string DeclarationEntry::spouseSummary() const {
    if (!d_.spouse)
        return {};
    const Relative& s = *d_.spouse;
    const std::optional<int> age = ageOf(s);
    const std::int64_t income = incomeOf(s);
    std::string kind = income <= kDependantIncomeLimit
                           ? (age && *age >= 70 ? "老人控除対象配偶者" : "控除対象配偶者")
                       : income <= kSpouseSpecialIncomeLimit ? "配偶者特別控除の対象"
                                                             : "対象外";
    return (age ? std::to_string(*age) + "歳 " : std::string("生年月日なし ")) + "所得 " +
           yen(income) + " " + kind;
}

int DeclarationEntry::addRelative() {
    d_.relatives.emplace_back();
    return static_cast<int>(d_.relatives.size()) - 1;
}

void DeclarationEntry::removeRelative(int row) {
    if (row >= 0 && row < static_cast<int>(d_.relatives.size()))
        d_.relatives.erase(d_.relatives.begin() + row);
}

void DeclarationEntry::checkPerson(const Relative& person, const std::string& who,
                                   const std::string& field, int row,
                                   std::vector<DeclarationProblem>& out) const {
    if (person.name.empty())
        out.push_back({who + "の氏名を入力してください。", field + ".name", row});
    if (!person.birthDate)
        out.push_back({who + "の生年月日を入力してください。", field + ".birthDate", row});
    else if (person.birthDate->year > taxYear_)
        out.push_back({who + "の生年月日が" + std::to_string(taxYear_) + "年12月31日より後です。",
                       field + ".birthDate", row});
    if (!person.individualNumber.empty() && !validIndividualNumber(person.individualNumber))
        out.push_back({who + "の個人番号が正しくありません。12桁の番号を確かめてください。",
                       field + ".individualNumber", row});
}

std::vector<DeclarationProblem> DeclarationEntry::check() const {
    std::vector<DeclarationProblem> out;
    const std::string yearEnd = std::to_string(taxYear_) + "年12月31日";

    // 扶養控除等: the employee, the spouse, the relatives.
    if (!d_.individualNumber.empty() && !validIndividualNumber(d_.individualNumber))
        out.push_back({"本人の個人番号が正しくありません。12桁の番号を確かめてください。",
                       "individualNumber"});
    if (d_.spouse)
        checkPerson(*d_.spouse, "配偶者", "spouse", -1, out);
    for (std::size_t i = 0; i < d_.relatives.size(); ++i) {
        const Relative& r = d_.relatives[i];
        const int row = static_cast<int>(i);
        const std::string who = whoOf(r, row);
        checkPerson(r, who, "relatives", row, out);
        if (!r.individualNumber.empty() && r.individualNumber == d_.individualNumber)
            out.push_back(
                {who + "の個人番号が本人のものと同じです。", "relatives.individualNumber", row});
        if (d_.spouse && samePerson(r, *d_.spouse))
            out.push_back({who + "は配偶者として入力されています。配偶者は扶養親族になりません。",
                           "relatives.name", row});
        for (std::size_t j = 0; j < i; ++j) {
            if (!samePerson(r, d_.relatives[j]))
                continue;
            if (r.specifiedRelative != d_.relatives[j].specifiedRelative)
                out.push_back({who + "が扶養親族と特定親族の両方に入力されています。",
                               "relatives.specifiedRelative", row});
            else
                out.push_back({who + "が二度入力されています。", "relatives.name", row});
        }
        if (r.specifiedRelative && r.birthDate && r.birthDate->year <= taxYear_) {
            const int age = *ageOf(r);
            if (age < 19 || age > 22)
                out.push_back(
                    {who + "は" + yearEnd + "に" + std::to_string(age) +
                         "歳なので特定親族になりません。特定親族は19歳以上23歳未満の親族です。",
                     "relatives.specifiedRelative", row});
            else if (incomeOf(r) <= kDependantIncomeLimit)
                out.push_back({who + "は所得が" + yen(incomeOf(r)) +
                                   "で62万円以下なので、特定親族ではなく特定扶養親族です。",
                               "relatives.specifiedRelative", row});
        }
    }

    // 保険料: 国民年金保険料等 is part of the declared social insurance.
    if (d_.insurance.nationalPension > d_.insurance.declaredSocial)
        out.push_back({"国民年金保険料等の金額が申告された社会保険料を超えています。",
                       "insurance.nationalPension"});

    // 住宅借入金.
    const HousingLoan& h = d_.housing;
    if (h.credit % 100 != 0)
        out.push_back({"住宅借入金等特別控除額は100円未満を切り捨てた額を入力してください。",
                       "housing.credit"});
    if (h.possible > 0 && h.credit > h.possible)
        out.push_back({"住宅借入金等特別控除額が控除可能額を超えています。", "housing.credit"});
    if (h.credit > 0 && h.count < 1)
        out.push_back({"住宅借入金等特別控除の適用数を入力してください。", "housing.count"});
    if (h.count < 0 || h.count > 2 || h.residences.size() > 2)
        out.push_back({"住宅借入金等特別控除の適用数は2までです。", "housing.count"});
    for (const HousingResidence& r : h.residences)
        if (r.moveIn && r.moveIn->year > taxYear_)
            out.push_back({"居住開始年月日が" + yearEnd + "より後です。", "housing.moveIn"});

    // 前職.
    const PreviousEmployer& p = d_.previous;
    if (p.present && p.none)
        out.push_back({"前職分の源泉徴収票ありと、ほかに給与の支払なしの両方に印があります。",
                       "previous.none"});
    if (p.present) {
        if (p.name.empty())
            out.push_back({"前職の支払者の名称を入力してください。", "previous.name"});
        if (p.pay <= 0)
            out.push_back({"前職の支払金額を入力してください。", "previous.pay"});
        if (p.leftOn && p.leftOn->year != taxYear_)
            out.push_back(
                {"前職の退職年月日は" + std::to_string(taxYear_) + "年中の日付を入力してください。",
                 "previous.leftOn"});
        if (p.mutualAid > p.socialInsurance)
            out.push_back({"前職の小規模企業共済等掛金が社会保険料等の金額を超えています。",
                           "previous.mutualAid"});
    }

    // 住所 and the settlement.
    if (!d_.municipalityCode.empty() &&
        (d_.municipalityCode.size() != 6 || !allDigits(d_.municipalityCode)))
        out.push_back({"地方公共団体コードは6桁の数字で入力してください。", "municipalityCode"});
    if (d_.settlementPeriod < 0 || d_.settlementPeriod > 15)
        out.push_back({"過不足を精算する月は0から15の間で入力してください。", "settlementPeriod"});
    if (!d_.adjust && d_.notAdjustedWhy.empty())
        out.push_back({"年末調整をしない理由を入力してください。", "notAdjustedWhy"});
    return out;
}

} // namespace paydesk
