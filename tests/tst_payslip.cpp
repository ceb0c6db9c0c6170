#include "Codec.h"
#include "InputHelpers.h"
#include "Payroll.h"
#include "Payslip.h"
#include "RecordingCanvas.h"
#include "support/Golden.h"
#include "support/WholeMmCanvas.h"
#include "support/PayslipFixture.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <tuple>

using namespace paydesk;
using namespace paydesk::report;
using paydesk::test::PayslipFixture;
using paydesk::test::TempDir;

#ifndef PAYDESK_GOLDEN_DIR
#error "PAYDESK_GOLDEN_DIR must name the folder of the golden listings"
#endif

namespace {

RecordingCanvas canvas() {
    return paydesk::test::wholeMmCanvas();
}

// The strings drawn, in UTF-8, with their position after the layout offset.
struct Drawn {
    std::string text;
    double x, y;
};

std::vector<Drawn> texts(const RecordingCanvas& c) {
    std::vector<Drawn> out;
    for (const Primitive& p : c.ofKind(Primitive::Kind::Text))
        out.push_back({fromCp932(p.text), p.p1.x / 10.0, p.p1.y / 10.0});
    return out;
}

const Drawn* find(const std::vector<Drawn>& drawn, const std::string& text) {
    for (const Drawn& d : drawn)
        if (d.text == text)
            return &d;
    return nullptr;
}

const Drawn* at(const std::vector<Drawn>& drawn, double x, double y) {
    for (const Drawn& d : drawn)
        if (std::abs(d.x - x) < 0.05 && std::abs(d.y - y) < 0.05)
            return &d;
    return nullptr;
}

using paydesk::test::expectGoldenListing;

} // namespace

TEST(PayslipSheets, CountsAndPairs) {
    struct Case {
        int formType;
        int persons;
        int sheets;
    };
    for (Case c : {Case{3, 3, 2}, {2, 3, 3}, {0, 3, 2}, {1, 3, 3}, {4, 4, 2}, {5, 1, 1}, {6, 2, 2}, {7, 1, 1}, {3, 80, 40}})
        EXPECT_EQ(payslipSheetCount(c.formType, c.persons), c.sheets) << c.formType << " " << c.persons;
    using Sheets = std::vector<std::pair<int, int>>;
    EXPECT_EQ(payslipSheets(3, {1, 4, 7}), (Sheets{{1, 4}, {7, 0}}));
    EXPECT_EQ(payslipSheets(2, {1, 4, 7}), (Sheets{{1, 0}, {4, 0}, {7, 0}}));
    for (int t = 0; t < kFormTypes; ++t) {
        EXPECT_EQ(isB5(t), t == 1 || t == 5) << t;
        EXPECT_EQ(isPreprinted(t), t == 0 || t == 4) << t;
    }
}

TEST(Payslip, SecondOfAPairIsExactly148AndAHalfLowerAndOtherwiseIdentical) {
    for (int formType : {0, 3, 4, 7}) {
        PayslipFixture f;
        RecordingCanvas c = canvas();
        renderPayslipSheet(c, f.inputs(formType), 1, 1);
        const std::vector<Primitive>& all = c.primitives();
        ASSERT_EQ(all.size() % 2, 0u);
        const std::size_t half = all.size() / 2;
        for (std::size_t i = 0; i < half; ++i) {
            const Primitive& a = all[i];
            const Primitive& b = all[half + i];
            EXPECT_EQ(static_cast<int>(a.kind), static_cast<int>(b.kind)) << formType << " " << i;
            EXPECT_EQ(a.text, b.text) << formType << " " << i;
            EXPECT_EQ(std::tie(a.x1, a.y1, a.x2, a.y2), std::tie(b.x1, b.y1, b.x2, b.y2)) << formType << " " << i;
            EXPECT_EQ(c.layoutOffsetX(i), c.layoutOffsetX(half + i));
            EXPECT_EQ(c.layoutOffsetY(half + i) - c.layoutOffsetY(i), 148.5) << formType << " " << i;
            // On the device the same, give or take the rounding of one pixel.
            EXPECT_EQ(a.p1.x, b.p1.x) << formType << " " << i;
            EXPECT_NEAR(b.p1.y - a.p1.y, 1485, 1) << formType << " " << i;
        }
        EXPECT_EQ(c.state().layoutOffsetY, 0.0);
    }
}

