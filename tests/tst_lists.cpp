#include "Codec.h"
#include "JobCount.h"
#include "ListReports.h"
#include "Payroll.h"
#include "RecordingCanvas.h"
#include "support/ListFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace paydesk;
using namespace paydesk::report;
using paydesk::test::fillEmployees;
using paydesk::test::ListPerson;
using paydesk::test::putEmployee;

namespace {

struct Drawn {
    std::string text; // UTF-8
    double x, y;
    bool bold;
};

std::vector<Drawn> texts(const RecordingCanvas& c) {
    std::vector<Drawn> out;
    for (const Primitive& p : c.ofKind(Primitive::Kind::Text))
        out.push_back({fromCp932(p.text), p.x1, p.y1, p.bold});
    return out;
}

const Drawn* at(const std::vector<Drawn>& drawn, double x, double y) {
    for (const Drawn& d : drawn)
        if (std::abs(d.x - x) < 0.01 && std::abs(d.y - y) < 0.01)
            return &d;
    return nullptr;
}

std::string textAt(const std::vector<Drawn>& drawn, double x, double y) {
    const Drawn* d = at(drawn, x, y);
    return d ? d->text : std::string("<none>");
}

// The names in the heading row of the monthly list, column by column.
std::vector<std::string> monthlyColumns(const std::vector<Drawn>& drawn) {
    std::map<double, std::string> byX;
    for (const Drawn& d : drawn)
        if (std::abs(d.y - 29.5) < 0.01)
            byX[d.x] = d.text;
    std::vector<std::string> out;
    for (const auto& [x, t] : byX)
        out.push_back(t);
    return out;
}

struct ListTest : ::testing::Test {
    std::unique_ptr<PeriodBlock> period = std::make_unique<PeriodBlock>();
    SettingsRecord settings = SettingsRecord::defaults();

    ListInputs inputs() const {
        ListInputs in(*period, settings);
        in.currentPeriod = 4;
        in.era = EraYear{"令和", 8};
        in.today = Date{2026, 4, 25};
        return in;
    }

    JobCount count(ListMode mode) const {
        JobQuery q;
        q.kind = ReportKind::MonthlyList;
        q.period = 4;
        q.mode = mode;
        return countJob(*period, q);
    }

    std::vector<Drawn> monthlyPage(int page, ListMode mode = ListMode::Normal) const {
        const JobCount c = count(mode);
        RecordingCanvas canvas;
        renderMonthlyList(canvas, inputs(), MonthlyListPage{page, c.sheets, mode, c.pages});
        return texts(canvas);
    }
};

std::string names(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i)
        out += "社員" + std::to_string(i) + " ";
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v)
        out += s + " ";
    return out;
}

// Item row i of the monthly list and the ledger: the rows share the table
// below its heading row, 33.5 to 200 mm; texts stand 0.5 mm below a row's top.
double rowY(int row) {
    return 34 + (200 - 33.5) / kListRows * row;
}

// The value column at x of the monthly list.
std::string valueAt(const std::vector<Drawn>& drawn, double x, int row) {
    return textAt(drawn, x, rowY(row));
}

constexpr int kNetRow = 38;
constexpr int kPaymentTotalRow = 18;

TEST_F(ListTest, MonthlyListOfTwentyFiveHasTheTotalsInColumnSixOfPageThree) {
    fillEmployees(*period, 25);
    ASSERT_EQ(count(ListMode::Normal).sheets, 3);
    EXPECT_EQ(joined(monthlyColumns(monthlyPage(1))), names(1, 10));
    EXPECT_EQ(joined(monthlyColumns(monthlyPage(2))), names(11, 20));
    const std::vector<Drawn> third = monthlyPage(3);
    EXPECT_EQ(joined(monthlyColumns(third)), names(21, 25) + "　合　計 ");
    const double totalsX = 40 + 25.5 * 5;
    EXPECT_EQ(textAt(third, totalsX, 29.5), "　合　計");
    // Net pay 1000 × slot: 325,000 over all 25, not just this page's five.
    EXPECT_EQ(valueAt(third, totalsX, kNetRow), formatAmount(9, 325000));
    EXPECT_TRUE(at(third, totalsX, 34)->bold);
    // The first two pages carry no totals.
    for (int page : {1, 2})
        for (const Drawn& d : monthlyPage(page))
            EXPECT_NE(d.text, "　合　計") << page;
}

