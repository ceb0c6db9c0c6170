#include "FileIo.h"
#include "YearEnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace paydesk;

namespace {

// ⑨ by the booklet's rule set, written apart from the shipped table so that a
// wrong row of the CSV cannot hide behind the code that reads it.
std::int64_t ruleSet(std::int64_t pay) {
    if (pay < 741'000)
        return 0;
    if (pay < 2'191'000)
        return pay - 740'000;
    if (pay < 2'193'000)
        return 1'451'000;
    if (pay < 2'196'000)
        return 1'453'000;
    if (pay < 2'200'000)
        return 1'456'000;
    const std::int64_t a = pay - pay % 4'000;
    if (pay < 3'600'000)
        return a * 70 / 100 - 80'000;
    if (pay < 6'600'000)
        return a * 80 / 100 - 440'000;
    if (pay < 8'500'000)
        return pay * 90 / 100 - 1'100'000;
    return pay - 1'950'000;
}

Relative person(const char* name, Date birth, std::int64_t payIncome = 0,
                std::int64_t otherIncome = 0) {
    Relative r;
    r.name = name;
    r.birthDate = birth;
    r.payIncome = payIncome;
    r.otherIncome = otherIncome;
    return r;
}

Relative specified(const char* name, Date birth, std::int64_t payIncome) {
    Relative r = person(name, birth, payIncome);
    r.specifiedRelative = true;
    return r;
}

YearEndInput employee(std::int64_t pay, std::int64_t withheld, std::int64_t social) {
    YearEndInput in;
    in.pay.pay = pay;
    in.pay.withheld = withheld;
    in.pay.socialInsurance = social;
    return in;
}

// ⑦ to ㉗ as a case states them.
struct Boxes {
    std::int64_t b07, b08, b09, b10, b11, b12, b13, b14, b15, b16, b17, b18, b19, b20, b21, b22,
        b23, b24, b25, b26, b27;
};

std::string mismatches(const YearEndResult& r, const Boxes& want) {
    const std::pair<const char*, std::pair<std::int64_t, std::int64_t>> boxes[] = {
        {"⑦", {r.b07, want.b07}},  {"⑧", {r.b08, want.b08}},  {"⑨", {r.b09, want.b09}},
        {"⑩", {r.b10, want.b10}},  {"⑪", {r.b11, want.b11}},  {"⑫", {r.b12, want.b12}},
        {"⑬", {r.b13, want.b13}},  {"⑭", {r.b14, want.b14}},  {"⑮", {r.b15, want.b15}},
        {"⑯", {r.b16, want.b16}},  {"⑰", {r.b17, want.b17}},  {"⑱", {r.b18, want.b18}},
        {"⑲", {r.b19, want.b19}},  {"⑳", {r.b20, want.b20}},  {"㉑", {r.b21, want.b21}},
        {"㉒", {r.b22, want.b22}}, {"㉓", {r.b23, want.b23}}, {"㉔", {r.b24, want.b24}},
        {"㉕", {r.b25, want.b25}}, {"㉖", {r.b26, want.b26}}, {"㉗", {r.b27, want.b27}},
    };
    std::ostringstream out;
    for (const auto& [box, values] : boxes)
        if (values.first != values.second)
            out << box << " " << values.first << " (expected " << values.second << ") ";
    return out.str();
}

// ---------------------------------------------------------------- the nine worked examples

YearEndInput example1() {
    YearEndInput in = employee(8'970'000, 156'670, 1'386'102);
    EmployeeDeclarations& d = in.declarations;
    d.spouse = person("配偶者", {1975, 4, 1}, 0, 500'000);
    Relative general = person("一般", {2009, 5, 1}); // 17
    general.disability = Disability::Ordinary;
    Relative father = person("父", {1950, 3, 3}); // 76
    father.linealAscendant = true;
    father.livingTogether = true;
    d.relatives = {general, person("特定", {2005, 6, 1}), father,
                   specified("特定親族", {2006, 3, 1}, 1'740'000)};
    d.incomeAdjustmentClaimed = true;
    d.insurance.newGeneralLife = 80'000;
    d.insurance.oldGeneralLife = 35'000;
    d.insurance.careMedical = 80'000;
    d.insurance.newPension = 30'000;
    d.insurance.oldPension = 90'000;
    d.insurance.earthquake = 42'000;
    d.insurance.oldLongTerm = 14'800;
    d.housing.credit = 76'500;
    return in;
}

YearEndInput example4(std::int64_t spousePay) {
    YearEndInput in = employee(4'700'000, 94'705, 705'000);
    in.declarations.spouse = person("配偶者", {1985, 8, 8}, spousePay);
    return in;
}

YearEndInput example5(std::int64_t childPay, bool asSpecifiedRelative) {
    YearEndInput in = employee(4'800'000, 129'000, 720'000);
    Relative child = person("子", {2006, 5, 10}, childPay);
    child.specifiedRelative = asSpecifiedRelative;
    in.declarations.relatives = {child};
    return in;
}

YearEndInput example6() {
    YearEndInput in = employee(5'400'000, 131'520, 810'000);
    EmployeeDeclarations& d = in.declarations;
    d.relatives = {person("子", {2009, 4, 1})};
    d.insurance.declaredSocial = 215'040;
    d.insurance.nationalPension = 215'040;
    d.insurance.mutualAid.individualDc = 276'000;
    d.insurance.newGeneralLife = 100'000;
    d.insurance.careMedical = 30'000;
    d.insurance.newPension = 60'000;
    d.insurance.earthquake = 30'000;
    return in;
}

YearEndInput example7Public() {
    YearEndInput in = employee(3'000'000, 0, 0);
    in.declarations.housing.credit = 200'000;
    return in;
}

YearEndInput example7Derived() {
    YearEndInput in = employee(4'800'000, 94'920, 720'000);
    in.declarations.spouse = person("配偶者", {1988, 2, 2});
    in.declarations.housing.credit = 180'000;
    return in;
}

YearEndInput example8() {
    YearEndInput in = employee(2'280'000, 58'701, 342'000);
    in.hiredOn = Date{2026, 7, 1};
    PreviousEmployer& p = in.declarations.previous;
    p.present = true;
    p.name = "前職株式会社";
    p.leftOn = Date{2026, 6, 30};
    p.pay = 1'740'000;
    p.socialInsurance = 261'000;
    p.withheld = 36'000;
    return in;
}

YearEndInput example9() {
    YearEndInput in = employee(8'000'000, 272'330, 1'200'000);
    in.declarations.spouse = person("配偶者", {1982, 9, 9}, 2'140'000);
    in.declarations.relatives = {person("子A", {2006, 7, 7}, 2'100'000),
                                 person("子B", {2009, 10, 10})};
    return in;
}

struct ExampleCase {
    const char* name;
    std::function<YearEndInput()> input;
    Boxes want;
};

// Every figure is the worked example's; the variants not printed there
// (Ex 4 with spouse pay 1,700,000) follow from the same rules by hand.
const ExampleCase kExamples[] = {
    {"Ex1 official example",
     example1,
     {8'970'000, 156'670,   7'020'000, 47'000,  6'973'000, 1'386'102, 0,
      0,         120'000,   50'000,    380'000, 410'000,   1'860'000, 620'000,
      4'826'102, 2'146'000, 117'100,   76'500,  40'600,    41'400,    -115'270}},
    {"Ex2 single 5,000,000",
     [] { return employee(5'000'000, 120'000, 720'000); },
     {5'000'000, 120'000, 3'560'000, 0,         3'560'000, 720'000, 0, 0,      0,      0,      0,
      0,         0,       1'040'000, 1'760'000, 1'800'000, 90'000,  0, 90'000, 91'800, -28'200}},
    {"Ex2 small check 1,800,000",
     [] { return employee(1'800'000, 20'000, 0); },
     {1'800'000, 20'000, 1'060'000, 0,         1'060'000, 0,     0, 0,     0,     0,      0,
      0,         0,      1'040'000, 1'040'000, 20'000,    1'000, 0, 1'000, 1'000, -19'000}},
    {"Ex2 small check social 123",
     [] { return employee(3'000'000, 0, 123); },
     {3'000'000, 0, 2'020'000, 0,         2'020'000, 123,    0, 0,      0,      0,     0,
      0,         0, 1'040'000, 1'040'123, 979'000,   48'950, 0, 48'950, 49'900, 49'900}},
    {"Ex3 single, 12 months",
     [] { return employee(4'200'000, 92'640, 669'000); },
     {4'200'000, 92'640, 2'920'000, 0,         2'920'000, 669'000, 0, 0,      0,      0,      0,
      0,         0,      1'040'000, 1'709'000, 1'211'000, 60'550,  0, 60'550, 61'800, -30'840}},
    {"Ex4 spouse pay 1,500,000",
     [] { return example4(1'500'000); },
     {4'700'000, 94'705,    3'320'000, 0,       3'320'000, 705'000, 0,
      0,         0,         0,         380'000, 0,         0,       1'040'000,
      2'125'000, 1'195'000, 59'750,    0,       59'750,    61'000,  -33'705}},
    {"Ex4 spouse pay 1,700,000",
     [] { return example4(1'700'000); },
     {4'700'000, 94'705,    3'320'000, 0,       3'320'000, 705'000, 0,
      0,         0,         0,         360'000, 0,         0,       1'040'000,
      2'105'000, 1'215'000, 60'750,    0,       60'750,    62'000,  -32'705}},
    {"Ex5 child pay 1,360,000 (特定扶養親族)",
     [] { return example5(1'360'000, false); },
     {4'800'000, 129'000, 3'400'000, 0,         3'400'000, 720'000, 0, 0,      0,      0,      0,
      0,         630'000, 1'040'000, 2'390'000, 1'010'000, 50'500,  0, 50'500, 51'500, -77'500}},
    {"Ex5 child pay 1,500,000 (特定親族)",
     [] { return example5(1'500'000, true); },
     {4'800'000, 129'000, 3'400'000, 0,         3'400'000, 720'000, 0, 0,      0,      0,      0,
      630'000,   0,       1'040'000, 2'390'000, 1'010'000, 50'500,  0, 50'500, 51'500, -77'500}},
    {"Ex5 child pay 1,900,000",
     [] { return example5(1'900'000, true); },
     {4'800'000, 129'000, 3'400'000, 0,         3'400'000, 720'000, 0, 0,      0,      0,      0,
      60'000,    0,       1'040'000, 1'820'000, 1'580'000, 79'000,  0, 79'000, 80'600, -48'400}},
    {"Ex5 child pay 1,980,000",
     [] { return example5(1'980'000, true); },
     {4'800'000, 129'000, 3'400'000, 0,         3'400'000, 720'000, 0, 0,      0,      0,      0,
      0,         0,       1'040'000, 1'760'000, 1'640'000, 82'000,  0, 82'000, 83'700, -45'300}},
    {"Ex6 insurance, iDeCo, under 23",
     example6,
     {5'400'000, 131'520,   3'880'000, 0, 3'880'000, 810'000, 215'040,
      276'000,   115'000,   30'000,    0, 0,         380'000, 1'040'000,
      2'866'040, 1'013'000, 50'650,    0, 50'650,    51'700,  -79'820}},
    {"Ex7 housing, public check",
     example7Public,
     {3'000'000, 0, 2'020'000, 0,         2'020'000, 0,      0,      0, 0, 0, 0,
      0,         0, 1'040'000, 1'040'000, 980'000,   49'000, 49'000, 0, 0, 0}},
    {"Ex7 housing, credit capped at ㉓",
     example7Derived,
     {4'800'000, 94'920, 3'400'000, 0,         3'400'000, 720'000, 0,      0, 0, 0,      380'000,
      0,         0,      1'040'000, 2'140'000, 1'260'000, 63'000,  63'000, 0, 0, -94'920}},
    {"Ex8 joiner with the previous slip",
     example8,
     {4'020'000, 94'701, 2'776'000, 0,         2'776'000, 603'000, 0, 0,      0,      0,      0,
      0,         0,      1'040'000, 1'643'000, 1'133'000, 56'650,  0, 56'650, 57'800, -36'901}},
    {"Ex9 under-collection",
     example9,
     {8'000'000, 272'330, 6'100'000, 0,         6'100'000, 1'200'000, 0, 0,       0,       0,     0,
      0,         380'000, 670'000,   2'250'000, 3'850'000, 342'500,   0, 342'500, 349'600, 77'270}},
};

TEST(YearEnd, WorkedExamplesBoxByBox) {
    for (const ExampleCase& c : kExamples) {
        const YearEndResult r = computeYearEnd(c.input());
        EXPECT_TRUE(r.adjusted) << c.name << ": " << r.notAdjustedWhy;
        EXPECT_EQ(mismatches(r, c.want), "") << c.name;
    }
}

TEST(YearEnd, OfficialExampleSlipParts) {
    const YearEndResult r = computeYearEnd(example1());
    EXPECT_EQ(r.totalIncome, 6'973'000);
    EXPECT_EQ(r.spouseIncome, 500'000);
    EXPECT_TRUE(r.spouseDeduction);
    EXPECT_FALSE(r.elderlySpouse);
    EXPECT_EQ(r.dependentDeduction, 380'000 + 630'000 + 580'000);
    EXPECT_EQ(r.disabilityEtc, 270'000);
    EXPECT_EQ(r.housingUnused, 0);
    EXPECT_EQ(r.counts.specified, 1);
    EXPECT_EQ(r.counts.elderly, 1);
    EXPECT_EQ(r.counts.elderlyTogether, 1);
    EXPECT_EQ(r.counts.other, 1);
    EXPECT_EQ(r.counts.specifiedRelatives, 1);
    EXPECT_EQ(r.counts.otherDisabled, 1);
    EXPECT_EQ(r.counts.under16, 0);
    EXPECT_EQ(r.counts.specialDisabled, 0);
    EXPECT_EQ(r.counts.nonResident, 0);
}

TEST(YearEnd, SpouseDeductionOrSpecialDeductionOnTheSlip) {
    EXPECT_FALSE(computeYearEnd(example4(1'500'000)).spouseDeduction); // 特別控除
    EXPECT_EQ(computeYearEnd(example4(1'500'000)).spouseIncome, 760'000);
    EXPECT_TRUE(computeYearEnd(example7Derived()).spouseDeduction);
    EXPECT_EQ(computeYearEnd(example7Public()).housingUnused, 151'000);
    EXPECT_EQ(computeYearEnd(example7Derived()).housingUnused, 117'000);
}

TEST(YearEnd, LifeInsuranceSpecialOnlyWithADependantUnder23) {
    YearEndInput in = example6();
    in.declarations.relatives = {person("親", {1960, 1, 5})}; // 66: a dependant, not under 23
    const YearEndResult r = computeYearEnd(in);
    EXPECT_EQ(r.b15, 100'000); // 一般 by formula Ⅰ: 40,000
    in.declarations.relatives = {
        person("子", {2015, 6, 1})}; // under 16: no 扶養控除, but the special
    const YearEndResult young = computeYearEnd(in);
    EXPECT_EQ(young.b15, 115'000);
    EXPECT_EQ(young.b19, 0);
    EXPECT_EQ(young.counts.under16, 1);
}

// ---------------------------------------------------------------- the ⑨ table

TEST(YearEnd, EmploymentIncomeTableEveryRowFollowsTheRules) {
    const auto text =
        readWholeFile(std::filesystem::path(PAYDESK_SOURCE_DATA) / "employment_income_2026.csv");
    ASSERT_TRUE(text.has_value());
    std::istringstream in(*text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "lower,upper,amount");
    int rows = 0;
    std::int64_t previousUpper = 2'191'000;
    while (std::getline(in, line)) {
        std::int64_t lower = 0, upper = 0, amount = 0;
        char c1 = 0, c2 = 0;
        std::istringstream row(line);
        ASSERT_TRUE(row >> lower >> c1 >> upper >> c2 >> amount) << line;
        ++rows;
        EXPECT_EQ(lower, previousUpper) << line; // adjoining rows, no gap
        EXPECT_LT(lower, upper) << line;
        previousUpper = upper;
        for (std::int64_t pay : {lower, upper - 1}) {
            EXPECT_EQ(ruleSet(pay), amount) << "row " << line << " at " << pay;
            EXPECT_EQ(payAfterEmploymentDeduction(pay), amount) << "row " << line << " at " << pay;
        }
    }
    EXPECT_EQ(rows, 1103);
    EXPECT_EQ(previousUpper, 6'600'000);
}

TEST(YearEnd, EmploymentIncomeBoundaries) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},
        {740'999, 0},
        {741'000, 1'000},
        {2'190'999, 1'450'999},
        {2'191'000, 1'451'000},
        {2'192'999, 1'451'000},
        {2'193'000, 1'453'000},
        {2'199'999, 1'456'000},
        {2'200'000, 1'460'000},
        {3'000'000, 2'020'000},
        {3'599'999, 2'437'200},
        {3'600'000, 2'440'000},
        {6'599'999, 4'836'800},
        {6'600'000, 4'840'000},
        {7'654'321, 5'788'888},
        {8'499'999, 6'549'999},
        {8'500'000, 6'550'000},
        {8'970'000, 7'020'000},
        {20'000'000, 18'050'000},
    };
    for (const auto& [pay, want] : cases)
        EXPECT_EQ(payAfterEmploymentDeduction(pay), want) << pay;
}

TEST(YearEnd, IncomeOfARelativeFromPayAndOtherIncome) {
    EXPECT_EQ(incomeOf(person("a", {2000, 1, 1}, 1'500'000)), 760'000);
    EXPECT_EQ(incomeOf(person("a", {2000, 1, 1}, 1'500'000, 50'000)), 810'000);
    EXPECT_EQ(incomeOf(person("a", {2000, 1, 1}, 0, 500'000)), 500'000);
}

// ---------------------------------------------------------------- ages

TEST(YearEnd, AgesOnTheBoundaryDates) {
    const std::pair<Date, int> cases[] = {
        {{2004, 1, 1}, 23},  {{2004, 1, 2}, 22}, // 特定扶養親族 from 2004-01-02
        {{2008, 1, 1}, 19},  {{2008, 1, 2}, 18}, // … to 2008-01-01
        {{1957, 1, 1}, 70},  {{1957, 1, 2}, 69}, // 老人 up to 1957-01-01
        {{2011, 1, 1}, 16},  {{2011, 1, 2}, 15}, // under 16 from 2011-01-02
        {{2008, 2, 29}, 18}, {{2026, 12, 31}, 0}, {{1990, 12, 31}, 36},
    };
    for (const auto& [birth, age] : cases)
        EXPECT_EQ(ageAtYearEnd(birth, 2026), age)
            << birth.year << "-" << birth.month << "-" << birth.day;
}

TEST(YearEnd, DependantDeductionByAgeOnTheLastDay) {
    struct Case {
        Relative who;
        std::int64_t b19;
    };
    Relative together = person("祖母", {1957, 1, 1});
    together.linealAscendant = true;
    together.livingTogether = true;
    Relative notAscendant = together;
    notAscendant.linealAscendant = false; // living together, but an aunt
    Relative apart = together;
    apart.livingTogether = false;
    const Case cases[] = {
        {person("23歳", {2004, 1, 1}), 380'000},
        {person("22歳", {2004, 1, 2}), 630'000},
        {person("19歳", {2008, 1, 1}), 630'000},
        {person("18歳", {2008, 1, 2}), 380'000},
        {person("16歳", {2011, 1, 1}), 380'000},
        {person("15歳", {2011, 1, 2}), 0},
        {person("70歳", {1957, 1, 1}), 480'000},
        {person("69歳", {1957, 1, 2}), 380'000},
        {together, 580'000},
        {notAscendant, 480'000},
        {apart, 480'000},
        {person("所得超過", {1990, 1, 1}, 1'361'000), 0},
        {person("所得限度", {1990, 1, 1}, 1'360'000), 380'000},
    };
    for (const Case& c : cases) {
        YearEndInput in = employee(3'000'000, 0, 0);
        in.declarations.relatives = {c.who};
        EXPECT_EQ(computeYearEnd(in).b19, c.b19) << c.who.name;
    }
}

// ---------------------------------------------------------------- boundary list

TEST(YearEnd, IncomeAdjustmentDeduction) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {8'500'000, 0}, {8'500'001, 1},        {8'500'010, 1},
        {8'500'011, 2}, {10'000'000, 150'000}, {12'000'000, 150'000},
    };
    for (const auto& [pay, want] : cases) {
        YearEndInput in = employee(pay, 0, 0);
        in.declarations.relatives = {person("子", {2016, 1, 1})};
        in.declarations.incomeAdjustmentClaimed = true;
        EXPECT_EQ(computeYearEnd(in).b10, want) << pay;
        in.declarations.incomeAdjustmentClaimed = false;
        EXPECT_EQ(computeYearEnd(in).b10, 0) << pay << " without the declaration";
    }
    // Without a reason (no one under 23, no 特別障害者) there is none; the employee's own 特別障害
    // is one.
    YearEndInput in = employee(9'000'000, 0, 0);
    in.declarations.incomeAdjustmentClaimed = true;
    EXPECT_EQ(computeYearEnd(in).b10, 0);
    in.declarations.disability = Disability::Special;
    EXPECT_EQ(computeYearEnd(in).b10, 50'000);
    in.declarations.disability = Disability::None;
    Relative spouse = person("配偶者", {1970, 1, 1});
    spouse.disability = Disability::SpecialLivingTogether;
    in.declarations.spouse = spouse;
    EXPECT_EQ(computeYearEnd(in).b10, 50'000);
}

TEST(YearEnd, BasicDeductionBands) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 1'040'000},        {4'890'000, 1'040'000}, {4'890'001, 670'000},  {6'550'000, 670'000},
        {6'550'001, 620'000},  {23'500'000, 620'000},  {23'500'001, 480'000}, {24'000'001, 320'000},
        {24'500'001, 160'000}, {25'000'000, 160'000},  {25'000'001, 0},
    };
    for (const auto& [income, want] : cases)
        EXPECT_EQ(basicDeduction(income), want) << income;
    // Other income moves the band: pay 5,000,000 (⑨ 3,560,000) + 1,400,000 → 4,960,000.
    YearEndInput in = employee(5'000'000, 0, 0);
    in.declarations.otherIncome = 1'400'000;
    const YearEndResult r = computeYearEnd(in);
    EXPECT_EQ(r.totalIncome, 4'960'000);
    EXPECT_EQ(r.b20, 670'000);
    EXPECT_EQ(r.b22, 2'890'000); // ⑪ alone is taxed
}

TEST(YearEnd, SpouseBandsOnPayOnly) {
    struct Case {
        std::int64_t spousePay;
        std::int64_t b17;
        bool spouseDeduction;
    };
    const Case cases[] = {
        {0, 380'000, true},          {1'360'000, 380'000, true},  {1'361'000, 380'000, false},
        {1'690'000, 380'000, false}, {1'691'000, 360'000, false}, {2'070'000, 30'000, false},
        {2'071'000, 0, false},
    };
    for (const Case& c : cases) {
        const YearEndResult r = computeYearEnd(example4(c.spousePay));
        EXPECT_EQ(r.b17, c.b17) << c.spousePay;
        EXPECT_EQ(r.spouseDeduction, c.spouseDeduction) << c.spousePay;
    }
}

TEST(YearEnd, SpouseColumnsByOwnIncome) {
    struct Case {
        std::int64_t own;
        std::int64_t spouseIncome;
        bool elderly;
        std::int64_t want;
    };
    const Case cases[] = {
        {9'000'000, 0, false, 380'000},
        {9'000'001, 0, false, 260'000},
        {9'500'001, 0, false, 130'000},
        {10'000'000, 0, false, 130'000},
        {10'000'001, 0, false, 0},
        {9'000'000, 0, true, 480'000},
        {9'500'000, 0, true, 320'000},
        {10'000'000, 0, true, 160'000},
        {9'000'000, 950'000, false, 380'000},
        {9'000'000, 950'001, false, 360'000},
        {9'500'000, 1'000'001, false, 210'000},
        {10'000'000, 1'330'000, false, 10'000},
        {10'000'000, 1'250'000, false, 40'000},
        {9'000'000, 1'330'001, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spouseDeductionAmount(c.own, c.spouseIncome, c.elderly), c.want)
            << c.own << " / " << c.spouseIncome << (c.elderly ? " 老人" : "");
}

TEST(YearEnd, ElderlySpouseOfSeventy) {
    YearEndInput in = example4(0);
    in.declarations.spouse->birthDate = Date{1957, 1, 1};
    const YearEndResult r = computeYearEnd(in);
    EXPECT_EQ(r.b17, 480'000);
    EXPECT_TRUE(r.elderlySpouse);
}

TEST(YearEnd, SpecifiedRelativeBands) {
    const std::pair<std::int64_t, std::int64_t> byPay[] = {
        {1'360'000, 0},       {1'361'000, 630'000}, {1'590'000, 630'000}, {1'591'000, 610'000},
        {1'640'000, 610'000}, {1'690'000, 510'000}, {1'740'000, 410'000}, {1'790'000, 310'000},
        {1'840'000, 210'000}, {1'890'000, 110'000}, {1'940'000, 60'000},  {1'970'000, 30'000},
        {1'971'000, 0},
    };
    for (const auto& [pay, want] : byPay) {
        EXPECT_EQ(specifiedRelativeDeduction(payAfterEmploymentDeduction(pay)), want) << pay;
        YearEndInput in = example5(pay, true);
        EXPECT_EQ(computeYearEnd(in).b18, want) << pay;
    }
    // Only ages 19 to 22 on 31 December.
    YearEndInput in = employee(4'800'000, 0, 0);
    in.declarations.relatives = {specified("23歳", {2004, 1, 1}, 1'500'000),
                                 specified("22歳", {2004, 1, 2}, 1'500'000)};
    const YearEndResult r = computeYearEnd(in);
    EXPECT_EQ(r.b18, 630'000);
    EXPECT_EQ(r.counts.specifiedRelatives, 1);
    EXPECT_EQ(r.b19, 0);
}

TEST(YearEnd, PayLimitAndTaxableLimit) {
    YearEndResult r = computeYearEnd(employee(20'000'000, 0, 0));
    EXPECT_TRUE(r.adjusted);
    EXPECT_EQ(r.b22, 17'430'000);
    r = computeYearEnd(employee(20'000'001, 0, 0));
    EXPECT_FALSE(r.adjusted);
    EXPECT_EQ(r.notAdjustedWhy, "給与等の総額が20,000,000円を超えています。");
    EXPECT_EQ(r.b07, 20'000'001);
    EXPECT_EQ(r.b26, 0);
    // ㉒ reaches 18,050,000 only when the basic deduction is gone: still adjusted at the top rate.
    YearEndInput in = employee(20'000'000, 0, 0);
    in.declarations.otherIncome = 7'000'000;
    r = computeYearEnd(in);
    EXPECT_TRUE(r.adjusted);
    EXPECT_EQ(r.b20, 0);
    EXPECT_EQ(r.b22, 18'050'000);
    EXPECT_EQ(r.b23, 4'424'000);
    // The previous employer's pay counts towards the limit.
    in = example8();
    in.pay.pay = 18'500'000;
    EXPECT_FALSE(computeYearEnd(in).adjusted);
}

TEST(YearEnd, WorkingStudentAndSingleParentLimits) {
    struct Case {
        std::int64_t pay;
        bool student;
        int widowKind;
        std::int64_t b19;
    };
    const Case cases[] = {
        {1'630'000, true, 0, 270'000},  {1'631'000, true, 0, 0},
        {6'777'778, false, 2, 350'000}, {6'778'000, false, 2, 0},
        {6'777'778, false, 1, 270'000}, {6'778'000, false, 1, 0},
    };
    for (const Case& c : cases) {
        YearEndInput in = employee(c.pay, 0, 0);
        in.declarations.workingStudent = c.student;
        in.declarations.widowKind = c.widowKind;
        EXPECT_EQ(computeYearEnd(in).b19, c.b19) << c.pay;
    }
}

TEST(YearEnd, DisabilityPerPersonAndCounts) {
    YearEndInput in = employee(4'000'000, 0, 0);
    EmployeeDeclarations& d = in.declarations;
    d.disability = Disability::Special; // self: 400,000, not in the counts
    Relative spouse = person("配偶者", {1970, 1, 1});
    spouse.disability = Disability::Ordinary;
    d.spouse = spouse;
    Relative young = person("子", {2015, 1, 1}); // under 16: no 扶養控除, but 障害者控除
    young.disability = Disability::SpecialLivingTogether;
    Relative abroad = person("子2", {2005, 1, 1}); // 21, studying abroad
    abroad.nonResident = NonResident::Student;
    abroad.disability = Disability::Special;
    d.relatives = {young, abroad};
    const YearEndResult r = computeYearEnd(in);
    EXPECT_EQ(r.dependentDeduction, 630'000);
    EXPECT_EQ(r.disabilityEtc, 400'000 + 270'000 + 750'000 + 400'000);
    EXPECT_EQ(r.b19, r.dependentDeduction + r.disabilityEtc);
    EXPECT_EQ(r.counts.under16, 1);
    EXPECT_EQ(r.counts.specified, 1);
    EXPECT_EQ(r.counts.specialDisabled, 2);
    EXPECT_EQ(r.counts.specialDisabledTogether, 1);
    EXPECT_EQ(r.counts.otherDisabled, 1);
    EXPECT_EQ(r.counts.nonResident, 1);
}

// ---------------------------------------------------------------- insurance and rates

TEST(YearEnd, LifeInsurance) {
    struct Case {
        std::int64_t newGeneral, oldGeneral, care, newPension, oldPension;
        bool special;
        std::int64_t want;
    };
    const Case cases[] = {
        {100'000, 0, 0, 0, 0, false, 40'000},
        {100'000, 0, 0, 0, 0, true, 55'000},
        {20'000, 0, 0, 0, 0, false, 20'000},
        {20'001, 0, 0, 0, 0, false, 20'001}, // ½ + 10,000 rounded up
        {30'001, 0, 0, 0, 0, true, 30'001},
        {40'001, 0, 0, 0, 0, false, 30'001}, // ¼ + 20,000 rounded up
        {80'000, 35'000, 0, 0, 0, false, 40'000},
        {80'000, 35'000, 0, 0, 0, true, 60'000},
        {0, 100'000, 0, 0, 0, false, 50'000}, // the old alone keeps its 50,000
        {10'000, 100'000, 0, 0, 0, false, 50'000},
        {10'000, 100'000, 0, 0, 0, true, 60'000}, // both together reach the special cap
        {0, 0, 80'000, 0, 0, true, 40'000},       // 介護医療 never takes the special
        {0, 0, 0, 30'000, 90'000, false, 47'500},
        {80'000, 35'000, 80'000, 30'000, 90'000, true, 120'000}, // 147,500 capped
    };
    for (const Case& c : cases) {
        InsurancePremiums p;
        p.newGeneralLife = c.newGeneral;
        p.oldGeneralLife = c.oldGeneral;
        p.careMedical = c.care;
        p.newPension = c.newPension;
        p.oldPension = c.oldPension;
        EXPECT_EQ(lifeInsuranceDeduction(p, c.special), c.want)
            << c.newGeneral << "/" << c.oldGeneral << "/" << c.care << "/" << c.newPension << "/"
            << c.oldPension;
    }
}

TEST(YearEnd, EarthquakeInsurance) {
    const std::tuple<std::int64_t, std::int64_t, std::int64_t> cases[] = {
        {0, 14'800, 12'400}, {42'000, 14'800, 50'000}, {60'000, 0, 50'000}, {0, 10'000, 10'000},
        {0, 10'001, 10'001}, {0, 20'000, 15'000},      {0, 30'000, 15'000}, {30'000, 0, 30'000},
    };
    for (const auto& [quake, longTerm, want] : cases) {
        InsurancePremiums p;
        p.earthquake = quake;
        p.oldLongTerm = longTerm;
        EXPECT_EQ(earthquakeDeduction(p), want) << quake << "/" << longTerm;
    }
}

TEST(YearEnd, RateTableAndReconstructionTax) {
    const std::pair<std::int64_t, std::int64_t> rates[] = {
        {0, 0},
        {1'000, 50},
        {1'950'000, 97'500},
        {1'951'000, 97'600},
        {2'696'000, 172'100},
        {3'300'000, 232'500},
        {6'950'000, 962'500},
        {9'000'000, 1'434'000},
        {18'000'000, 4'404'000},
        {18'050'000, 4'424'000},
    };
    for (const auto& [taxable, want] : rates)
        EXPECT_EQ(incomeTaxByRates(taxable), want) << taxable;
    const std::pair<std::int64_t, std::int64_t> annual[] = {
        {49'000, 50'000}, {48'950, 49'900}, {40'600, 41'400}, {0, 0}, {97, 0}, {98, 100},
    };
    for (const auto& [tax, want] : annual)
        EXPECT_EQ(annualTaxWithReconstruction(tax), want) << tax;
}

// ---------------------------------------------------------------- who is adjusted

TEST(YearEnd, WhoIsNotAdjusted) {
    struct Case {
        const char* name;
        std::function<void(YearEndInput&)> change;
        const char* why; // empty: adjusted
    };
    const Case cases[] = {
        {"another year", [](YearEndInput& in) { in.taxYear = 2025; },
         "令和8年分 (2026年) 以外の年末調整は計算できません。"},
        {"excluded with a reason",
         [](YearEndInput& in) {
             in.declarations.adjust = false;
             in.declarations.notAdjustedWhy = "非居住者";
         },
         "非居住者"},
        {"excluded without a reason", [](YearEndInput& in) { in.declarations.adjust = false; },
         "年末調整の対象外にしています。"},
        {"no declaration form",
         [](YearEndInput& in) { in.declarations.dependentsFormFiled = false; },
         "扶養控除等申告書の提出がありません (乙欄)。"},
        {"乙欄 at the last pay", [](YearEndInput& in) { in.pay.otsuAtLastPay = true; },
         "扶養控除等申告書の提出がありません (乙欄)。"},
        {"left in the year",
         [](YearEndInput& in) {
             in.leftOn = Date{2026, 9, 30};
         },
         "年の中途で退職しています。"},
        {"left in the year, side file",
         [](YearEndInput& in) {
             in.declarations.leftOn = Date{2026, 9, 30};
         },
         "年の中途で退職しています。"},
        {"left after the last pay",
         [](YearEndInput& in) {
             in.leftOn = Date{2026, 12, 31};
             in.diedOrLeftAfterLastPay = true;
         },
         ""},
        {"leaves next year",
         [](YearEndInput& in) {
             in.leftOn = Date{2027, 1, 15};
         },
         ""},
        {"joined without the previous slip",
         [](YearEndInput& in) {
             in.hiredOn = Date{2026, 7, 1};
         },
         "年の中途で就職し、前職の源泉徴収票がありません。"},
        {"joined, date from the side file",
         [](YearEndInput& in) {
             in.declarations.hiredOn = Date{2026, 4, 1};
         },
         "年の中途で就職し、前職の源泉徴収票がありません。"},
        {"joined, no pay before (new graduate)",
         [](YearEndInput& in) {
             in.hiredOn = Date{2026, 4, 1};
             in.declarations.previous.none = true;
         },
         ""},
        {"joined on 1 January",
         [](YearEndInput& in) {
             in.hiredOn = Date{2026, 1, 1};
         },
         ""},
        {"joined last year",
         [](YearEndInput& in) {
             in.hiredOn = Date{2025, 7, 1};
         },
         ""},
    };
    for (const Case& c : cases) {
        YearEndInput in = employee(3'000'000, 60'000, 450'000);
        c.change(in);
        const YearEndResult r = computeYearEnd(in);
        EXPECT_EQ(r.adjusted, std::string(c.why).empty()) << c.name;
        EXPECT_EQ(r.notAdjustedWhy, c.why) << c.name;
        if (!r.adjusted) {
            // The slip of someone not adjusted shows this employer's pay and tax alone.
            EXPECT_EQ(r.b07, 3'000'000) << c.name;
            EXPECT_EQ(r.b08, 60'000) << c.name;
            EXPECT_EQ(r.b26, 0) << c.name;
            EXPECT_EQ(r.b27, 0) << c.name;
        }
    }
}

TEST(YearEnd, JoinerWithoutTheSlipShowsOwnPayOnly) {
    YearEndInput in = example8();
    in.declarations.previous = {};
    const YearEndResult r = computeYearEnd(in);
    EXPECT_FALSE(r.adjusted);
    EXPECT_EQ(r.b07, 2'280'000);
    EXPECT_EQ(r.b08, 58'701);
}

TEST(YearEnd, PreviousMutualAidGoesToBox14) {
    YearEndInput in = example8();
    in.declarations.previous.mutualAid = 12'000; // part of its 社会保険料等の金額
    in.pay.mutualAidFromPay = 6'000;
    const YearEndResult r = computeYearEnd(in);
    EXPECT_EQ(r.b12, 603'000 - 12'000);
    EXPECT_EQ(r.b14, 18'000);
    EXPECT_EQ(r.b21, 1'643'000 + 6'000);
}

// ---------------------------------------------------------------- explanation

TEST(YearEnd, ExplanationHasEveryBoxWithItsRule) {
    const YearEndResult r = computeYearEnd(employee(5'000'000, 120'000, 720'000));
    const char* boxes[] = {"⑦", "⑧", "⑨", "⑩",  "⑪",  "⑫",  "⑬",  "⑭",  "⑮",  "⑯", "⑰",
                           "⑱", "⑲", "⑳", "㉑", "㉒", "㉓", "㉔", "㉕", "㉖", "㉗"};
    ASSERT_EQ(r.explanation.size(), std::size(boxes));
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        EXPECT_EQ(r.explanation[i].box, boxes[i]);
        EXPECT_FALSE(r.explanation[i].rule.empty()) << boxes[i];
    }
    EXPECT_EQ(explanationLine(r.explanation[13]),
              "⑳ 基礎控除 1,040,000: 合計所得金額 4,890,000円以下 (3,560,000円)");
    EXPECT_EQ(explanationLine(r.explanation[2]),
              "⑨ 給与所得控除後の給与等の金額 3,560,000: 給与所得控除後の給与等の金額の表 "
              "(6,600,000円未満)");
    EXPECT_EQ(explanationLine(r.explanation[19]),
              "㉖ 年調年税額 91,800: ㉕ × 102.1% (100円未満切捨て)");
    EXPECT_EQ(explanationLine(r.explanation[20]),
              "㉗ 差引超過額又は不足額 -28,200: ㉖ − ⑧: 超過額 (還付)");
    // The figures of the lines are the boxes.
    EXPECT_EQ(r.explanation[20].amount, r.b27);
    EXPECT_EQ(r.explanation[14].amount, r.b21);
}

TEST(YearEnd, ExplanationNamesThePeopleBehindBox19And18) {
    const YearEndResult r = computeYearEnd(example1());
    EXPECT_EQ(r.explanation[11].rule,
              "19歳以上23歳未満の特定親族: 特定親族 (合計所得金額 1,000,000円) 410,000");
    EXPECT_EQ(r.explanation[12].rule, "一般 一般の控除対象扶養親族 380,000 + 障害者 270,000、特定 "
                                      "特定扶養親族 630,000、父 同居老親等 580,000");
    EXPECT_EQ(r.explanation[10].rule,
              "配偶者の合計所得金額 500,000円、本人の合計所得金額 6,973,000円: 配偶者控除");
}

TEST(YearEnd, ExplanationOfSomeoneNotAdjusted) {
    YearEndInput in = employee(3'000'000, 60'000, 0);
    in.declarations.dependentsFormFiled = false;
    const YearEndResult r = computeYearEnd(in);
    ASSERT_EQ(r.explanation.size(), 3u);
    EXPECT_EQ(explanationLine(r.explanation[2]),
              "— 年末調整 0: 行いません: 扶養控除等申告書の提出がありません (乙欄)。");
}

// ---------------------------------------------------------------- deferral

TEST(YearEnd, DeferralAdvice) {
    // Ex 9: December net 416,770 = the January–November average; collecting 77,270 leaves 339,500.
    DeferralAdvice a = deferralAdvice(77'270, 416'770, 416'770);
    EXPECT_FALSE(a.advised);
    EXPECT_EQ(a.threshold, 291'739);
    EXPECT_EQ(a.netAfterCollecting, 339'500);
    a = deferralAdvice(77'271, 100'000, 100'000);
    EXPECT_TRUE(a.advised);
    EXPECT_EQ(a.january, 38'636);
    EXPECT_EQ(a.february, 38'635);
    EXPECT_EQ(a.january + a.february, 77'271);
    // Exactly 70% is not below it.
    a = deferralAdvice(90'000, 300'000, 300'000);
    EXPECT_EQ(a.netAfterCollecting, 210'000);
    EXPECT_FALSE(a.advised);
    EXPECT_TRUE(deferralAdvice(90'001, 300'000, 300'000).advised);
    // A refund is never deferred.
    a = deferralAdvice(-30'840, 300'000, 300'000);
    EXPECT_FALSE(a.advised);
    EXPECT_EQ(a.january, 0);
    EXPECT_EQ(a.february, 0);
}

// ---------------------------------------------------------------- declaration checks

TEST(YearEnd, DeclarationChecks) {
    struct Case {
        const char* name;
        std::function<void(EmployeeDeclarations&)> change;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"clean", [](EmployeeDeclarations&) {}, {}},
        {"both dependant and 特定親族",
         [](EmployeeDeclarations& d) {
             Relative again = d.relatives[0];
             again.specifiedRelative = true;
             d.relatives.push_back(again);
         },
         {"「太郎」が扶養親族と特定親族の両方にあります。",
          "「太郎」は合計所得金額が620,000円以下なので、特定親族ではなく扶養親族です。"}},
        {"same person by individual number",
         [](EmployeeDeclarations& d) {
             Relative other = specified("たろう", {2005, 2, 2}, 1'500'000);
             other.individualNumber = d.relatives[0].individualNumber;
             d.relatives.push_back(other);
         },
         {"「太郎」が扶養親族と特定親族の両方にあります。"}},
        {"listed twice",
         [](EmployeeDeclarations& d) { d.relatives.push_back(d.relatives[0]); },
         {"「太郎」が二度申告されています。"}},
        {"spouse among the dependants",
         [](EmployeeDeclarations& d) { d.relatives.push_back(*d.spouse); },
         {"配偶者「花子」は扶養親族・特定親族の欄には書けません。"}},
        {"特定親族 of 23",
         [](EmployeeDeclarations& d) {
             d.relatives = {specified("次郎", {2004, 1, 1}, 1'500'000)};
         },
         {"「次郎」は12月31日に19歳以上23歳未満でないので特定親族になりません。"}},
        {"特定親族 over 1,230,000",
         [](EmployeeDeclarations& d) {
             d.relatives = {specified("次郎", {2006, 1, 1}, 1'971'000)};
         },
         {"「次郎」は合計所得金額が1,230,000円を超えるので特定親族特別控除はありません。"}},
        {"dependant over the limit, of 特定親族 age",
         [](EmployeeDeclarations& d) { d.relatives[0].payIncome = 1'500'000; },
         {"「太郎」は合計所得金額が620,"
          "000円を超えるので扶養親族になりません。特定親族として申告できます。"}},
        {"dependant over the limit, older",
         [](EmployeeDeclarations& d) {
             d.relatives = {person("母", {1950, 1, 1}, 0, 700'000)};
         },
         {"「母」は合計所得金額が620,000円を超えるので扶養親族になりません。"}},
        {"no birth date",
         [](EmployeeDeclarations& d) { d.relatives[0].birthDate.reset(); },
         {"「太郎」の生年月日がありません。"}},
        {"individual numbers",
         [](EmployeeDeclarations& d) {
             d.individualNumber = "12345678901";
             d.spouse->individualNumber = "12345678901a";
         },
         {"本人の個人番号は12桁の数字で入力してください。",
          "「花子」の個人番号は12桁の数字で入力してください。"}},
    };
    for (const Case& c : cases) {
        EmployeeDeclarations d;
        d.individualNumber = "123456789012";
        d.spouse = person("花子", {1980, 1, 1});
        Relative son = person("太郎", {2005, 2, 2}); // 21
        son.individualNumber = "210987654321";
        d.relatives = {son};
        c.change(d);
        EXPECT_EQ(checkDeclarations(d, 2026), c.problems) << c.name;
    }
}

} // namespace
