#pragma once

#include "Codec.h"
#include "YearEndReports.h"

// Hand-built year-end employees for the report tests: the results are the
// worked figures, not computed here.
namespace paydesk::test {

inline PayLine salaryLine(int month, std::int64_t pay, std::int64_t social, std::int64_t tax,
                          int dependents) {
    PayLine l;
    l.payDate = Date{2026, month, 25};
    l.period = month;
    l.taxablePay = pay;
    l.socialInsurance = social;
    l.afterSocial = pay - social;
    l.incomeTax = tax;
    l.dependents = dependents;
    return l;
}

inline PayLine bonusLine(int month, int period, std::int64_t pay, std::int64_t social,
                         std::int64_t tax, std::int64_t previousAfterSocial, int dependents) {
    PayLine l = salaryLine(month, pay, social, tax, dependents);
    l.payDate.day = 10;
    l.period = period;
    l.bonus = true;
    l.previousAfterSocial = previousAfterSocial;
    return l;
}

inline Relative relative(const char* name, const char* number, Date birth, std::int64_t pay = 0) {
    Relative r;
    r.name = name;
    r.individualNumber = number;
    r.birthDate = birth;
    r.payIncome = pay;
    return r;
}

inline EmployerYearEnd employer() {
    EmployerYearEnd e;
    e.corporateNumber = "1234567890123";
    e.address = "東京都千代田区神田一丁目2番3号";
    e.name = "株式会社みどり商会";
    e.phone = "03-1234-5678";
    e.municipalityNumbers["131016"] = "00012345";
    return e;
}

// The official example: spouse, 特定扶養, 同居老親, a disabled dependant,
// a 特定親族, insurance, housing credit, 所得金額調整控除, a refund.
inline report::YearEndEmployee officialExample() {
    report::YearEndEmployee e;
    e.pay.recordId = "R0001";
    e.pay.code = "0001";
    e.pay.name = sj("山田　太郎");
    // The example gives only the year's totals; this monthly split adds up to them.
    for (int m = 1; m <= 12; ++m)
        e.pay.lines.push_back(salaryLine(m, 535'000, 80'000, 9'000, 4));
    e.pay.lines.push_back(bonusLine(7, 13, 1'275'000, 213'051, 24'335, 455'000, 4));
    e.pay.lines.push_back(bonusLine(12, 14, 1'275'000, 213'051, 24'335, 455'000, 4));
    e.birthDate = Date{1980, 4, 1};
    e.nameReading = "ヤマダ　タロウ";
    EmployeeDeclarations& d = e.declarations;
    d.recordId = "R0001";
    d.addressOnJan1 = "東京都千代田区九段南1-1-1";
    d.municipalityCode = "131016";
    d.individualNumber = "123456789018";
    d.spouse = relative("山田　花子", "234567890124", Date{1982, 6, 1}, 1'050'000);
    d.relatives = {relative("山田　一郎", "345678901235", Date{2005, 5, 1}),
                   relative("山田　次郎", "456789012346", Date{2010, 8, 1}),
                   relative("山田　松吉", "567890123457", Date{1950, 2, 3}),
                   relative("山田　桜", "678901234568", Date{2006, 9, 9}, 1'740'000),
                   relative("山田　小梅", "789012345679", Date{2015, 3, 3})};
    d.relatives[3].specifiedRelative = true;
    InsurancePremiums& p = d.insurance;
    p.newGeneralLife = 80'000;
    p.oldGeneralLife = 35'000;
    p.careMedical = 80'000;
    p.newPension = 30'000;
    p.oldPension = 90'000;
    p.earthquake = 42'000;
    p.oldLongTerm = 14'800;
    d.housing.credit = 76'500;
    d.housing.possible = 76'500;
    d.housing.count = 1;
    d.housing.residences.push_back({Date{2020, 3, 15}, "住", 10'928'571});

    YearEndResult& r = e.result;
    r.adjusted = true;
    r.b07 = 8'970'000;
    r.b08 = 156'670;
    r.b09 = 7'020'000;
    r.b10 = 47'000;
    r.b11 = 6'973'000;
    r.b12 = 1'386'102;
    r.b15 = 120'000;
    r.b16 = 50'000;
    r.b17 = 380'000;
    r.b18 = 410'000;
    r.b19 = 1'860'000;
    r.b20 = 620'000;
    r.b21 = 4'826'102;
    r.b22 = 2'146'000;
    r.b23 = 117'100;
    r.b24 = 76'500;
    r.b25 = 40'600;
    r.b26 = 41'400;
    r.b27 = -115'270;
    r.totalIncome = 6'973'000;
    r.spouseIncome = 500'000;
    r.spouseDeduction = true;
    r.counts.specified = 1;
    r.counts.elderly = 1;
    r.counts.elderlyTogether = 1;
    r.counts.other = 1;
    r.counts.specifiedRelatives = 1;
    r.counts.under16 = 1;
    r.counts.otherDisabled = 1;
    return e;
}

// The 所得 of a relative's pay for the family lists, by the 給与所得控除
// minimum only: enough for the fixtures' round figures.
inline std::int64_t fixtureIncome(const Relative& r) {
    return std::max<std::int64_t>(0, r.payIncome - 740'000) + r.otherIncome;
}

// A mid-year joiner with the previous employer's slip.
inline report::YearEndEmployee midYearJoiner(bool withPreviousSlip) {
    report::YearEndEmployee e;
    e.pay.recordId = "R0008";
    e.pay.code = "0008";
    e.pay.name = sj("佐藤　健");
    for (int m = 7; m <= 12; ++m)
        e.pay.lines.push_back(salaryLine(m, 330'000, 49'500, 7'180, 0));
    e.pay.lines.push_back(bonusLine(12, 14, 300'000, 45'000, 15'621, 280'500, 0));
    e.birthDate = Date{1990, 10, 20};
    e.hiredOn = Date{2026, 7, 1};
    e.declarations.addressOnJan1 = "神奈川県横浜市中区本町1-1";
    e.declarations.municipalityCode = "141011";
    e.declarations.individualNumber = "111122223333";
    if (withPreviousSlip) {
        PreviousEmployer& p = e.declarations.previous;
        p.present = true;
        p.name = "株式会社あおば";
        p.address = "東京都港区芝公園4-2-8";
        p.leftOn = Date{2026, 6, 30};
        p.pay = 1'740'000;
        p.socialInsurance = 261'000;
        p.withheld = 36'000;
        YearEndResult& r = e.result;
        r.adjusted = true;
        r.b07 = 4'020'000;
        r.b08 = 94'701;
        r.b09 = 2'776'000;
        r.b11 = 2'776'000;
        r.b12 = 603'000;
        r.b20 = 1'040'000;
        r.b21 = 1'643'000;
        r.b22 = 1'133'000;
        r.b23 = 56'650;
        r.b25 = 56'650;
        r.b26 = 57'800;
        r.b27 = -36'901;
    } else {
        e.result.adjusted = false;
        e.result.notAdjustedWhy = "前職の源泉徴収票がありません。";
    }
    return e;
}

// A spouse special deduction with two bonuses, the December salary carrying
// the refund.
inline report::YearEndEmployee spouseWithBonuses() {
    report::YearEndEmployee e;
    e.pay.code = "0004";
    e.pay.name = sj("鈴木　一郎");
    for (int m = 1; m <= 12; ++m)
        e.pay.lines.push_back(salaryLine(m, 300'000, 45'000, 4'710, 1));
    e.pay.lines.push_back(bonusLine(7, 13, 500'000, 75'000, 17'357, 255'000, 1));
    e.pay.lines.push_back(bonusLine(12, 14, 600'000, 90'000, 20'828, 255'000, 1));
    e.pay.lines.back().payDate.day = 10;
    e.pay.lines[11].settlement = -33'705; // refunded with December's salary
    e.birthDate = Date{1985, 11, 3};
    e.declarations.addressOnJan1 = "東京都新宿区西新宿2-8-1";
    YearEndResult& r = e.result;
    r.adjusted = true;
    r.b07 = 4'700'000;
    r.b08 = 94'705;
    r.b09 = 3'320'000;
    r.b11 = 3'320'000;
    r.b12 = 705'000;
    r.b17 = 380'000;
    r.b20 = 1'040'000;
    r.b21 = 2'125'000;
    r.b22 = 1'195'000;
    r.b23 = 59'750;
    r.b25 = 59'750;
    r.b26 = 61'000;
    r.b27 = -33'705;
    return e;
}

} // namespace paydesk::test