TEST(Payslip, SheetShiftByFormType) {
    struct Case {
        int formType;
        double dx, dy;
    };
    for (Case k : {Case{1, 23, 17}, {5, 23, 17}, {2, 0, -0.5}, {0, 0, -0.5}, {6, 0, -0.5}}) {
        PayslipFixture f;
        RecordingCanvas c = canvas();
        renderPayslipSheet(c, f.inputs(k.formType), 1, 0);
        const auto drawn = texts(c);
        const Drawn* company = find(drawn, "株式会社みどり商会");
        ASSERT_NE(company, nullptr);
        const double x = isGb1172(k.formType) ? 15 : 25;
        EXPECT_NEAR(company->x, x + k.dx, 1e-9) << k.formType;
        EXPECT_NEAR(company->y, 20 + k.dy, 1e-9) << k.formType;
    }
}

TEST(Payslip, WholePagePreviewPutsTheLowerPayslipOneMillimetreFurther) {
    PayslipFixture f;
    PayslipInputs in = f.inputs(3);
    in.options.wholePagePreview = true;
    RecordingCanvas c = canvas();
    renderPayslipSheet(c, in, 1, 2);
    const auto drawn = texts(c);
    const Drawn* second = find(drawn, "鈴木　花子  様");
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->y, 25 - 0.5 + 148.5 + 1, 1e-9);
}

TEST(Payslip, UnusedItemForHourlyPayLeavesItsRowEmpty) {
    // 所定労働日数 (position 0) is used for 月給 but not for 時間給 by default.
    PayslipFixture f;
    RecordingCanvas monthly = canvas();
    renderPayslip(monthly, f.inputs(2), 1);
    RecordingCanvas hourly = canvas();
    renderPayslip(hourly, f.inputs(2), 2);
    const auto m = texts(monthly);
    const auto h = texts(hourly);
    ASSERT_NE(at(m, 18.5, 54), nullptr);
    EXPECT_EQ(at(m, 18.5, 54)->text, "所定労働日数");
    EXPECT_EQ(at(h, 18.5, 54), nullptr);
    EXPECT_EQ(at(h, 43.5, 54), nullptr);
    // The rows below stay where they were.
    ASSERT_NE(at(h, 18.5, 54 + 4.27), nullptr);
    EXPECT_EQ(at(h, 18.5, 54 + 4.27)->text, "出勤日数");
    EXPECT_EQ(at(h, 43.5, 54 + 4.27)->text, " 20.00");
    EXPECT_EQ(at(m, 18.5, 54 + 4.27)->text, "出勤日数");
}

TEST(Payslip, DepartmentAndClass) {
    PayslipFixture f;
    for (int formType : {2, 6}) {
        RecordingCanvas c = canvas();
        renderPayslip(c, f.inputs(formType), 1);
        renderPayslip(c, f.inputs(formType), 2);
        const auto drawn = texts(c);
        EXPECT_NE(find(drawn, "総務部・一般社員"), nullptr) << formType;
        EXPECT_NE(find(drawn, "パート"), nullptr) << formType;
        EXPECT_EQ(find(drawn, "・パート"), nullptr) << formType;
    }
    // Class 0 takes the typed class text.
    f.period.employee(3).set(EmployeeRecord::Byte::Category, 0);
    f.period.employee(3).set(EmployeeRecord::Text::CategoryText, sj("嘱託"));
    RecordingCanvas c = canvas();
    renderPayslip(c, f.inputs(2), 3);
    EXPECT_NE(find(texts(c), "製造部・嘱託"), nullptr);
}