TEST_F(ListTest, MonthlyListOfTwentyHasATotalsOnlyThirdPage) {
    fillEmployees(*period, 20);
    ASSERT_EQ(count(ListMode::Normal).sheets, 3);
    EXPECT_EQ(joined(monthlyColumns(monthlyPage(2))), names(11, 20));
    const std::vector<Drawn> third = monthlyPage(3);
    EXPECT_EQ(joined(monthlyColumns(third)), "　合　計 ");
    EXPECT_EQ(valueAt(third, 40, kNetRow), formatAmount(9, 210000));
    EXPECT_EQ(textAt(third, 268, 22), "Page 3 / 3");
}

TEST_F(ListTest, MonthlyListByDepartmentStartsEachGroupOnItsOwnPages) {
    // Groups of 3 (総務) and 12 (製造), interleaved in slot order.
    for (int s = 1; s <= 15; ++s)
        putEmployee(
            *period, s,
            ListPerson{"社員" + std::to_string(s), s % 5 == 1 ? "総務" : "製造", 1, 0, 1000 * s});
    const JobCount c = count(ListMode::ByDepartment);
    ASSERT_EQ(c.sheets, 3);

    const std::vector<Drawn> first = monthlyPage(1, ListMode::ByDepartment);
    EXPECT_EQ(joined(monthlyColumns(first)), "社員1 社員6 社員11 　合　計 ");
    EXPECT_EQ(textAt(first, 187, 21.5), "[総務]");
    EXPECT_EQ(valueAt(first, 40 + 25.5 * 3, kNetRow), formatAmount(9, 18000));

    const std::vector<Drawn> second = monthlyPage(2, ListMode::ByDepartment);
    EXPECT_EQ(joined(monthlyColumns(second)),
              "社員2 社員3 社員4 社員5 社員7 社員8 社員9 社員10 社員12 社員13 ");
    EXPECT_EQ(textAt(second, 187, 21.5), "[製造]");

    const std::vector<Drawn> third = monthlyPage(3, ListMode::ByDepartment);
    EXPECT_EQ(joined(monthlyColumns(third)), "社員14 社員15 　合　計 ");
    EXPECT_EQ(valueAt(third, 40 + 25.5 * 2, kNetRow), formatAmount(9, 120000 - 18000));
}

TEST_F(ListTest, AnEmployeeOnLeaveIsNeitherListedNorSummed) {
    fillEmployees(*period, 3);
    putEmployee(*period, 2, ListPerson{"休職者", "", 2, 1, 50000});
    const std::vector<Drawn> page = monthlyPage(1);
    EXPECT_EQ(joined(monthlyColumns(page)), "社員1 社員3 　合　計 ");
    EXPECT_EQ(valueAt(page, 40 + 25.5 * 2, kNetRow), formatAmount(9, 4000));

    ListInputs in = inputs();
    EXPECT_EQ(transferSlots(*period), (std::vector<int>{1, 3}));
    EXPECT_EQ(denominationSlots(*period, true), (std::vector<int>{1, 3}));
    EXPECT_EQ(rosterSlots(*period), (std::vector<int>{1, 2, 3}));
}

TEST_F(ListTest, MonthlyListRowsHaveTheItemNamesAndBoldTotals) {
    fillEmployees(*period, 1);
    settings.freeNames[0] = sj("資格手当");
    const std::vector<Drawn> page = monthlyPage(1);
    EXPECT_EQ(textAt(page, 13, 34), "基本給");
    EXPECT_EQ(textAt(page, 13, rowY(3)), "資格手当");
    EXPECT_EQ(textAt(page, 13, rowY(kPaymentTotalRow)), "支給項目合計");
    EXPECT_TRUE(at(page, 13, rowY(kPaymentTotalRow))->bold);
    EXPECT_EQ(textAt(page, 13, rowY(19)), "健康保険料");
    EXPECT_EQ(textAt(page, 13, rowY(23)), "雇用保険料");
    EXPECT_EQ(textAt(page, 13, rowY(24)), "子育て支援金");
    EXPECT_EQ(textAt(page, 13, rowY(28)), "住民税");
    EXPECT_EQ(textAt(page, 13, rowY(29)), "年調過不足");
    EXPECT_EQ(textAt(page, 13, rowY(36)), "控除項目合計");
    EXPECT_EQ(textAt(page, 13, rowY(37)), "社保算定合計");
    EXPECT_EQ(textAt(page, 13, rowY(kNetRow)), "差引支給額");
    EXPECT_EQ(textAt(page, 100, 20), "令和8年  4 月 分 給 与 一 覧");
    EXPECT_EQ(valueAt(page, 40, kPaymentTotalRow), formatAmount(9, 1000 + 10001));
}

