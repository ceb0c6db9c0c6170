// The declarations entry without its form: individual numbers, ages on
// 31 December, the kind of each dependant and the checks of OK.
#include "DeclarationEntry.h"
#include "YearEndList.h"
#include "YearPay.h"

#include <gtest/gtest.h>

#include <functional>

using namespace paydesk;

namespace {

Relative child(std::string name, Date birth, std::int64_t pay = 0) {
    Relative r;
    r.name = std::move(name);
    r.relation = "子";
    r.birthDate = birth;
    r.payIncome = pay;
    r.livingTogether = true;
    return r;
}

std::vector<std::string> messagesOf(const DeclarationEntry& entry) {
    std::vector<std::string> out;
    for (const DeclarationProblem& p : entry.check())
        out.push_back(p.message);
    return out;
}

} // namespace

TEST(IndividualNumber, TheCheckDigitFollowsTheOfficialWeights) {
    struct Case {
        const char* digits;
        bool valid;
    } cases[] = {
        {"123456789018", true},                           // remainder 3 → 8
        {"123456789010", false},                          // wrong check digit
        {"311111111118", false},  {"111111111118", true}, // remainder 3 → 8
        {"314159265352", true},                           // remainder 9 → 2
        {"200000000000", true},                           // remainder 1 → 0
        {"110000000000", true},                           // remainder 0 → 0
        {"200000000001", false},  {"000000000019", true}, // remainder 2 → 9
        {"12345678901", false},                           // eleven digits
        {"1234567890188", false}, {"12345678901a", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validIndividualNumber(c.digits), c.valid) << c.digits;
    EXPECT_EQ(individualNumberCheckDigit("98765432109"), 3);
    EXPECT_EQ(individualNumberCheckDigit("9876543210"), -1);
}

TEST(IndividualNumber, IsMaskedButItsLastFourOutsideTyping) {
    EXPECT_EQ(maskIndividualNumber("123456789018"), "********9018");
    EXPECT_EQ(maskIndividualNumber("1234"), "****");
    EXPECT_EQ(maskIndividualNumber(""), "");
}

TEST(IsoDates, ReadTheUsualSpellingsAndRefuseDaysNotInTheCalendar) {
    EXPECT_EQ(parseIsoDate("2006-05-10"), (Date{2006, 5, 10}));
    EXPECT_EQ(parseIsoDate("2006/5/10"), (Date{2006, 5, 10}));
    EXPECT_EQ(parseIsoDate("20060510"), (Date{2006, 5, 10}));
    EXPECT_EQ(parseIsoDate("2024-02-29"), (Date{2024, 2, 29}));
    for (const char* bad :
         {"", "2026-02-29", "2026-13-01", "2026-04-31", "2026-05", "abc", "2006-05-10x", "-05-10"})
        EXPECT_FALSE(parseIsoDate(bad)) << bad;
    EXPECT_EQ(formatIsoDate(Date{2006, 5, 10}), "2006-05-10");
    EXPECT_EQ(formatIsoDate(std::nullopt), "");
}

// The birth-date boundaries of the kinds for 令和8年分: one reaches an age on
// the day before the birthday.
TEST(DeclarationEntryKinds, AgesOnThirtyFirstDecemberDecideTheKind) {
    struct Case {
        Date birth;
        int age;
        RelativeKind kind;
    } cases[] = {
        {{2011, 1, 2}, 15, RelativeKind::Under16},   {{2011, 1, 1}, 16, RelativeKind::General},
        {{2008, 1, 2}, 18, RelativeKind::General},   {{2008, 1, 1}, 19, RelativeKind::Specified},
        {{2004, 1, 2}, 22, RelativeKind::Specified}, {{2004, 1, 1}, 23, RelativeKind::General},
        {{1957, 1, 2}, 69, RelativeKind::General},   {{1957, 1, 1}, 70, RelativeKind::Elderly},
    };
    DeclarationEntry entry(2026, {});
    for (const Case& c : cases) {
        const Relative r = child("x", c.birth);
        EXPECT_EQ(entry.ageOf(r), c.age) << formatIsoDate(c.birth);
        EXPECT_EQ(entry.kindOf(r), c.kind) << formatIsoDate(c.birth);
    }
    Relative parent = child("父", {1950, 3, 3});
    parent.linealAscendant = true;
    EXPECT_EQ(entry.kindOf(parent), RelativeKind::ElderlyTogether);
    parent.livingTogether = false;
    EXPECT_EQ(entry.kindOf(parent), RelativeKind::Elderly);
    EXPECT_EQ(entry.kindOf(Relative{}), RelativeKind::NotDependant) << "no birth date";
}

TEST(DeclarationEntryKinds, IncomeFromPayGoesThroughTheTable) {
    struct Case {
        std::int64_t pay;
        std::int64_t income;
        RelativeKind kind; // of a child aged 20
    } cases[] = {
        {1'360'000, 620'000, RelativeKind::Specified},
        {1'361'000, 621'000, RelativeKind::SpecifiedRelative},
        {1'500'000, 760'000, RelativeKind::SpecifiedRelative},
        {1'970'000, 1'230'000, RelativeKind::SpecifiedRelative},
        {1'971'000, 1'231'000, RelativeKind::NotDependant},
    };
    DeclarationEntry entry(2026, {});
    for (const Case& c : cases) {
        const Relative r = child("x", {2006, 5, 10}, c.pay);
        EXPECT_EQ(entry.incomeOf(r), c.income) << c.pay;
        EXPECT_EQ(entry.kindOf(r), c.kind) << c.pay;
    }
    Relative general = child("x", {1990, 1, 1}, 1'500'000);
    EXPECT_EQ(entry.kindOf(general), RelativeKind::NotDependant) << "特定親族 is for 19–22 only";
    EXPECT_EQ(entry.summaryOf(child("x", {2006, 5, 10}, 1'500'000)),
              "20歳 所得 760,000円 特定親族");
}

TEST(DeclarationEntryKinds, TheSpouseIsShownByTheSpousesIncome) {
    EmployeeDeclarations d;
    DeclarationEntry none(2026, d);
    EXPECT_EQ(none.spouseSummary(), "");
    Relative spouse = child("花子", {1980, 4, 1}, 1'500'000);
    d.spouse = spouse;
    EXPECT_EQ(DeclarationEntry(2026, d).spouseSummary(),
              "46歳 所得 760,000円 配偶者特別控除の対象");
    d.spouse->payIncome = 1'000'000;
    EXPECT_EQ(DeclarationEntry(2026, d).spouseSummary(), "46歳 所得 260,000円 控除対象配偶者");
    d.spouse->birthDate = Date{1950, 1, 1}; // 77 on 31 December: the birthday is the next day
    EXPECT_EQ(DeclarationEntry(2026, d).spouseSummary(), "77歳 所得 260,000円 老人控除対象配偶者");
    d.spouse->payIncome = 2'071'000;
    EXPECT_EQ(DeclarationEntry(2026, d).spouseSummary(), "77歳 所得 1,331,000円 対象外");
}

TEST(DeclarationEntryChecks, CompleteDeclarationsPass) {
    EmployeeDeclarations d;
    d.individualNumber = "123456789018";
    d.municipalityCode = "131016";
    d.spouse = child("花子", {1980, 4, 1}, 1'500'000);
    d.relatives = {child("一郎", {2006, 5, 10}, 1'500'000), child("次郎", {2012, 8, 1})};
    d.relatives[0].specifiedRelative = true;
    d.insurance.declaredSocial = 200'000;
    d.insurance.nationalPension = 200'000;
    d.housing.credit = 76'500;
    d.housing.possible = 180'000;
    d.housing.count = 1;
    d.previous.present = true;
    d.previous.name = "前の会社";
    d.previous.pay = 1'740'000;
    d.previous.leftOn = Date{2026, 6, 30};
    EXPECT_EQ(messagesOf(DeclarationEntry(2026, d)), std::vector<std::string>{});
}

TEST(DeclarationEntryChecks, EachFaultIsNamedInThePagesOrder) {
    struct Case {
        const char* what;
        std::function<void(EmployeeDeclarations&)> change;
        std::string message;
        std::string field;
    };
    const std::vector<Case> cases = {
        {"own number", [](auto& d) { d.individualNumber = "123456789010"; },
         "本人の個人番号が正しくありません。12桁の番号を確かめてください。", "individualNumber"},
        {"own number short", [](auto& d) { d.individualNumber = "12345678901"; },
         "本人の個人番号が正しくありません。12桁の番号を確かめてください。", "individualNumber"},
        {"spouse without name",
         [](auto& d) {
             d.spouse = child("", {1980, 4, 1});
         },
         "配偶者の氏名を入力してください。", "spouse.name"},
        {"spouse without birth",
         [](auto& d) {
             d.spouse = child("花子", {1980, 4, 1});
             d.spouse->birthDate.reset();
         },
         "配偶者の生年月日を入力してください。", "spouse.birthDate"},
        {"child born next year",
         [](auto& d) {
             d.relatives = {child("三郎", {2027, 1, 5})};
         },
         "三郎さんの生年月日が2026年12月31日より後です。", "relatives.birthDate"},
        {"nameless row",
         [](auto& d) {
             d.relatives = {child("", {2010, 1, 5})};
         },
         "1行目の親族の氏名を入力してください。", "relatives.name"},
        {"relative's number",
         [](auto& d) {
             d.relatives = {child("一郎", {2006, 5, 10})};
             d.relatives[0].individualNumber = "111111111111";
         },
         "一郎さんの個人番号が正しくありません。12桁の番号を確かめてください。",
         "relatives.individualNumber"},
        {"specified relative too old",
         [](auto& d) {
             d.relatives = {child("一郎", {2004, 1, 1}, 1'500'000)};
             d.relatives[0].specifiedRelative = true;
         },
         "一郎さんは2026年12月31日に23歳なので特定親族になりません。特定親族は19歳以上23歳未満の親"
         "族です。",
         "relatives.specifiedRelative"},
        {"specified relative with low income",
         [](auto& d) {
             d.relatives = {child("一郎", {2006, 5, 10}, 1'360'000)};
             d.relatives[0].specifiedRelative = true;
         },
         "一郎さんは所得が620,000円で62万円以下なので、特定親族ではなく特定扶養親族です。",
         "relatives.specifiedRelative"},
        {"both 扶養親族 and 特定親族",
         [](auto& d) {
             d.relatives = {child("一郎", {2006, 5, 10}, 1'500'000),
                            child("一郎", {2006, 5, 10}, 1'500'000)};
             d.relatives[1].specifiedRelative = true;
         },
         "一郎さんが扶養親族と特定親族の両方に入力されています。", "relatives.specifiedRelative"},
        {"twice by number",
         [](auto& d) {
             d.relatives = {child("一郎", {2010, 5, 10}), child("イチロウ", {2010, 5, 10})};
             d.relatives[0].individualNumber = d.relatives[1].individualNumber = "123456789018";
         },
         "イチロウさんが二度入力されています。", "relatives.name"},
        {"spouse as dependant",
         [](auto& d) {
             d.spouse = child("花子", {1980, 4, 1});
             d.relatives = {child("花子", {1980, 4, 1})};
         },
         "花子さんは配偶者として入力されています。配偶者は扶養親族になりません。",
         "relatives.name"},
        {"national pension beyond social",
         [](auto& d) {
             d.insurance.declaredSocial = 100'000;
             d.insurance.nationalPension = 100'001;
         },
         "国民年金保険料等の金額が申告された社会保険料を超えています。",
         "insurance.nationalPension"},
        {"housing not floored",
         [](auto& d) {
             d.housing.credit = 76'550;
             d.housing.count = 1;
         },
         "住宅借入金等特別控除額は100円未満を切り捨てた額を入力してください。", "housing.credit"},
        {"housing beyond possible",
         [](auto& d) {
             d.housing.credit = 200'000;
             d.housing.possible = 180'000;
             d.housing.count = 1;
         },
         "住宅借入金等特別控除額が控除可能額を超えています。", "housing.credit"},
        {"housing without count", [](auto& d) { d.housing.credit = 100'000; },
         "住宅借入金等特別控除の適用数を入力してください。", "housing.count"},
        {"previous without pay",
         [](auto& d) {
             d.previous.present = true;
             d.previous.name = "前の会社";
         },
         "前職の支払金額を入力してください。", "previous.pay"},
        {"previous left last year",
         [](auto& d) {
             d.previous.present = true;
             d.previous.name = "前の会社";
             d.previous.pay = 1;
             d.previous.leftOn = Date{2025, 12, 31};
         },
         "前職の退職年月日は2026年中の日付を入力してください。", "previous.leftOn"},
        {"previous slip and none at once",
         [](auto& d) {
             d.previous.present = true;
             d.previous.none = true;
             d.previous.name = "前の会社";
             d.previous.pay = 1;
         },
         "前職分の源泉徴収票ありと、ほかに給与の支払なしの両方に印があります。", "previous.none"},
        {"municipality code", [](auto& d) { d.municipalityCode = "13101"; },
         "地方公共団体コードは6桁の数字で入力してください。", "municipalityCode"},
        {"settlement period", [](auto& d) { d.settlementPeriod = 16; },
         "過不足を精算する月は0から15の間で入力してください。", "settlementPeriod"},
        {"not adjusted without reason", [](auto& d) { d.adjust = false; },
         "年末調整をしない理由を入力してください。", "notAdjustedWhy"},
    };
    for (const Case& c : cases) {
        EmployeeDeclarations d;
        c.change(d);
        const std::vector<DeclarationProblem> problems = DeclarationEntry(2026, d).check();
        std::string all;
        for (const DeclarationProblem& p : problems)
            all += p.message + " / ";
        ASSERT_EQ(problems.size(), 1u) << c.what << ": " << all;
        EXPECT_EQ(problems[0].message, c.message) << c.what;
        EXPECT_EQ(problems[0].field, c.field) << c.what;
    }
}

TEST(DeclarationEntryChecks, ProblemsComeInTheOrderOfThePagesWithTheirRows) {
    EmployeeDeclarations d;
    d.adjust = false;
    d.individualNumber = "1";
    d.relatives = {child("一郎", {2010, 1, 1}), child("", {2010, 1, 1})};
    const auto problems = DeclarationEntry(2026, d).check();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].field, "individualNumber");
    EXPECT_EQ(problems[1].row, 1);
    EXPECT_EQ(problems[2].field, "notAdjustedWhy");
}

TEST(DeclarationEntryRows, RelativesAreAddedAtTheEndAndRemovedByRow) {
    DeclarationEntry entry(2026, {});
    EXPECT_EQ(entry.addRelative(), 0);
    EXPECT_EQ(entry.addRelative(), 1);
    entry.declarations().relatives[0].name = "一郎";
    entry.declarations().relatives[1].name = "次郎";
    entry.removeRelative(0);
    ASSERT_EQ(entry.declarations().relatives.size(), 1u);
    EXPECT_EQ(entry.declarations().relatives[0].name, "次郎");
    entry.removeRelative(5);
    EXPECT_EQ(entry.declarations().relatives.size(), 1u);
}

TEST(EmployerChecks, NumbersAndMunicipalityCodes) {
    struct Case {
        const char* what;
        std::function<void(EmployerYearEnd&)> change;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"complete",
         [](auto& e) {
             e.corporateNumber = "1234567890123";
             e.municipalityNumbers["131016"] = "00012345";
         },
         {}},
        {"none given", [](auto&) {}, {}},
        {"short corporate number",
         [](auto& e) { e.corporateNumber = "123456789012"; },
         {"法人番号は13桁の数字で入力してください。"}},
        {"bad code",
         [](auto& e) { e.municipalityNumbers["13101"] = "1"; },
         {"地方公共団体コード「13101」は6桁の数字で入力してください。"}},
        {"code without number",
         [](auto& e) { e.municipalityNumbers["131016"] = ""; },
         {"地方公共団体コード 131016 の指定番号を入力してください。"}},
    };
    for (const Case& c : cases) {
        EmployerYearEnd e;
        c.change(e);
        std::vector<std::string> messages;
        for (const DeclarationProblem& p : checkEmployer(e))
            messages.push_back(p.message);
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

// The window opens on the year the open period is paid in: a 翌月払い
// employer's December salary belongs to the next year.
TEST(YearEndWindowYear, IsThePayYearOfTheOpenPeriod) {
    PeriodBlock block;
    BasicInfo info = block.basicInfo();
    info.setCompanyName("K"); // basic info that is set
    info.set(BasicInfo::Int::Payday, 25);
    const FileHeader header{};
    const EraYear r8{"令和", 8};
    EXPECT_EQ(defaultTaxYear(periodPayDate(12, r8, info, header), 2030), 2026);
    info.set(BasicInfo::Int::PaydayNextMonth, 1);
    EXPECT_EQ(defaultTaxYear(periodPayDate(12, r8, info, header), 2030), 2027);
    EXPECT_EQ(defaultTaxYear(periodPayDate(11, r8, info, header), 2030), 2026);
    EXPECT_EQ(defaultTaxYear(std::nullopt, 2030), 2030) << "a period without a pay date";
}