TEST(Payslip, PaymentMethodAndNetPay) {
    struct Case {
        int formType;
        int slot;
        std::vector<std::pair<double, double>> netAt; // (y, x)
        const char* label;                            // at (90, 155), or null
    };
    const Case cases[] = {
        {2, 1, {{79, 181.5}, {90, 181.5}, {103, 181.5}}, "振込支給"},
        {2, 2, {{79, 181.5}, {90, 181.5}, {103, 181.5}}, "現金支給"},
        {0, 1, {{79, 181.5}, {90, 181.5}, {103, 181.5}}, "振込支給"},
        {0, 2, {{79, 181.5}, {109.5, 181.5}}, nullptr},
    };
    for (const Case& k : cases) {
        PayslipFixture f;
        RecordingCanvas c = canvas();
        renderPayslip(c, f.inputs(k.formType), k.slot);
        const auto drawn = texts(c);
        const std::string net = formatAmount(10, PayslipFixture::net(k.slot));
        int count = 0;
        for (const Drawn& d : drawn)
            count += d.text == net;
        EXPECT_EQ(count, static_cast<int>(k.netAt.size())) << k.formType << " " << k.slot;
        for (auto [y, x] : k.netAt) {
            ASSERT_NE(at(drawn, x, y), nullptr) << y;
            EXPECT_EQ(at(drawn, x, y)->text, net) << y;
        }
        const Drawn* label = at(drawn, 155, 90);
        if (k.label) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text, k.label);
        } else {
            EXPECT_EQ(label, nullptr);
        }
    }
}

TEST(Payslip, PreprintedTypesDrawNoFrame) {
    PayslipFixture f;
    for (int formType = 0; formType < kFormTypes; ++formType) {
        RecordingCanvas c = canvas();
        renderPayslip(c, f.inputs(formType), 1);
        const std::size_t boxes = c.ofKind(Primitive::Kind::Rect).size() + c.ofKind(Primitive::Kind::Fill).size();
        if (isPreprinted(formType))
            EXPECT_EQ(boxes, 0u) << formType;
        else
            EXPECT_GT(boxes, 10u) << formType;
        EXPECT_EQ(find(texts(c), "明細書") != nullptr, formType >= 1 && formType <= 3) << formType;
    }
}

TEST(Payslip, CommentOrEachEmployeesRemarks) {
    PayslipFixture f;
    f.period.employee(1).set(EmployeeRecord::Text::Remarks, sj("一行目\r\n二行目"));
    PayslipInputs in = f.inputs(2);
    RecordingCanvas c = canvas();
    renderPayslip(c, in, 1);
    EXPECT_EQ(at(texts(c), 115, 15)->text, "３月分の明細です。");
    EXPECT_EQ(at(texts(c), 115, 18.8)->text, "年度末の有休消化にご協力ください。");
    in.options.remarksAsComment = true;
    c.clear();
    renderPayslip(c, in, 1);
    EXPECT_EQ(at(texts(c), 115, 15)->text, "一行目");
    EXPECT_EQ(at(texts(c), 115, 18.8)->text, "二行目");
    EXPECT_EQ(find(texts(c), "３月分の明細です。"), nullptr);
}

TEST(Payslip, Gb1172CommentBoxOnlyWithAComment) {
    PayslipFixture f;
    PayslipInputs in = f.inputs(6);
    auto commentBoxes = [&] {
        RecordingCanvas c = canvas();
        renderPayslip(c, in, 1);
        int n = 0;
        for (const Primitive& p : c.ofKind(Primitive::Kind::Rect))
            n += p.x1 == 102 && p.y1 == 13 && p.x2 == 165 && p.y2 == 34;
        return n;
    };
    EXPECT_EQ(commentBoxes(), 1);
    in.options.comment.clear();
    EXPECT_EQ(commentBoxes(), 0);
}

