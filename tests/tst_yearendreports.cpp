#include "Codec.h"
#include "RecordingCanvas.h"
#include "YearEndReports.h"
#include "support/Golden.h"
#include "support/WholeMmCanvas.h"
#include "support/YearEndFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace paydesk;
using namespace paydesk::report;
using namespace paydesk::test;

namespace {

RecordingCanvas canvas() {
    return paydesk::test::wholeMmCanvas();
}

// A string as drawn: UTF-8, its top-left and its extent in mm.
struct Drawn {
    std::string text;
    double x, y, right, height;
    double centre() const { return (x + right) / 2; }
};

std::vector<Drawn> texts(const RecordingCanvas& c) {
    std::vector<Drawn> out;
    for (const Primitive& p : c.ofKind(Primitive::Kind::Text)) {
        const double pitch = p.narrow ? p.charHeight / 7 * 3 : p.charHeight / 2;
        out.push_back({fromCp932(p.text), p.x1, p.y1,
                       p.x1 + static_cast<double>(p.text.size()) * pitch, p.charHeight});
    }
    return out;
}

std::vector<const Drawn*> all(const std::vector<Drawn>& drawn, const std::string& text) {
    std::vector<const Drawn*> out;
    for (const Drawn& d : drawn)
        if (d.text == text)
            out.push_back(&d);
    return out;
}

const Drawn* first(const std::vector<Drawn>& drawn, const std::string& text) {
    const auto found = all(drawn, text);
    return found.empty() ? nullptr : found.front();
}

bool containsText(const std::vector<Drawn>& drawn, const std::string& part) {
    for (const Drawn& d : drawn)
        if (d.text.find(part) != std::string::npos)
            return true;
    return false;
}

// A value in the cell under its caption: below it within a few mm, and of
// the captions on the caption's line the nearest one horizontally.
const Drawn* under(const std::vector<Drawn>& drawn, const std::string& caption,
                   const std::string& value) {
    for (const Drawn* c : all(drawn, caption))
        for (const Drawn* v : all(drawn, value)) {
            if (v->y <= c->y || v->y > c->y + 6)
                continue;
            const Drawn* nearest = nullptr;
            for (const Drawn& other : drawn)
                if (std::abs(other.y - c->y) < 0.3 && std::abs(other.height - c->height) < 0.01 &&
                    (!nearest || std::abs(other.centre() - v->centre()) <
                                     std::abs(nearest->centre() - v->centre())))
                    nearest = &other;
            if (nearest == c)
                return v;
        }
    return nullptr;
}

// A value on the same line as its label, to its right.
const Drawn* besides(const std::vector<Drawn>& drawn, const std::string& label,
                     const std::string& value) {
    const Drawn* l = first(drawn, label);
    if (!l)
        return nullptr;
    for (const Drawn* v : all(drawn, value))
        if (v->x > l->x && std::abs((v->y + v->height / 2) - (l->y + l->height / 2)) < 1.5)
            return v;
    return nullptr;
}

std::vector<Drawn> slip(const YearEndEmployee& e, SlipCopy copy) {
    RecordingCanvas c = canvas();
    renderWithholdingSlip(c, e, slipFamily(e, fixtureIncome), employer(), copy, 0, 0);
    return texts(c);
}

} // namespace