// December carries a settlement refund of 30,840 and 子育て支援金 of 414:
// both have their row, and the totals and the net pay follow the records.
TEST_F(ListTest, MonthlyListShowsChildSupportAndTheYearEndSettlement) {
    fillEmployees(*period, 2);
    for (int slot : {1, 2}) {
        DeductionRecord ded = period->deduction(slot);
        ded.set(Deduction::ChildSupport, 414);
        ded.set(Deduction::Total, ded.get(Deduction::Total) + 414);
    }
    setYearEndSettlement(*period, 1, -30840);
    const std::vector<Drawn> page = monthlyPage(1);
    EXPECT_EQ(valueAt(page, 40, 24), formatAmount(9, 414));
    EXPECT_EQ(valueAt(page, 40, 29), formatAmount(9, -30840));
    EXPECT_EQ(valueAt(page, 40 + 25.5, 29), formatAmount(9, 0));
    EXPECT_EQ(valueAt(page, 40, 36), formatAmount(9, 10001 + 414 - 30840)); // 控除項目合計
    EXPECT_EQ(valueAt(page, 40, kNetRow), formatAmount(9, 1000 - 414 + 30840));
    // The totals column sums them too.
    EXPECT_EQ(valueAt(page, 40 + 25.5 * 2, 24), formatAmount(9, 828));
    EXPECT_EQ(valueAt(page, 40 + 25.5 * 2, 29), formatAmount(9, -30840));
}