TEST(Payslip, Gb1172PrintsNoItemTwice) {
    PayslipFixture f;
    // Every deduction position used by every pay form.
    for (LayoutEntry& e : f.layout.list(LayoutGroup::Deduction))
        e.used = {true, true, true};
    f.layout.apply();
    f.period.deduction(1).set(Deduction::FixedDeduction1, 1500);
    RecordingCanvas c = canvas();
    renderPayslip(c, f.inputs(6), 1);
    const auto drawn = texts(c);
    std::map<std::string, int> counts;
    for (const Drawn& d : drawn)
        ++counts[d.text];
    EXPECT_EQ(counts["固定控除１"], 1);
    EXPECT_EQ(counts["所得税"], 1);
    EXPECT_EQ(counts["住民税"], 1);
    // The taxes on the third row, packed from the left.
    EXPECT_EQ(at(drawn, 17, 91.8)->text, "所得税");
    EXPECT_EQ(at(drawn, 17 + 20.6, 91.8)->text, "住民税");
    EXPECT_EQ(at(drawn, 17 + 2 * 20.6, 91.8), nullptr);
    EXPECT_EQ(at(drawn, 17, 83.4)->text, "固定控除１");
    EXPECT_EQ(at(drawn, 20.5, 87.6)->text, "     1,500");
}

TEST(Payslip, Gb1172PacksTheUsedItemsFromTheLeft) {
    PayslipFixture f;
    RecordingCanvas c = canvas();
    renderPayslip(c, f.inputs(6), 2); // 時間給: 所定労働日数 unused
    const auto drawn = texts(c);
    EXPECT_EQ(at(drawn, 17, 104.5)->text, "出勤日数");
    EXPECT_EQ(at(drawn, 20.5, 108.7)->text, " 20.00");
    EXPECT_EQ(find(drawn, "所定労働日数"), nullptr);
    EXPECT_EQ(at(drawn, 181.8, 121.3)->text, "差引支給額");
    EXPECT_EQ(at(drawn, 185.3, 125.5)->text, formatAmount(10, PayslipFixture::net(2)));
}

TEST(Payslip, BonusTitlesAndRows) {
    PayslipFixture f;
    f.currentPeriod = 13;
    f.layout.setDefaults(PayslipLayout::Kind::Bonus);
    f.layout.apply();
    f.period.payment(1).set(Payment::Bonus, 500000);
    f.settings.prnRuikei = false;
    RecordingCanvas c = canvas();
    renderPayslip(c, f.inputs(2), 1);
    auto drawn = texts(c);
    EXPECT_NE(find(drawn, "令和8年 夏期賞与"), nullptr);
    EXPECT_EQ(at(drawn, 58, 54)->text, "賞与");
    EXPECT_EQ(at(drawn, 84.5, 54)->text, "   500,000");
    EXPECT_EQ(at(drawn, 18.5, 54), nullptr); // no attendance in a bonus period

    c.clear();
    renderPayslip(c, f.inputs(6), 1);
    drawn = texts(c);
    EXPECT_NE(find(drawn, "令和8年夏期 賞与明細書"), nullptr);
    EXPECT_EQ(find(drawn, "住民税"), nullptr);
    EXPECT_EQ(at(drawn, 17, 45.5)->text, "賞与");

    f.currentPeriod = 15;
    f.settings.tokuSyoyo = sj("決算賞与");
    c.clear();
    renderPayslip(c, f.inputs(2), 1);
    EXPECT_NE(find(texts(c), "令和8年 決算賞与"), nullptr);
}

TEST(Payslip, HoursFollowTheTimeStyle) {
    PayslipFixture f;
    RecordingCanvas c = canvas();
    renderPayslip(c, f.inputs(2), 1);
    // 普通残業時間 is position 8 of the default attendance order.
    EXPECT_EQ(at(texts(c), 43.5, 54 + 4.27 * 8)->text, "  5:45");
    f.settings.timeStyle = 0;
    c.clear();
    renderPayslip(c, f.inputs(2), 1);
    EXPECT_EQ(at(texts(c), 43.5, 54 + 4.27 * 8)->text, "  5.75");
}

// --- year-to-date ------------------------------------------------------------