TEST(WithholdingSlip, OfficialExampleFiguresUnderTheirCaptions) {
    const std::vector<Drawn> drawn = slip(officialExample(), SlipCopy::TaxOffice);
    const std::vector<std::pair<const char*, const char*>> cases{
        {"支払金額", "8,970,000"},
        {"給与所得控除後の金額（調整控除後）", "6,973,000"},
        {"所得控除の額の合計額", "4,826,102"},
        {"源泉徴収税額", "41,400"},
        {"配偶者（特別）控除の額", "380,000"},
        {"社会保険料等の金額", "1,386,102"},
        {"生命保険料の控除額", "120,000"},
        {"地震保険料の控除額", "50,000"},
        {"住宅借入金等特別控除の額", "76,500"},
        {"特定親族特別控除の額", "410,000"},
        {"基礎控除の額", "620,000"},
        {"所得金額調整控除額", "47,000"},
        {"配偶者の合計所得", "500,000"},
        {"新生命保険料の金額", "80,000"},
        {"旧生命保険料の金額", "35,000"},
        {"介護医療保険料の金額", "80,000"},
        {"新個人年金保険料の金額", "30,000"},
        {"旧個人年金保険料の金額", "90,000"},
        {"旧長期損害保険料の金額", "14,800"},
        {"特別控除可能額", "76,500"},
        {"年末残高", "10,928,571"},
    };
    for (const auto& [caption, value] : cases)
        EXPECT_NE(under(drawn, caption, value), nullptr) << caption << " " << value;
    // Counts: 特定 1, 老人 1 of which 同居 1, その他 1, 特親 1, under 16 1, other disabled 1.
    for (const auto& [caption, value] : std::vector<std::pair<const char*, const char*>>{
             {"特定", "1人"}, {"老人", "内1 1人"}, {"その他", "1人"}, {"特親", "1人"}})
        EXPECT_NE(under(drawn, caption, value), nullptr) << caption;
    EXPECT_NE(first(drawn, "令和8年分　給与所得の源泉徴収票"), nullptr);
    EXPECT_NE(first(drawn, "（税務署提出用）"), nullptr);
    EXPECT_NE(first(drawn, "山田　太郎"), nullptr);
    EXPECT_NE(first(drawn, "昭和55年4月1日"), nullptr);
}

TEST(WithholdingSlip, SpouseMarkedPresentWhileTheWithholdingCountsHer) {
    struct Case {
        bool deduction;
        std::int64_t b17, income;
        bool marked;
    };
    for (const Case c : {Case{true, 380'000, 500'000, true}, Case{false, 380'000, 760'000, true},
                         Case{false, 360'000, 950'000, true}, Case{false, 360'000, 950'001, false},
                         Case{false, 0, 1'400'000, false}}) {
        YearEndEmployee e = officialExample();
        e.result.spouseDeduction = c.deduction;
        e.result.b17 = c.b17;
        e.result.spouseIncome = c.income;
        EXPECT_EQ(under(slip(e, SlipCopy::TaxOffice), "有", "○") != nullptr, c.marked) << c.income;
    }
}

