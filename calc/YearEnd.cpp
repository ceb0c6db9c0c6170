#include "YearEnd.h"

#include "InputHelpers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace paydesk {

namespace {

// The rules below are those of 令和8年分 (with the 令和8年度 reform); another
// year is refused rather than computed by the wrong law.
constexpr int kRulesYear = 2026;

constexpr std::int64_t kDependantIncomeLimit = 620'000; // 扶養親族, 同一生計配偶者, 配偶者控除
constexpr std::int64_t kSpouseSpecialLimit = 1'330'000;     // 配偶者特別控除
constexpr std::int64_t kSpecifiedRelativeLimit = 1'230'000; // 特定親族特別控除
constexpr std::int64_t kWorkingStudentLimit = 890'000;
constexpr std::int64_t kWidowLimit = 5'000'000; // 寡婦, ひとり親
constexpr std::int64_t kPayLimit = 20'000'000;
constexpr std::int64_t kTaxableLimit = 18'050'000;

struct TableRow {
    std::int64_t lower; // inclusive
    std::int64_t upper; // exclusive
    std::int64_t amount;
};

constexpr TableRow kEmploymentIncome[] = {
#include "EmploymentIncomeTable.inc"
};

std::string yen(std::int64_t v) {
    return formatAmount(0, v);
}

std::int64_t halfUp(std::int64_t v) {
    return (v + 1) / 2;
}

std::int64_t quarterUp(std::int64_t v) {
    return (v + 3) / 4;
}

// Formulas Ⅰ–Ⅲ of the 生命保険料控除: `step` 20,000 / 30,000 / 25,000; every
// result rounded up to the yen.
std::int64_t lifeFormula(std::int64_t premium, std::int64_t step) {
    if (premium <= 0)
        return 0;
    if (premium <= step)
        return premium;
    if (premium <= 2 * step)
        return halfUp(premium) + step / 2;
    if (premium <= 4 * step)
        return quarterUp(premium) + step;
    return 2 * step;
}

constexpr std::int64_t kFormulaI = 20'000;
constexpr std::int64_t kFormulaII = 30'000;
constexpr std::int64_t kFormulaIII = 25'000;

// One category with new and old contracts: the old alone, or both together up to the cap.
std::int64_t lifeCategory(std::int64_t fromNew, std::int64_t fromOld, std::int64_t cap) {
    if (fromNew > 0 && fromOld > 0)
        return std::max(fromOld, std::min(fromNew + fromOld, cap));
    return fromNew + fromOld;
}

bool isDependant(const Relative& r) {
    return !r.specifiedRelative && incomeOf(r) <= kDependantIncomeLimit;
}

std::optional<int> ageOf(const Relative& r, int taxYear) {
    if (!r.birthDate)
        return std::nullopt;
    return ageAtYearEnd(*r.birthDate, taxYear);
}

std::int64_t disabilityAmount(Disability d) {
    switch (d) {
    case Disability::Ordinary:
        return 270'000;
    case Disability::Special:
        return 400'000;
    case Disability::SpecialLivingTogether:
        return 750'000;
    case Disability::None:
        break;
    }
    return 0;
}

void countDisability(Disability d, DependentCounts& counts) {
    if (d == Disability::Ordinary)
        ++counts.otherDisabled;
    if (d == Disability::Special || d == Disability::SpecialLivingTogether)
        ++counts.specialDisabled;
    if (d == Disability::SpecialLivingTogether)
        ++counts.specialDisabledTogether;
}

std::string personName(const Relative& r) {
    return r.name.empty() ? std::string("（氏名なし）") : r.name;
}

bool samePerson(const Relative& a, const Relative& b) {
    if (!a.individualNumber.empty() && a.individualNumber == b.individualNumber)
        return true;
    return !a.name.empty() && a.name == b.name && a.birthDate && a.birthDate == b.birthDate;
}

bool validIndividualNumber(const std::string& n) {
    return n.empty() || (n.size() == 12 && std::all_of(n.begin(), n.end(), [](unsigned char c) {
                             return std::isdigit(c) != 0;
                         }));
}

class Explainer {
public:
    explicit Explainer(std::vector<BoxExplanation>& lines) : lines_(lines) {}
    void add(const char* box, const char* label, std::int64_t amount, std::string rule) {
        lines_.push_back({box, label, amount, std::move(rule)});
    }

private:
    std::vector<BoxExplanation>& lines_;
};

std::string payRule(std::int64_t pay) {
    if (pay < 741'000)
        return "給与等の金額 741,000円未満は0";
    if (pay < 2'191'000)
        return "給与等の金額 2,191,000円未満は740,000円を引いた額";
    if (pay < 6'600'000)
        return "給与所得控除後の給与等の金額の表 (6,600,000円未満)";
    if (pay < 8'500'000)
        return "給与等の金額 × 90% − 1,100,000円 (1円未満切捨て)";
    return "給与等の金額 − 1,950,000円";
}

std::string basicRule(std::int64_t totalIncome) {
    struct Band {
        std::int64_t upTo;
        const char* text;
    };
    static constexpr Band bands[] = {
        {4'890'000, "4,890,000円以下"},   {6'550'000, "6,550,000円以下"},
        {23'500'000, "23,500,000円以下"}, {24'000'000, "24,000,000円以下"},
        {24'500'000, "24,500,000円以下"}, {25'000'000, "25,000,000円以下"},
    };
    for (const Band& b : bands)
        if (totalIncome <= b.upTo)
            return std::string("合計所得金額 ") + b.text + " (" + yen(totalIncome) + "円)";
    return "合計所得金額 25,000,000円超は0 (" + yen(totalIncome) + "円)";
}

void notAdjusted(YearEndResult& r, std::string why) {
    r.adjusted = false;
    r.notAdjustedWhy = std::move(why);
    r.explanation.push_back({"—", "年末調整", 0, "行いません: " + r.notAdjustedWhy});
}

} // namespace

std::int64_t payAfterEmploymentDeduction(std::int64_t pay) {
    if (pay < 741'000)
        return 0;
    if (pay < 2'191'000)
        return pay - 740'000;
    if (pay < 6'600'000) {
        const auto* row =
            std::upper_bound(std::begin(kEmploymentIncome), std::end(kEmploymentIncome), pay,
                             [](std::int64_t p, const TableRow& t) { return p < t.upper; });
        return row->amount; // the rows adjoin from 2,191,000 up to 6,600,000
    }
    if (pay < 8'500'000)
        return pay * 9 / 10 - 1'100'000;
    return pay - 1'950'000;
}

int ageAtYearEnd(const Date& birth, int taxYear) {
    // One's age rises on the day before the birthday, so the age on 31 December
    // is the common age on the following 1 January.
    int age = taxYear + 1 - birth.year;
    if (birth.month != 1 || birth.day != 1)
        --age;
    return age;
}

std::int64_t incomeOf(const Relative& person) {
    return payAfterEmploymentDeduction(person.payIncome) + person.otherIncome;
}

std::int64_t lifeInsuranceDeduction(const InsurancePremiums& p, bool dependantUnder23) {
    const std::int64_t generalNew =
        lifeFormula(p.newGeneralLife, dependantUnder23 ? kFormulaII : kFormulaI);
    const std::int64_t general = lifeCategory(
        generalNew, lifeFormula(p.oldGeneralLife, kFormulaIII), dependantUnder23 ? 60'000 : 40'000);
    const std::int64_t care = lifeFormula(p.careMedical, kFormulaI);
    const std::int64_t pension = lifeCategory(lifeFormula(p.newPension, kFormulaI),
                                              lifeFormula(p.oldPension, kFormulaIII), 40'000);
    return std::min<std::int64_t>(general + care + pension, 120'000);
}

std::int64_t earthquakeDeduction(const InsurancePremiums& p) {
    const std::int64_t quake = std::clamp<std::int64_t>(p.earthquake, 0, 50'000);
    std::int64_t longTerm = 0;
    if (p.oldLongTerm > 20'000)
        longTerm = 15'000;
    else if (p.oldLongTerm > 10'000)
        longTerm = halfUp(p.oldLongTerm) + 5'000;
    else if (p.oldLongTerm > 0)
        longTerm = p.oldLongTerm;
    return std::min<std::int64_t>(quake + longTerm, 50'000);
}

std::int64_t basicDeduction(std::int64_t totalIncome) {
    if (totalIncome <= 4'890'000)
        return 1'040'000;
    if (totalIncome <= 6'550'000)
        return 670'000;
    if (totalIncome <= 23'500'000)
        return 620'000;
    if (totalIncome <= 24'000'000)
        return 480'000;
    if (totalIncome <= 24'500'000)
        return 320'000;
    if (totalIncome <= 25'000'000)
        return 160'000;
    return 0;
}

std::int64_t spouseDeductionAmount(std::int64_t ownTotalIncome, std::int64_t spouseIncome,
                                   bool elderly) {
    int column = 0;
    if (ownTotalIncome > 10'000'000)
        return 0;
    if (ownTotalIncome > 9'500'000)
        column = 2;
    else if (ownTotalIncome > 9'000'000)
        column = 1;
    if (spouseIncome <= kDependantIncomeLimit) {
        static constexpr std::array<std::int64_t, 3> ordinary{380'000, 260'000, 130'000};
        static constexpr std::array<std::int64_t, 3> old{480'000, 320'000, 160'000};
        return (elderly ? old : ordinary)[static_cast<std::size_t>(column)];
    }
    struct Band {
        std::int64_t upTo;
        std::array<std::int64_t, 3> amount;
    };
    static constexpr Band bands[] = {
        {950'000, {380'000, 260'000, 130'000}},          {1'000'000, {360'000, 240'000, 120'000}},
        {1'050'000, {310'000, 210'000, 110'000}},        {1'100'000, {260'000, 180'000, 90'000}},
        {1'150'000, {210'000, 140'000, 70'000}},         {1'200'000, {160'000, 110'000, 60'000}},
        {1'250'000, {110'000, 80'000, 40'000}},          {1'300'000, {60'000, 40'000, 20'000}},
        {kSpouseSpecialLimit, {30'000, 20'000, 10'000}},
    };
    for (const Band& b : bands)
        if (spouseIncome <= b.upTo)
            return b.amount[static_cast<std::size_t>(column)];
    return 0;
}

std::int64_t specifiedRelativeDeduction(std::int64_t income) {
    if (income <= kDependantIncomeLimit)
        return 0;
    struct Band {
        std::int64_t upTo;
        std::int64_t amount;
    };
    static constexpr Band bands[] = {
        {850'000, 630'000},   {900'000, 610'000},   {950'000, 510'000},
        {1'000'000, 410'000}, {1'050'000, 310'000}, {1'100'000, 210'000},
        {1'150'000, 110'000}, {1'200'000, 60'000},  {kSpecifiedRelativeLimit, 30'000},
    };
    for (const Band& b : bands)
        if (income <= b.upTo)
            return b.amount;
    return 0;
}

std::int64_t incomeTaxByRates(std::int64_t taxable) {
    struct Band {
        std::int64_t upTo;
        std::int64_t percent;
        std::int64_t minus;
    };
    static constexpr Band bands[] = {
        {1'950'000, 5, 0},        {3'300'000, 10, 97'500},     {6'950'000, 20, 427'500},
        {9'000'000, 23, 636'000}, {18'000'000, 33, 1'536'000}, {kTaxableLimit, 40, 2'796'000},
    };
    if (taxable <= 0)
        return 0;
    for (const Band& b : bands)
        if (taxable <= b.upTo)
            return taxable * b.percent / 100 - b.minus; // ㉒ is whole thousands: no fraction
    return taxable * 40 / 100 - 2'796'000;
}

std::int64_t annualTaxWithReconstruction(std::int64_t incomeTax) {
    if (incomeTax <= 0)
        return 0;
    return incomeTax * 1021 / 1000 / 100 * 100;
}

std::string explanationLine(const BoxExplanation& line) {
    return line.box + " " + line.label + " " + yen(line.amount) + ": " + line.rule;
}

YearEndResult computeYearEnd(const YearEndInput& in) {
    YearEndResult r;
    Explainer explain(r.explanation);
    const EmployeeDeclarations& d = in.declarations;
    const int year = in.taxYear;

    // This employer's figures first: a slip of someone not adjusted shows them alone.
    r.b07 = in.pay.pay;
    r.b08 = in.pay.withheld;
    r.b12 = in.pay.socialInsurance;
    r.b14 = in.pay.mutualAidFromPay;

    const std::optional<Date> hired = in.hiredOn ? in.hiredOn : d.hiredOn;
    const std::optional<Date> left = in.leftOn ? in.leftOn : d.leftOn;
    std::string refusal;
    if (year != kRulesYear)
        refusal = "令和8年分 (2026年) 以外の年末調整は計算できません。";
    else if (!d.adjust)
        refusal = d.notAdjustedWhy.empty() ? std::string("年末調整の対象外にしています。")
                                           : d.notAdjustedWhy;
    else if (!d.dependentsFormFiled || in.pay.otsuAtLastPay)
        refusal = "扶養控除等申告書の提出がありません (乙欄)。";
    else if (left && left->year == year && !in.diedOrLeftAfterLastPay)
        refusal = "年の中途で退職しています。";
    else if (hired && hired->year == year && *hired > Date{year, 1, 1} && !d.previous.present &&
             !d.previous.none)
        refusal = "年の中途で就職し、前職の源泉徴収票がありません。";
    if (!refusal.empty()) {
        explain.add("⑦", "給与等の総額", r.b07, "この支払者の支払額");
        explain.add("⑧", "徴収税額の合計", r.b08, "この支払者が徴収した所得税");
        notAdjusted(r, refusal);
        return r;
    }

    std::string fromPrevious;
    if (d.previous.present) {
        r.b07 += d.previous.pay;
        r.b08 += d.previous.withheld;
        r.b12 += d.previous.socialInsurance - d.previous.mutualAid;
        r.b14 += d.previous.mutualAid;
        fromPrevious = " (前職分を含む)";
    }
    explain.add("⑦", "給与等の総額", r.b07,
                "本年中に支払の確定した給与・賞与の課税支給額" + fromPrevious);
    explain.add("⑧", "徴収税額の合計", r.b08,
                "本年中に徴収した所得税及び復興特別所得税" + fromPrevious);
    if (r.b07 > kPayLimit) {
        notAdjusted(r, "給与等の総額が20,000,000円を超えています。");
        return r;
    }

    // Who is who: ages on 31 December; a 扶養親族 has 合計所得 of 620,000 or less.
    bool dependantUnder23 = false;
    bool specialDisabledInFamily = false;
    for (const Relative& rel : d.relatives) {
        if (!isDependant(rel))
            continue;
        const auto age = ageOf(rel, year);
        if (age && *age < 23)
            dependantUnder23 = true;
        if (rel.disability == Disability::Special ||
            rel.disability == Disability::SpecialLivingTogether)
            specialDisabledInFamily = true;
    }
    const bool sameHouseholdSpouse = d.spouse && incomeOf(*d.spouse) <= kDependantIncomeLimit;
    if (sameHouseholdSpouse && (d.spouse->disability == Disability::Special ||
                                d.spouse->disability == Disability::SpecialLivingTogether))
        specialDisabledInFamily = true;
    const bool selfSpecialDisabled =
        d.disability == Disability::Special || d.disability == Disability::SpecialLivingTogether;

    r.b09 = payAfterEmploymentDeduction(r.b07);
    explain.add("⑨", "給与所得控除後の給与等の金額", r.b09, payRule(r.b07));

    const bool adjustmentCondition =
        selfSpecialDisabled || dependantUnder23 || specialDisabledInFamily;
    if (r.b07 > 8'500'000 && adjustmentCondition && d.incomeAdjustmentClaimed) {
        r.b10 = std::min<std::int64_t>(
            (std::min<std::int64_t>(r.b07, 10'000'000) - 8'500'000 + 9) / 10, 150'000);
        explain.add("⑩", "所得金額調整控除", r.b10,
                    "(給与等の金額 (上限10,000,000円) − 8,500,000円) × 10% (1円未満切上げ)");
    } else if (r.b07 > 8'500'000 && adjustmentCondition) {
        explain.add("⑩", "所得金額調整控除", 0, "所得金額調整控除申告書の提出がありません");
    } else if (r.b07 > 8'500'000) {
        explain.add("⑩", "所得金額調整控除", 0,
                    "本人・同一生計配偶者・扶養親族に特別障害者も23歳未満の扶養親族もいません");
    } else {
        explain.add("⑩", "所得金額調整控除", 0, "給与等の金額が8,500,000円以下");
    }
    r.b11 = r.b09 - r.b10;
    explain.add("⑪", "給与所得控除後の給与等の金額 (調整控除後)", r.b11, "⑨ − ⑩");
    r.totalIncome = r.b11 + d.otherIncome;

    explain.add("⑫", "社会保険料 (給与から控除分)", r.b12,
                "給与・賞与から控除した社会保険料等" + fromPrevious);
    r.b13 = d.insurance.declaredSocial;
    explain.add("⑬", "社会保険料 (申告分)", r.b13, "保険料控除申告書の社会保険料 (全額)");
    const MutualAid& aid = d.insurance.mutualAid;
    r.b14 += aid.smeMutualAid + aid.corporateDc + aid.individualDc + aid.disabilityMutual;
    explain.add("⑭", "小規模企業共済等掛金", r.b14, "給与から控除した分と申告分の全額");

    r.b15 = lifeInsuranceDeduction(d.insurance, dependantUnder23);
    explain.add("⑮", "生命保険料控除", r.b15,
                dependantUnder23
                    ? "一般は23歳未満の扶養親族がいるので計算式Ⅱ (上限60,000円)、合計上限120,000円"
                    : "一般・介護医療・個人年金 各上限40,000円、合計上限120,000円");
    r.b16 = earthquakeDeduction(d.insurance);
    explain.add("⑯", "地震保険料控除", r.b16,
                "地震保険料 (上限50,000円) と旧長期損害保険料、合計上限50,000円");

    // ⑰ 配偶者(特別)控除
    if (d.spouse) {
        r.spouseIncome = incomeOf(*d.spouse);
        const auto age = ageOf(*d.spouse, year);
        r.elderlySpouse = age && *age >= 70 && r.spouseIncome <= kDependantIncomeLimit;
        r.b17 = spouseDeductionAmount(r.totalIncome, r.spouseIncome, r.elderlySpouse);
        r.spouseDeduction = r.b17 > 0 && r.spouseIncome <= kDependantIncomeLimit;
        std::string rule = "配偶者の合計所得金額 " + yen(r.spouseIncome) +
                           "円、本人の合計所得金額 " + yen(r.totalIncome) + "円";
        if (r.totalIncome > 10'000'000)
            rule += ": 本人が10,000,000円超なので0";
        else if (r.spouseIncome > kSpouseSpecialLimit)
            rule += ": 配偶者が1,330,000円超なので0";
        else
            rule += r.spouseDeduction
                        ? (r.elderlySpouse ? ": 配偶者控除 (老人控除対象配偶者)" : ": 配偶者控除")
                        : ": 配偶者特別控除";
        explain.add("⑰", "配偶者(特別)控除", r.b17, rule);
        if (r.b17 > 0 && d.spouse->nonResident != NonResident::No)
            ++r.counts.nonResident;
    } else {
        explain.add("⑰", "配偶者(特別)控除", 0, "配偶者の申告なし");
    }

    // ⑱ 特定親族特別控除 and ⑲ 扶養控除 with the 障害者等の控除
    std::string specifiedRule;
    std::string dependantRule;
    const auto appendRule = [](std::string& rule, const std::string& part) {
        rule += rule.empty() ? part : "、" + part;
    };
    for (const Relative& rel : d.relatives) {
        const auto age = ageOf(rel, year);
        const std::int64_t income = incomeOf(rel);
        if (rel.specifiedRelative) {
            const bool ofAge = age && *age >= 19 && *age <= 22;
            const std::int64_t amount = ofAge ? specifiedRelativeDeduction(income) : 0;
            r.b18 += amount;
            if (amount > 0)
                ++r.counts.specifiedRelatives;
            appendRule(specifiedRule,
                       personName(rel) + " (合計所得金額 " + yen(income) + "円) " + yen(amount));
            continue;
        }
        if (income > kDependantIncomeLimit) {
            appendRule(dependantRule, personName(rel) + " 合計所得金額620,000円超のため対象外");
            continue;
        }
        std::int64_t amount = 0;
        std::string kind;
        if (!age) {
            kind = "生年月日なし";
        } else if (*age < 16) {
            kind = "16歳未満";
            ++r.counts.under16;
        } else if (*age >= 19 && *age <= 22) {
            amount = 630'000;
            kind = "特定扶養親族";
            ++r.counts.specified;
        } else if (*age >= 70 && rel.linealAscendant && rel.livingTogether) {
            amount = 580'000;
            kind = "同居老親等";
            ++r.counts.elderly;
            ++r.counts.elderlyTogether;
        } else if (*age >= 70) {
            amount = 480'000;
            kind = "老人扶養親族";
            ++r.counts.elderly;
        } else {
            amount = 380'000;
            kind = "一般の控除対象扶養親族";
            ++r.counts.other;
        }
        if (rel.nonResident != NonResident::No)
            ++r.counts.nonResident;
        r.dependentDeduction += amount;
        const std::int64_t disabled = disabilityAmount(rel.disability);
        countDisability(rel.disability, r.counts);
        r.disabilityEtc += disabled;
        std::string part = personName(rel) + " " + kind + " " + yen(amount);
        if (disabled > 0)
            part += " + 障害者 " + yen(disabled);
        appendRule(dependantRule, part);
    }
    if (sameHouseholdSpouse) {
        const std::int64_t disabled = disabilityAmount(d.spouse->disability);
        countDisability(d.spouse->disability, r.counts);
        if (disabled > 0) {
            r.disabilityEtc += disabled;
            appendRule(dependantRule, "同一生計配偶者 障害者 " + yen(disabled));
        }
    }
    const std::int64_t self = disabilityAmount(
        d.disability == Disability::SpecialLivingTogether ? Disability::Special : d.disability);
    if (self > 0) {
        r.disabilityEtc += self;
        appendRule(dependantRule, "本人 障害者 " + yen(self));
    }
    if (d.widowKind == 1 || d.widowKind == 2) {
        const char* what = d.widowKind == 1 ? "寡婦" : "ひとり親";
        if (r.totalIncome <= kWidowLimit) {
            const std::int64_t amount = d.widowKind == 1 ? 270'000 : 350'000;
            r.disabilityEtc += amount;
            appendRule(dependantRule, std::string(what) + " " + yen(amount));
        } else {
            appendRule(dependantRule, std::string(what) + " 合計所得金額5,000,000円超のため対象外");
        }
    }
    if (d.workingStudent) {
        if (r.totalIncome <= kWorkingStudentLimit) {
            r.disabilityEtc += 270'000;
            appendRule(dependantRule, "勤労学生 270,000");
        } else {
            appendRule(dependantRule, "勤労学生 合計所得金額890,000円超のため対象外");
        }
    }
    explain.add("⑱", "特定親族特別控除", r.b18,
                specifiedRule.empty() ? std::string("特定親族なし")
                                      : "19歳以上23歳未満の特定親族: " + specifiedRule);
    r.b19 = r.dependentDeduction + r.disabilityEtc;
    explain.add("⑲", "扶養控除及び障害者等の控除", r.b19,
                dependantRule.empty() ? std::string("該当なし") : dependantRule);

    r.b20 = basicDeduction(r.totalIncome);
    explain.add("⑳", "基礎控除", r.b20, basicRule(r.totalIncome));

    r.b21 = r.b12 + r.b13 + r.b14 + r.b15 + r.b16 + r.b17 + r.b18 + r.b19 + r.b20;
    explain.add("㉑", "所得控除の合計", r.b21, "⑫ から ⑳ の合計");
    r.b22 = std::max<std::int64_t>(0, r.b11 - r.b21) / 1000 * 1000;
    explain.add("㉒", "課税給与所得金額", r.b22, "⑪ − ㉑ (1,000円未満切捨て)");
    if (r.b22 > kTaxableLimit) {
        notAdjusted(r, "課税給与所得金額が18,050,000円を超えています。");
        return r;
    }
    r.b23 = incomeTaxByRates(r.b22);
    explain.add("㉓", "算出所得税額", r.b23, "年調所得税額の速算表");
    r.b24 = std::min(std::max<std::int64_t>(d.housing.credit, 0), r.b23);
    r.housingUnused = std::max<std::int64_t>(d.housing.credit, 0) - r.b24;
    explain.add("㉔", "住宅借入金等特別控除額", r.b24,
                "住宅借入金等特別控除申告書の特別控除額 " + yen(d.housing.credit) +
                    "円 (㉓ が上限)");
    r.b25 = r.b23 - r.b24;
    explain.add("㉕", "年調所得税額", r.b25, "㉓ − ㉔");
    r.b26 = annualTaxWithReconstruction(r.b25);
    explain.add("㉖", "年調年税額", r.b26, "㉕ × 102.1% (100円未満切捨て)");
    r.b27 = r.b26 - r.b08;
    explain.add("㉗", "差引超過額又は不足額", r.b27,
                r.b27 < 0 ? "㉖ − ⑧: 超過額 (還付)"
                          : (r.b27 > 0 ? "㉖ − ⑧: 不足額 (徴収)" : "㉖ − ⑧: 過不足なし"));
    r.adjusted = true;
    return r;
}

const std::vector<YearEndBox>& yearEndBoxes() {
    static const std::vector<YearEndBox> boxes{
        {"b07", "⑦", "給与等の総額", &YearEndResult::b07},
        {"b08", "⑧", "徴収税額の合計", &YearEndResult::b08},
        {"b09", "⑨", "給与所得控除後の給与等の金額", &YearEndResult::b09},
        {"b10", "⑩", "所得金額調整控除額", &YearEndResult::b10},
        {"b11", "⑪", "給与所得控除後の給与等の金額(調整控除後)", &YearEndResult::b11},
        {"b12", "⑫", "社会保険料等の控除額(給与等からの控除分)", &YearEndResult::b12},
        {"b13", "⑬", "社会保険料等の控除額(申告による分)", &YearEndResult::b13},
        {"b14", "⑭", "小規模企業共済等掛金の控除額", &YearEndResult::b14},
        {"b15", "⑮", "生命保険料の控除額", &YearEndResult::b15},
        {"b16", "⑯", "地震保険料の控除額", &YearEndResult::b16},
        {"b17", "⑰", "配偶者(特別)控除額", &YearEndResult::b17},
        {"b18", "⑱", "特定親族特別控除額", &YearEndResult::b18},
        {"b19", "⑲", "扶養控除額及び障害者等の控除額の合計額", &YearEndResult::b19},
        {"b20", "⑳", "基礎控除額", &YearEndResult::b20},
        {"b21", "㉑", "所得控除額の合計額", &YearEndResult::b21},
        {"b22", "㉒", "差引課税給与所得金額", &YearEndResult::b22},
        {"b23", "㉓", "算出所得税額", &YearEndResult::b23},
        {"b24", "㉔", "住宅借入金等特別控除額", &YearEndResult::b24},
        {"b25", "㉕", "年調所得税額", &YearEndResult::b25},
        {"b26", "㉖", "年調年税額", &YearEndResult::b26},
        {"b27", "㉗", "差引超過額(−)又は不足額(+)", &YearEndResult::b27},
    };
    return boxes;
}

const YearEndBox* yearEndBox(std::string_view key) {
    for (const YearEndBox& b : yearEndBoxes())
        if (key == b.key)
            return &b;
    return nullptr;
}

DeferralAdvice deferralAdvice(std::int64_t shortfall, std::int64_t averageNetJanNov,
                              std::int64_t lastPayNetBeforeCollecting) {
    DeferralAdvice a;
    a.threshold = averageNetJanNov * 7 / 10;
    a.netAfterCollecting = lastPayNetBeforeCollecting - std::max<std::int64_t>(shortfall, 0);
    if (shortfall <= 0)
        return a;
    // Compared without rounding: below 70% of the average, however small the gap.
    a.advised = a.netAfterCollecting * 10 < averageNetJanNov * 7;
    a.january = (shortfall + 1) / 2;
    a.february = shortfall / 2;
    return a;
}

std::vector<std::string> checkDeclarations(const EmployeeDeclarations& d, int taxYear) {
    std::vector<std::string> problems;
    if (!validIndividualNumber(d.individualNumber))
        problems.push_back("本人の個人番号は12桁の数字で入力してください。");
    const auto checkPerson = [&](const Relative& rel) {
        if (!validIndividualNumber(rel.individualNumber))
            problems.push_back("「" + personName(rel) +
                               "」の個人番号は12桁の数字で入力してください。");
        if (!rel.birthDate)
            problems.push_back("「" + personName(rel) + "」の生年月日がありません。");
    };
    if (d.spouse) {
        checkPerson(*d.spouse);
        for (const Relative& rel : d.relatives)
            if (samePerson(*d.spouse, rel))
                problems.push_back("配偶者「" + personName(rel) +
                                   "」は扶養親族・特定親族の欄には書けません。");
    }
    for (std::size_t i = 0; i < d.relatives.size(); ++i) {
        const Relative& rel = d.relatives[i];
        checkPerson(rel);
        for (std::size_t j = i + 1; j < d.relatives.size(); ++j) {
            const Relative& other = d.relatives[j];
            if (!samePerson(rel, other))
                continue;
            if (rel.specifiedRelative != other.specifiedRelative)
                problems.push_back("「" + personName(rel) +
                                   "」が扶養親族と特定親族の両方にあります。");
            else
                problems.push_back("「" + personName(rel) + "」が二度申告されています。");
        }
        const std::int64_t income = incomeOf(rel);
        const auto age = ageOf(rel, taxYear);
        if (rel.specifiedRelative) {
            if (age && (*age < 19 || *age > 22))
                problems.push_back(
                    "「" + personName(rel) +
                    "」は12月31日に19歳以上23歳未満でないので特定親族になりません。");
            if (income <= kDependantIncomeLimit)
                problems.push_back(
                    "「" + personName(rel) +
                    "」は合計所得金額が620,000円以下なので、特定親族ではなく扶養親族です。");
            else if (income > kSpecifiedRelativeLimit)
                problems.push_back(
                    "「" + personName(rel) +
                    "」は合計所得金額が1,230,000円を超えるので特定親族特別控除はありません。");
        } else if (income > kDependantIncomeLimit) {
            std::string text = "「" + personName(rel) +
                               "」は合計所得金額が620,000円を超えるので扶養親族になりません。";
            if (age && *age >= 19 && *age <= 22 && income <= kSpecifiedRelativeLimit)
                text += "特定親族として申告できます。";
            problems.push_back(text);
        }
    }
    return problems;
}

} // namespace paydesk