namespace {

// Stored periods of a yearly file, each with the fixture's first employee
// (moved to slot 2) and 1,000 yen of taxable pay per period number.
struct StoredYear {
    std::map<int, PeriodBlock> blocks;
    std::vector<int> reads;

    void store(int p, const PeriodBlock& current, int payday = 25, bool nextMonth = false) {
        PeriodBlock b;
        b.basicInfo().setCompanyName(sj("株式会社みどり商会"));
        b.basicInfo().set(BasicInfo::Int::Payday, payday);
        b.basicInfo().set(BasicInfo::Int::PaydayNextMonth, nextMonth ? 1 : 0);
        b.employee(2).copyFrom(current.employee(1).bytes());
        b.payment(2).set(Payment::TaxableTotal, 1000 * p);
        b.deduction(2).set(Deduction::SocialInsuranceTotal, 100 * p);
        b.deduction(2).set(Deduction::IncomeTax, 10 * p);
        blocks[p] = b;
    }
    std::function<void(int, PeriodBlock&)> reader() {
        return [this](int p, PeriodBlock& b) {
            reads.push_back(p);
            auto it = blocks.find(p);
            b = it == blocks.end() ? PeriodBlock{} : it->second;
        };
    }
};

} // namespace

TEST(PayslipYearToDate, JanuaryEqualsJanuary) {
    PayslipFixture f;
    f.currentPeriod = 1;
    StoredYear year;
    PayslipInputs in = f.inputs(2);
    in.readStoredPeriod = year.reader();
    const YearToDate ytd = yearToDate(in, 1);
    EXPECT_EQ(ytd.taxablePay, 342000);
    EXPECT_EQ(ytd.socialInsurance, 63250 / 2);
    EXPECT_EQ(ytd.incomeTax, 63250 - 63250 / 2 - 4000);
    EXPECT_TRUE(year.reads.empty());
}

TEST(PayslipYearToDate, EarlierMonthsByRecordId) {
    PayslipFixture f;
    StoredYear year;
    year.store(1, f.period);
    year.store(2, f.period);
    PayslipInputs in = f.inputs(2);
    in.readStoredPeriod = year.reader();
    const YearToDate ytd = yearToDate(in, 1);
    EXPECT_EQ(ytd.taxablePay, 342000 + 1000 + 2000);
    EXPECT_EQ(ytd.socialInsurance, 63250 / 2 + 100 + 200);
    EXPECT_EQ(ytd.incomeTax, 63250 - 63250 / 2 - 4000 + 10 + 20);
    // Another employee's payslip finds nothing of his in those months.
    EXPECT_EQ(yearToDate(in, 2).taxablePay, 101000 - 10000);
}

TEST(PayslipYearToDate, SummerBonusCountsItsMonthOnlyWhenPaidOnOrAfterThePayday) {
    struct Case {
        int bonusDay;
        std::int64_t taxable;
    };
    for (Case k : {Case{25, 1000 * (1 + 2 + 3 + 4 + 5 + 6 + 7)}, {24, 1000 * (1 + 2 + 3 + 4 + 5 + 6)}}) {
        PayslipFixture f;
        f.currentPeriod = 13;
        f.header.setBonusDate(1, 7, k.bonusDay);
        StoredYear year;
        for (int m = 1; m <= 8; ++m)
            year.store(m, f.period, 25);
        PayslipInputs in = f.inputs(2);
        in.readStoredPeriod = year.reader();
        EXPECT_EQ(yearToDate(in, 1).taxablePay, 342000 + k.taxable) << k.bonusDay;
    }
}

TEST(PayslipYearToDate, SalaryMonthCountsBonusesPaidByItsPrintedDay) {
    struct Case {
        int bonusMonth, bonusDay;
        const char* printedDay;
        bool counted;
    };
    for (Case k : {Case{7, 10, "25", true}, {7, 25, "25", true}, {7, 26, "25", false}, {6, 30, " 1", true},
                   {8, 1, "25", false}}) {
        PayslipFixture f;
        f.currentPeriod = 7;
        f.header.setBonusDate(1, k.bonusMonth, k.bonusDay);
        StoredYear year;
        year.store(13, f.period);
        PayslipInputs in = f.inputs(2);
        in.options.date.day = k.printedDay;
        in.readStoredPeriod = year.reader();
        EXPECT_EQ(yearToDate(in, 1).taxablePay, 342000 + (k.counted ? 13000 : 0))
            << k.bonusMonth << "/" << k.bonusDay << " printed " << k.printedDay;
    }
}