TEST(WithholdingSlip, FamilyListsByAgeAndIncome) {
    const YearEndEmployee e = officialExample();
    const SlipFamily family = slipFamily(e, fixtureIncome);
    ASSERT_TRUE(family.spouse);
    EXPECT_EQ(family.spouse->name, "山田　花子");
    std::vector<std::string> names;
    for (const SlipPerson& p : family.dependents)
        names.push_back(p.name + (p.specifiedRelative ? "*" : ""));
    EXPECT_EQ(names,
              (std::vector<std::string>{"山田　一郎", "山田　次郎", "山田　松吉", "山田　桜*"}));
    ASSERT_EQ(family.under16.size(), 1u);
    EXPECT_EQ(family.under16[0].name, "山田　小梅");

    // The limits: 620,000 of 所得 still a dependant, one yen more not; a 特定親族 up to 1,230,000.
    struct Case {
        Date birth;
        std::int64_t income;
        bool specified;
        int dependents, under16;
    };
    const std::vector<Case> cases{
        {{2000, 5, 1}, 620'000, false, 1, 0},
        {{2000, 5, 1}, 620'001, false, 0, 0},
        {{2011, 1, 2}, 0, false, 0, 1},
        {{2011, 1, 1}, 0, false, 1, 0}, // 16 on 31 December 2026
        {{2006, 5, 10}, 1'230'000, true, 1, 0},
        {{2006, 5, 10}, 1'230'001, true, 0, 0},
        {{2003, 5, 10}, 1'000'000, true, 0, 0}, // 23: no longer a 特定親族
    };
    for (const Case& c : cases) {
        YearEndEmployee one;
        Relative r = relative("甲", "", c.birth);
        r.otherIncome = c.income;
        r.specifiedRelative = c.specified;
        one.declarations.relatives = {r};
        const SlipFamily f = slipFamily(one, fixtureIncome);
        EXPECT_EQ(static_cast<int>(f.dependents.size()), c.dependents)
            << c.income << " " << c.birth.year;
        EXPECT_EQ(static_cast<int>(f.under16.size()), c.under16) << c.income << " " << c.birth.year;
    }
}

TEST(WithholdingSlip, IndividualNumbersOnlyOffTheEmployeeCopy) {
    const YearEndEmployee e = officialExample();
    const std::vector<std::string> numbers{"123456789018", "234567890124", "345678901235",
                                           "789012345679"};
    struct Case {
        SlipCopy copy;
        bool shown;
    };
    for (const Case c : {Case{SlipCopy::TaxOffice, true}, Case{SlipCopy::Employee, false},
                         Case{SlipCopy::Municipality, true}}) {
        const std::vector<Drawn> drawn = slip(e, c.copy);
        for (const std::string& n : numbers)
            EXPECT_EQ(containsText(drawn, n), c.shown) << n << " copy " << static_cast<int>(c.copy);
        // The 法人番号 is public and stays on every copy.
        EXPECT_TRUE(containsText(drawn, "1234567890123"));
    }
    EXPECT_NE(first(slip(e, SlipCopy::Employee), "（受給者交付用）"), nullptr);
    EXPECT_NE(first(slip(e, SlipCopy::Municipality), "令和8年分　給与支払報告書（個人別明細書）"),
              nullptr);
}

TEST(WithholdingSlip, FifthDependantGoesToRemarksWithoutNumberOnEmployeeCopy) {
    YearEndEmployee e = officialExample();
    e.declarations.relatives.push_back(relative("山田　五郎", "890123456780", Date{2008, 1, 5}));
    const SlipFamily family = slipFamily(e, fixtureIncome);
    ASSERT_EQ(family.dependents.size(), 5u);
    // The 特定親族 come after the dependants proper, so she is the fifth.
    EXPECT_EQ(family.dependents[3].name, "山田　五郎");
    EXPECT_EQ(slipRemarks(e, family, SlipCopy::TaxOffice),
              (std::vector<std::string>{"控除対象扶養親族5 山田　桜（特親） 678901234568"}));
    EXPECT_EQ(slipRemarks(e, family, SlipCopy::Employee),
              (std::vector<std::string>{"控除対象扶養親族5 山田　桜（特親）"}));
}

TEST(WithholdingSlip, PreviousEmployerInRemarksAndMidYearJoining) {
    const YearEndEmployee e = midYearJoiner(true);
    const std::vector<std::string> remarks =
        slipRemarks(e, slipFamily(e, fixtureIncome), SlipCopy::Employee);
    ASSERT_EQ(remarks.size(), 1u);
    EXPECT_EQ(remarks[0],
              "前職 株式会社あおば 東京都港区芝公園4-2-8 支払金額1,740,000円 社会保険料261,000円 "
              "源泉徴収税額36,000円 令和8年6月30日退職");

    const std::vector<Drawn> drawn = slip(e, SlipCopy::Employee);
    EXPECT_NE(under(drawn, "支払金額", "4,020,000"), nullptr);
    EXPECT_NE(under(drawn, "源泉徴収税額", "57,800"), nullptr);
    EXPECT_NE(under(drawn, "中途就職", "○"), nullptr);
    EXPECT_EQ(under(drawn, "中途退職", "○"), nullptr);
    EXPECT_NE(under(drawn, "年月日", "8年7月1日"), nullptr);
    // The remark is wrapped inside the slip, nothing lost.
    std::string remarkText;
    for (const Drawn& d : drawn)
        if (d.y > 52 && d.y < 64 && d.x >= 9) {
            EXPECT_LE(d.right, 101.0) << d.text;
            remarkText += d.text;
        }
    std::string expected = remarks[0];
    std::erase(expected, ' ');
    std::erase(remarkText, ' ');
    EXPECT_EQ(remarkText, expected);
}

TEST(WithholdingSlip, NotAdjustedShowsThePayAndTaxWithoutYearEndBoxes) {
    const YearEndEmployee e = midYearJoiner(false);
    EXPECT_EQ(slipPay(e), 2'280'000);
    EXPECT_EQ(slipTax(e), 58'701);
    const std::vector<Drawn> drawn = slip(e, SlipCopy::TaxOffice);
    EXPECT_NE(under(drawn, "支払金額", "2,280,000"), nullptr);
    EXPECT_NE(under(drawn, "源泉徴収税額", "58,701"), nullptr);
    for (const char* blank : {"給与所得控除後の金額（調整控除後）", "所得控除の額の合計額",
                              "社会保険料等の金額", "基礎控除の額"}) {
        const Drawn* c = first(drawn, blank);
        ASSERT_NE(c, nullptr) << blank;
        for (const Drawn& d : drawn)
            EXPECT_FALSE(d.y > c->y && d.y < c->y + 4 && std::abs(d.centre() - c->centre()) < 8 &&
                         d.text.find_first_of("0123456789") != std::string::npos)
                << blank << " " << d.text;
    }
    EXPECT_TRUE(slipRemarks(e, slipFamily(e, fixtureIncome), SlipCopy::TaxOffice).empty());
}

TEST(WithholdingSlip, FourCopiesInTheirQuartersWithCuttingLines) {
    const YearEndEmployee e = officialExample();
    RecordingCanvas c = canvas();
    renderWithholdingSlipSheet(c, e, slipFamily(e, fixtureIncome), employer());
    const std::vector<Drawn> drawn = texts(c);

    const std::vector<SlipPlacement> places = slipSheetPlacements();
    ASSERT_EQ(places.size(), 4u);
    struct Expect {
        const char* label;
        double x, y;
    };
    for (const Expect& x : {Expect{"（税務署提出用）", 0, 0}, Expect{"（受給者交付用）", 105, 0}}) {
        const Drawn* d = first(drawn, x.label);
        ASSERT_NE(d, nullptr) << x.label;
        EXPECT_DOUBLE_EQ(d->x, x.x + 4) << x.label;
        EXPECT_DOUBLE_EQ(d->y, x.y + 3) << x.label;
    }
    const auto municipal = all(drawn, "（市区町村提出用）");
    ASSERT_EQ(municipal.size(), 2u);
    EXPECT_DOUBLE_EQ(municipal[0]->x, 4);
    EXPECT_DOUBLE_EQ(municipal[0]->y, 151);
    EXPECT_DOUBLE_EQ(municipal[1]->x, 109);
    EXPECT_DOUBLE_EQ(municipal[1]->y, 151);

    // Every string stays inside its own quarter: nothing crosses a cutting line.
    for (const Drawn& d : drawn) {
        const double qx = d.x < 105 ? 0 : 105, qy = d.y < 148 ? 0 : 148;
        EXPECT_GE(d.x, qx + 1) << d.text;
        EXPECT_LE(d.right, qx + 104) << d.text;
        EXPECT_LE(d.y + d.height, qy + 147) << d.text;
    }

    // The cutting lines: dashes along x = 105 down the whole sheet and along y = 148 across it.
    double down = 0, across = 0;
    for (const Primitive& p : c.ofKind(Primitive::Kind::Line)) {
        if (p.x1 == 105 && p.x2 == 105 && p.y2 - p.y1 <= 3)
            down += p.y2 - p.y1;
        if (p.y1 == 148 && p.y2 == 148 && p.x2 - p.x1 <= 3)
            across += p.x2 - p.x1;
    }
    EXPECT_NEAR(down, 296.0 * 3 / 5, 3);
    EXPECT_NEAR(across, 210.0 * 3 / 5, 3);
}

TEST(WithholdingLedger, TwelveSalaryLinesTwoBonusesAndTheYearEnd) {
    const YearEndEmployee e = spouseWithBonuses();
    RecordingCanvas c = canvas();
    renderWithholdingLedger(c, e);
    const std::vector<Drawn> drawn = texts(c);

    EXPECT_NE(first(drawn, "令和8年分　給与所得に対する源泉徴収簿"), nullptr);
    for (int m = 1; m <= 12; ++m)
        EXPECT_NE(first(drawn, std::to_string(m) + "/25"), nullptr) << m;
    // Twelve salary lines: 控除後 255,000 each, and two bonus lines whose 前月 column says 255,000
    // too.
    EXPECT_EQ(all(drawn, "300,000").size(), 12u);
    EXPECT_EQ(all(drawn, "255,000").size(), 14u);
    // Eleven months collect 4,710; December pays back 33,705 − 4,710 = 28,995.
    EXPECT_EQ(all(drawn, "4,710").size(), 12u + 11u);
    EXPECT_EQ(all(drawn, "△33,705").size(), 2u); // December's line and the total
    EXPECT_NE(first(drawn, "△28,995"), nullptr);
    EXPECT_NE(first(drawn, "22,815"), nullptr); // the year's 差引徴収税額: 56,520 − 33,705
    for (const char* v : {"3,600,000", "1,100,000", "17,357", "20,828", "4.084%", "7/10", "12/10"})
        EXPECT_NE(first(drawn, v), nullptr) << v;

    const std::vector<std::pair<const char*, const char*>> boxes{
        {"(7) 給与等の総額", "4,700,000"},
        {"(8) 徴収税額の合計", "94,705"},
        {"(12) 社会保険料等控除額（給与等から控除分）", "705,000"},
        {"(17) 配偶者（特別）控除額", "380,000"},
        {"(20) 基礎控除額", "1,040,000"},
        {"(21) 所得控除額の合計額", "2,125,000"},
        {"(22) 差引課税給与所得金額（千円未満切捨て）", "1,195,000"},
        {"(23) 算出所得税額", "59,750"},
        {"(26) 年調年税額（百円未満切捨て）", "61,000"},
        {"(27) 差引超過額", "33,705"},
        {"超過額のうち本年中に還付する金額", "33,705"},
        {"超過額のうち翌年に還付する金額", "0"},
        {"給料・手当等　金額", "3,600,000"},
        {"賞与等　税額", "38,185"},
    };
    for (const auto& [label, value] : boxes)
        EXPECT_NE(besides(drawn, label, value), nullptr) << label << " " << value;
}

TEST(WithholdingLedger, BonusRateInPercent) {
    struct Case {
        std::int64_t after, tax;
        std::optional<double> rate;
    };
    for (const Case& c :
         {Case{425'000, 17'357, 4.084}, Case{510'000, 20'828, 4.084}, Case{255'000, 15'621, 6.126},
          Case{850'000, 86'785, 10.21}, Case{100'000, 0, 0.0}, Case{0, 0, std::nullopt}}) {
        PayLine l;
        l.afterSocial = c.after;
        l.incomeTax = c.tax;
        EXPECT_EQ(bonusRatePercent(l), c.rate) << c.after;
    }
}

TEST(WithholdingLedger, NotAdjustedSaysWhyAndPrintsNoBoxes) {
    const YearEndEmployee e = midYearJoiner(false);
    RecordingCanvas c = canvas();
    renderWithholdingLedger(c, e);
    const std::vector<Drawn> drawn = texts(c);
    EXPECT_NE(first(drawn, "年末調整をしていません。"), nullptr);
    EXPECT_NE(first(drawn, "前職の源泉徴収票がありません。"), nullptr);
    EXPECT_FALSE(containsText(drawn, "(26)"));
    EXPECT_NE(besides(drawn, "給料・手当等　金額", "1,980,000"), nullptr);
}

TEST(StatutoryFiling, SlipsThatGoToTheTaxOffice) {
    struct Case {
        std::int64_t pay;
        bool adjusted, officer, form;
        bool filed;
    };
    const std::vector<Case> cases{
        {1'500'000, true, true, true, false},   {1'500'001, true, true, true, true},
        {5'000'000, true, false, true, false},  {5'000'001, true, false, true, true},
        {2'500'000, false, false, true, false}, {2'500'001, false, false, true, true},
        {500'000, false, true, true, false},    {500'001, false, true, true, true},
        {500'000, false, false, false, false},  {500'001, false, false, false, true},
        {500'001, false, true, false, true},    {20'000'000, true, false, true, true},
        {20'000'001, false, false, true, true}, {4'999'999, true, false, true, false},
        {2'000'000, true, true, true, true},    {0, true, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slipGoesToTaxOffice({c.pay, c.adjusted, c.officer, c.form}), c.filed)
            << c.pay << " adjusted " << c.adjusted << " officer " << c.officer << " form "
            << c.form;
}

TEST(StatutoryFiling, TotalsOverAllAndOverFiled) {
    std::vector<YearEndEmployee> people{officialExample(), midYearJoiner(true),
                                        midYearJoiner(false), spouseWithBonuses()};
    people[2].leftOn = Date{2026, 10, 31};
    people[3].officer = true; // 4,700,000 > 1,500,000
    const StatutoryTotals t = statutoryTotals(people);
    EXPECT_EQ(t.people, 4);
    EXPECT_EQ(t.leavers, 1);
    EXPECT_EQ(t.otsu, 0);
    EXPECT_EQ(t.pay, 8'970'000 + 4'020'000 + 2'280'000 + 4'700'000);
    EXPECT_EQ(t.tax, 41'400 + 57'800 + 58'701 + 61'000);
    EXPECT_EQ(t.filed, (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(t.filedPeople, 2);
    EXPECT_EQ(t.filedPay, 8'970'000 + 4'700'000);
    EXPECT_EQ(t.filedTax, 41'400 + 61'000);

    RecordingCanvas c = canvas();
    renderStatutoryTotals(c, people, employer(), 2026);
    const std::vector<Drawn> drawn = texts(c);
    EXPECT_NE(besides(drawn, "俸給・給与・賞与等の総額", "19,970,000円"), nullptr);
    EXPECT_NE(besides(drawn, "源泉徴収票を提出するもの", "13,670,000円"), nullptr);
    EXPECT_NE(besides(drawn, "源泉徴収票を提出するもの", "102,400円"), nullptr);
    EXPECT_NE(besides(drawn, "鈴木　一郎", "年末調整済・役員"), nullptr);
    EXPECT_EQ(first(drawn, "佐藤　健"), nullptr);
}

TEST(MunicipalReport, SummaryPerMunicipality) {
    std::vector<YearEndEmployee> people{officialExample(), midYearJoiner(true),
                                        midYearJoiner(false), spouseWithBonuses()};
    people[2].leftOn = Date{2026, 10, 31};
    people[3].declarations.municipalityCode = "131016";
    const auto groups = employeesByMunicipality(people);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.at("131016"), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(groups.at("141011"), (std::vector<std::size_t>{1, 2}));

    const MunicipalSummary tokyo = municipalSummary(people, "131016", employer());
    EXPECT_EQ(tokyo.designationNumber, "00012345");
    EXPECT_EQ(tokyo.people, 2);
    EXPECT_EQ(tokyo.special, 2);
    EXPECT_EQ(tokyo.ordinary, 0);
    const MunicipalSummary yokohama = municipalSummary(people, "141011", employer());
    EXPECT_EQ(yokohama.designationNumber, "");
    EXPECT_EQ(yokohama.people, 2);
    EXPECT_EQ(yokohama.special, 1);
    EXPECT_EQ(yokohama.ordinary, 1);

    // The 個人別明細書: two municipal copies of one employee, numbers shown, on the upper half.
    RecordingCanvas statements = canvas();
    const YearEndEmployee& tokyoFirst = people[groups.at("131016")[0]];
    renderMunicipalStatements(statements, tokyoFirst, slipFamily(tokyoFirst, fixtureIncome),
                              employer());
    const std::vector<Drawn> both = texts(statements);
    const auto titles = all(both, "令和8年分　給与支払報告書（個人別明細書）");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_LT(titles[0]->right, 105);
    EXPECT_GT(titles[1]->x, 105);
    EXPECT_EQ(all(both, "123456789018").size(), 2u);
    for (const Drawn& d : both)
        EXPECT_LT(d.y, 148) << d.text;

    RecordingCanvas c = canvas();
    renderMunicipalSummary(c, tokyo, employer(), 2026);
    const std::vector<Drawn> drawn = texts(c);
    EXPECT_NE(first(drawn, "令和8年分　給与支払報告書（総括表）"), nullptr);
    EXPECT_NE(besides(drawn, "特別徴収義務者 指定番号", "00012345"), nullptr);
    EXPECT_NE(besides(drawn, "報告人員", "2人"), nullptr);
    EXPECT_NE(besides(drawn, "普通徴収対象者（退職者）", "0人"), nullptr);
}

// The whole drawing of the employee's copy and of a ledger, so that a change
// of layout shows in review.
TEST(YearEndGolden, EmployeeCopyAndLedger) {
    const YearEndEmployee e = officialExample();
    RecordingCanvas slipCanvas = canvas();
    renderWithholdingSlip(slipCanvas, e, slipFamily(e, fixtureIncome), employer(),
                          SlipCopy::Employee, 0, 0);
    expectGoldenListing(slipCanvas.listing(), "yearend_slip_employee.txt");
    RecordingCanvas ledgerCanvas = canvas();
    renderWithholdingLedger(ledgerCanvas, spouseWithBonuses());
    expectGoldenListing(ledgerCanvas.listing(), "yearend_ledger.txt");
}