TEST(Denominations, GreedyBreakdownWithAndWithoutTheTwoThousandYenNote) {
    struct Case {
        std::int64_t amount;
        bool use2k;
        std::array<int, 10> counts; // 10000 5000 2000 1000 500 100 50 10 5 1
    };
    const Case cases[] = {
        {38766, true, {3, 1, 1, 1, 1, 2, 1, 1, 1, 1}},
        {38766, false, {3, 1, 0, 3, 1, 2, 1, 1, 1, 1}},
        {7000, true, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {7000, false, {0, 1, 0, 2, 0, 0, 0, 0, 0, 0}},
        {0, true, {}},
        {-1500, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breakDown(c.amount, c.use2k), c.counts) << c.amount << " " << c.use2k;
}

TEST_F(ListTest, DenominationTotalsStandOnTheLastPageOnlyAndCoverEveryPage) {
    // 31 cash employees of 38,766 yen each: 2 pages.
    for (int s = 1; s <= 31; ++s)
        putEmployee(*period, s, ListPerson{"現金" + std::to_string(s), "", 1, 1, 38766});
    settings.use2kSatu = false;
    RecordingCanvas one, two;
    renderDenominations(one, inputs(), 1, false);
    renderDenominations(two, inputs(), 2, false);
    const std::vector<Drawn> p1 = texts(one), p2 = texts(two);

    for (const Drawn& d : p1)
        EXPECT_NE(d.text, "合　計");
    EXPECT_EQ(textAt(p1, 260, 22), "Page 1 / 2");
    // Row 30 of page 1 is the 30th employee; the 2,000-yen column is " - ".
    EXPECT_EQ(textAt(p1, 38, 29.7 + 150), "現金30");
    for (int r = 1; r <= 30; ++r)
        EXPECT_EQ(textAt(p1, 130, 29.7 + 5 * r), " - ") << r;
    EXPECT_EQ(textAt(p1, 145, 29.7 + 5), "  3"); // 1,000 yen × 3

    EXPECT_EQ(textAt(p2, 38, 34.7), "現金31");
    EXPECT_EQ(textAt(p2, 22.5, 184.7), "合　計");
    EXPECT_EQ(textAt(p2, 100, 184.7), " 93"); // 3 × 31 ten-thousand notes
    EXPECT_EQ(textAt(p2, 130, 184.7), " - ");
    EXPECT_EQ(textAt(p2, 145, 184.7), " 93");
    EXPECT_EQ(textAt(p2, 249, 184.7), formatAmount(10, 38766 * 31));
}

TEST_F(ListTest, DenominationTableTakesTransferRecipientsOnlyWhenAllPrintIsChecked) {
    putEmployee(*period, 1, ListPerson{"現金", "", 1, 1, 7000});
    putEmployee(*period, 2, ListPerson{"振込", "", 1, 0, 7000});
    EXPECT_EQ(denominationSlots(*period, false), (std::vector<int>{1}));
    EXPECT_EQ(denominationSlots(*period, true), (std::vector<int>{1, 2}));
    EXPECT_EQ(transferSlots(*period), (std::vector<int>{2}));

    RecordingCanvas c;
    renderDenominations(c, inputs(), 1, true);
    const std::vector<Drawn> page = texts(c);
    EXPECT_EQ(textAt(page, 115, 34.7), "  1"); // 5,000
    EXPECT_EQ(textAt(page, 130, 34.7), "  1"); // 2,000 with the note in use
    EXPECT_EQ(textAt(page, 130, 184.7), "  2");
    EXPECT_EQ(textAt(page, 249, 184.7), formatAmount(10, 14000));
}

TEST_F(ListTest, TransferListRowsCarryTheBankAndTheNetPay) {
    putEmployee(*period, 1, ListPerson{"山田", "", 1, 0, -1500});
    EmployeeRecord e = period->employee(1);
    e.set(EmployeeRecord::Text::BankName, sj("みどり銀行"));
    e.set(EmployeeRecord::Byte::AccountType, 1);
    e.set(EmployeeRecord::Text::AccountNumber, "1234567");
    e.set(EmployeeRecord::Int::TransferFee, 330);
    RecordingCanvas c;
    renderTransferList(c, inputs(), 1);
    const std::vector<Drawn> page = texts(c);
    EXPECT_EQ(textAt(page, 95, 20), "給与/賞与振込一覧");
    EXPECT_EQ(textAt(page, 150, 21), "[令和8年 4月分給与]");
    EXPECT_EQ(textAt(page, 85, 34.7), "みどり銀行");
    EXPECT_EQ(textAt(page, 220, 34.7), "当座");
    EXPECT_EQ(textAt(page, 245, 34.7), formatAmount(10, -1500));
    EXPECT_EQ(textAt(page, 263, 34.7), formatAmount(8, 330));
}

TEST_F(ListTest, RosterShowsEmployeesOnLeaveAndTheInsuranceMarks) {
    fillEmployees(*period, 2);
    putEmployee(*period, 2, ListPerson{"休職者", "", 2, 0, 0});
    EmployeeRecord e = period->employee(1);
    e.set(EmployeeRecord::Byte::EmploymentInsurance, 1);
    e.set(EmployeeRecord::Byte::HealthInsurance, 1);
    e.set(EmployeeRecord::Int::HealthPremium, 14850);
    e.set(EmployeeRecord::Int::ChildSupportPremium, 414);
    e.set(EmployeeRecord::Int::Dependents, 2);
    e.set(EmployeeRecord::Int::TaxDependents, 1);
    RecordingCanvas c;
    renderRoster(c, inputs(), 1);
    const std::vector<Drawn> page = texts(c);
    // The 30 rows share the frame from 29 to 188.5 mm.
    const auto row = [](int r) { return 30 + (188.5 - 29) / 30 * r; };
    EXPECT_EQ(textAt(page, 33.5, 30), "社員1");
    EXPECT_EQ(textAt(page, 33.5 + 25.5, 30), "休職者");
    EXPECT_EQ(textAt(page, 33.5, row(5)), " 2人 /  1人");
    EXPECT_EQ(textAt(page, 38, row(24)), "     ○");
    EXPECT_EQ(textAt(page, 38 + 25.5, row(24)), "     －");
    EXPECT_EQ(textAt(page, 38, row(25)), formatAmount(9, 14850));
    EXPECT_EQ(textAt(page, 11, row(26)), "子育て支援金");
    EXPECT_EQ(textAt(page, 38, row(26)), formatAmount(9, 414)) << "with health insurance";
    EXPECT_EQ(textAt(page, 38 + 25.5, row(26)), "     －");
    EXPECT_EQ(textAt(page, 38, row(27)), "     －");
    EXPECT_EQ(textAt(page, 11, row(29)), "厚生年金掛け金");
    EXPECT_EQ(textAt(page, 260, 22), "Page 1 / 1");
}

// A yearly file in memory: the employee of slot 2 joined in April.
struct LedgerTest : ListTest {
    std::map<int, std::unique_ptr<PeriodBlock>> stored;

    void SetUp() override {
        for (int p = 1; p <= 15; ++p) {
            auto block = std::make_unique<PeriodBlock>();
            putEmployee(*block, 1, ListPerson{"古参", "", 1, 0, 50000});
            if (p >= 4 && p <= 12)
                putEmployee(*block, 2, ListPerson{"新人", "", 1, 0, 1000 * p});
            stored[p] = std::move(block);
        }
        *period = PeriodBlock(*stored[4]);
        settings.tokuSyoyo = sj("決算賞与");
    }
    StoredPeriodReader reader() {
        return [this](int p, PeriodBlock& b) { b = *stored.at(p); };
    }
};

TEST_F(LedgerTest, AnEmployeeWhoJoinedInAprilShowsZeroUntilMarch) {
    RecordingCanvas c;
    renderLedger(c, inputs(), 2, reader());
    const std::vector<Drawn> page = texts(c);
    EXPECT_EQ(textAt(page, 122, 20), "社 員 別 給 与 台 帳");
    EXPECT_EQ(textAt(page, 190, 22), "氏名:新人");
    for (int p = 1; p <= 3; ++p)
        for (int row = 0; row < kListRows; ++row)
            EXPECT_EQ(textAt(page, 36 + 15.5 * (p - 1), rowY(row)), "        0") << p << " " << row;
    EXPECT_EQ(textAt(page, 36 + 15.5 * 3, rowY(kNetRow)), formatAmount(9, 4000));
    // 4000 + 5000 + ... + 12000
    EXPECT_EQ(textAt(page, 268.5, rowY(kNetRow)), formatAmount(10, 72000));
    EXPECT_TRUE(at(page, 268.5, 34)->bold);
    EXPECT_EQ(textAt(page, 36 + 15.5 * 14, 30), "決算賞与");
    EXPECT_EQ(textAt(page, 36 + 15.5 * 12, 30), "夏期賞与");
    EXPECT_EQ(textAt(page, 270.5, 30), "合   計");
}

TEST_F(LedgerTest, TheLedgerShowsChildSupportAndTheSettlementOfTheirMonths) {
    for (int p = 5; p <= 12; ++p)
        stored[p]->deduction(2).set(Deduction::ChildSupport, 414);
    setYearEndSettlement(*stored[12], 2, -30840);
    RecordingCanvas c;
    renderLedger(c, inputs(), 2, reader());
    const std::vector<Drawn> page = texts(c);
    EXPECT_EQ(textAt(page, 13, rowY(24)), "子育て支援金");
    EXPECT_EQ(textAt(page, 36 + 15.5 * 3, rowY(24)), formatAmount(9, 0)) << "April";
    EXPECT_EQ(textAt(page, 36 + 15.5 * 4, rowY(24)), formatAmount(9, 414)) << "May";
    EXPECT_EQ(textAt(page, 268.5, rowY(24)), formatAmount(10, 414 * 8));
    EXPECT_EQ(textAt(page, 13, rowY(29)), "年調過不足");
    EXPECT_EQ(textAt(page, 36 + 15.5 * 11, rowY(29)), formatAmount(9, -30840)) << "December";
    EXPECT_EQ(textAt(page, 36 + 15.5 * 10, rowY(29)), formatAmount(9, 0)) << "November";
    EXPECT_EQ(textAt(page, 36 + 15.5 * 11, rowY(kNetRow)), formatAmount(9, 12000 + 30840));
}

TEST_F(LedgerTest, TheRecordIdFindsTheEmployeeInWhicheverSlotHeStood) {
    // In June the April joiner stood in slot 5.
    stored[6] = std::make_unique<PeriodBlock>();
    putEmployee(*stored[6], 5, ListPerson{"新人", "", 1, 0, 0});
    stored[6]->employee(5).set(EmployeeRecord::Text::RecordId, "260401_000002");
    stored[6]->payment(5).set(Payment::BasicPay, 777);
    const LedgerData d = ledgerData("260401_000002", reader());
    EXPECT_EQ(d.periods[5][0], 777);
    EXPECT_EQ(d.periods[0][0], 0);
    settings.tokuSyoyo.clear();
    EXPECT_EQ(fromCp932(ledgerPeriodLabel(15, settings)), "臨時賞与");
}

} // namespace