TEST(PayslipYearToDate, MonthEndPaydayComparesWithTheMonthsLastDay) {
    PayslipFixture f;
    f.currentPeriod = 14; // winter bonus paid on 30 November
    f.header.setBonusDate(2, 11, 30);
    StoredYear year;
    year.store(11, f.period, 31);
    PayslipInputs in = f.inputs(2);
    in.readStoredPeriod = year.reader();
    EXPECT_EQ(yearToDate(in, 1).taxablePay, 342000 + 11000);
}

TEST(PayslipYearToDate, NextMonthPayCountsWhatWasPaidInTheCalendarYear) {
    // Every month paid on the 25th of the following month; December of the
    // year before (500 yen) was paid in January.
    struct Case {
        int current;
        int bonusMonth, bonusDay;
        std::int64_t taxable; // besides the current period's own
    };
    const Case cases[] = {
        // June, paid 25 July: January..May, the bonus of 10 July, December.
        {6, 7, 10, 1000 * (1 + 2 + 3 + 4 + 5) + 13000 + 500},
        // A bonus paid after the printed day waits for July's payslip.
        {6, 7, 26, 1000 * (1 + 2 + 3 + 4 + 5) + 500},
        // December, paid in January of the next year, starts that year.
        {12, 7, 10, 0},
        // The bonus of 10 July: the salaries paid up to 25 June.
        {13, 7, 10, 1000 * (1 + 2 + 3 + 4 + 5) + 500},
        // The bonus of 30 July also follows June's salary, paid 25 July.
        {13, 7, 30, 1000 * (1 + 2 + 3 + 4 + 5 + 6) + 500},
    };
    for (const Case& k : cases) {
        PayslipFixture f;
        f.currentPeriod = k.current;
        f.period.basicInfo().set(BasicInfo::Int::PaydayNextMonth, 1);
        f.header.setBonusDate(1, k.bonusMonth, k.bonusDay);
        StoredYear year;
        for (int m = 1; m <= 12; ++m)
            year.store(m, f.period, 25, true);
        year.store(13, f.period);
        StoredYear before;
        before.store(12, f.period, 25, true);
        before.blocks[12].payment(2).set(Payment::TaxableTotal, 500);
        PayslipInputs in = f.inputs(2);
        in.readStoredPeriod = year.reader();
        in.readPreviousDecember = [&](PeriodBlock& b) {
            b = before.blocks[12];
            return true;
        };
        const std::int64_t own = k.current == 13 ? 13000 : 342000;
        if (k.current == 13)
            f.period.payment(1).set(Payment::TaxableTotal, 13000);
        EXPECT_EQ(yearToDate(in, 1).taxablePay, own + k.taxable)
            << k.current << " bonus " << k.bonusMonth << "/" << k.bonusDay;
    }
}

TEST(PayslipYearToDate, PreviousDecemberPaidInItsOwnYearIsLeftOut) {
    PayslipFixture f;
    f.currentPeriod = 1;
    StoredYear before;
    before.store(12, f.period, 25, false);
    PayslipInputs in = f.inputs(2);
    in.readPreviousDecember = [&](PeriodBlock& b) {
        b = before.blocks[12];
        return true;
    };
    EXPECT_EQ(yearToDate(in, 1).taxablePay, 342000);
}

TEST(PayslipYearToDate, PreviousDecemberIsReadFromTheFileBefore) {
    TempDir dir;
    PayslipFixture f;
    f.currentPeriod = 1;
    f.period.basicInfo().set(BasicInfo::Int::PaydayNextMonth, 1);
    StoredYear before;
    before.store(12, f.period, 25, true);
    const std::filesystem::path previous = dir / "令和7年給与･賞与.dat";
    createYearlyFile(previous);
    FileHeader header = readHeader(previous);
    savePeriod(previous, header, 12, before.blocks[12]);
    PayslipInputs in = f.inputs(2);
    in.yearlyFile = dir / "令和8年給与･賞与.dat";
    EXPECT_EQ(yearToDate(in, 1).taxablePay, 342000 + 12000);
    // Paid in December itself, it belonged to the year before.
    before.blocks[12].basicInfo().set(BasicInfo::Int::PaydayNextMonth, 0);
    savePeriod(previous, header, 12, before.blocks[12]);
    EXPECT_EQ(yearToDate(in, 1).taxablePay, 342000);
}

TEST(PayslipYearToDate, OffLeavesTheCellsEmptyAndTheFileUnopened) {
    PayslipFixture f;
    f.settings.prnRuikei = false;
    StoredYear year;
    year.store(1, f.period);
    PayslipInputs in = f.inputs(2);
    in.readStoredPeriod = year.reader();
    in.yearlyFile = "/nonexistent/令和8年給与･賞与.dat";
    RecordingCanvas c = canvas();
    renderPayslip(c, in, 1);
    EXPECT_TRUE(year.reads.empty());
    EXPECT_EQ(at(texts(c), 181.5, 124.5), nullptr);
    EXPECT_EQ(at(texts(c), 181.5, 134), nullptr);

    f.settings.prnRuikei = true;
    c.clear();
    renderPayslip(c, in, 1);
    EXPECT_EQ(year.reads, (std::vector<int>{1, 2}));
    EXPECT_EQ(at(texts(c), 181.5, 124.5)->text, formatAmount(10, 342000 + 1000));
}

// --- golden listings ---------------------------------------------------------

// 年調過不足 is on the payslip of the period that carries a settlement, and
// only there; 子育て支援金 is printed with the other premiums.
TEST(Payslip, TheSettlementIsPrintedWhereThereIsOne) {
    for (int formType : {2, 6}) {
        SCOPED_TRACE(formType);
        PayslipFixture f;
        f.currentPeriod = 12;
        f.period.deduction(1).set(Deduction::ChildSupport, 414);
        RecordingCanvas c = canvas();
        renderPayslip(c, f.inputs(formType), 1);
        EXPECT_EQ(find(texts(c), "年調過不足"), nullptr) << "no settlement, no line";
        ASSERT_NE(find(texts(c), "子育て支援金"), nullptr);

        setYearEndSettlement(f.period, 1, -30840);
        c.clear();
        renderPayslip(c, f.inputs(formType), 1);
        const std::vector<Drawn> drawn = texts(c);
        const Drawn* name = find(drawn, "年調過不足");
        ASSERT_NE(name, nullptr);
        // Its amount stands where each format puts an item's value.
        const Drawn* value =
            formType == 2 ? at(drawn, 133, name->y) : at(drawn, name->x + 3.5, name->y + 4.2);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text, formatAmount(10, -30840));
        EXPECT_NE(find(drawn, formatAmount(10, 63250 - 30840)), nullptr) << "控除合計";
        EXPECT_NE(find(drawn, formatAmount(10, PayslipFixture::net(1) + 30840)), nullptr)
            << "差引支給額";
    }
}

TEST(PayslipGolden, Gb1150PlainPaper) {
    PayslipFixture f;
    f.settings.prnRuikei = false;
    f.withChildSupport();
    RecordingCanvas c = canvas();
    renderPayslip(c, f.inputs(2), 1);
    expectGoldenListing(c.listing(), "payslip_gb1150_a4.txt");
}

TEST(PayslipGolden, Gb1172PlainPaper) {
    PayslipFixture f;
    f.settings.prnRuikei = false;
    RecordingCanvas c = canvas();
    f.withChildSupport();
    renderPayslip(c, f.inputs(6), 1);
    expectGoldenListing(c.listing(), "payslip_gb1172_a4.txt");
}
