// The year-end of a small payroll year, as the window and paydesk-cli run
// it: totals from the saved periods, the engine's boxes, 確定 and the
// reconciliation, and the settlement written into December.
#include "Codec.h"
#include "FileIo.h"
#include "YearEndList.h"
#include "YearEndSession.h"
#include "support/TempDir.h"
#include "support/YearEndPayrollYear.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace paydesk;
using namespace paydesk::test;

namespace {

void expectSameBoxes(const YearEndResult& actual, const YearEndResult& expected,
                     const std::string& who) {
    EXPECT_EQ(actual.adjusted, expected.adjusted) << who;
    EXPECT_EQ(actual.notAdjustedWhy, expected.notAdjustedWhy) << who;
    for (const YearEndBox& box : yearEndBoxes())
        EXPECT_EQ(actual.*box.member, expected.*box.member) << who << " " << box.key;
}

// The boxes that differ between two results, as the reconciliation lists them.
std::map<std::string, std::pair<std::int64_t, std::int64_t>>
changedBoxes(const YearEndResult& before, const YearEndResult& after) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> changed;
    for (const YearEndBox& box : yearEndBoxes())
        if (before.*box.member != after.*box.member)
            changed[box.key] = {before.*box.member, after.*box.member};
    return changed;
}

class YearEnd : public ::testing::Test {
protected:
    YearEnd() {
        yearFile = writeYearEndYear(dir.path());
        // 山田 declares life insurance and settles in December; 鈴木 has
        // declared nothing.
        YearEndSession s(dir.path(), 2026);
        s.load();
        EmployeeDeclarations& d = s.data().employees[kYamada.recordId];
        d.recordId = kYamada.recordId;
        d.settlementPeriod = 12;
        d.insurance.newGeneralLife = 80000;
        s.saveDeclarations();
    }

    // A fresh session over what the folder holds now.
    std::unique_ptr<YearEndSession> open() {
        auto s = std::make_unique<YearEndSession>(dir.path(), 2026);
        s->load();
        s->compute();
        return s;
    }

    TempDir dir;
    std::filesystem::path yearFile;
};

TEST_F(YearEnd, BoxesAreTheEnginesForTheYearsTotals) {
    const auto s = open();
    ASSERT_EQ(s->employees().size(), 2u);
    EXPECT_TRUE(s->yearPay().warnings.empty());

    struct Case {
        const YearEndPerson& person;
        std::int64_t pay, withheld, social;
        bool officer;
        Date birth;
        std::optional<Date> hired;
        bool declared;
    };
    const Case cases[] = {
        // 12 x 300,000 + 500,000; 12 x 45,000 + 75,000; 12 x 6,000 + 20,000
        {kYamada, 4100000, 92000, 615000, false, {1980, 4, 1}, Date{2015, 4, 1}, true},
        // 12 x 200,000 + 300,000; 12 x 30,000 + 45,000; 12 x 3,000 + 10,000
        {kSuzuki, 2700000, 46000, 405000, true, {1990, 7, 15}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const EmployeeYearEnd* e = s->byRecordId(c.person.recordId);
        ASSERT_NE(e, nullptr) << c.person.name;
        EXPECT_EQ(e, s->byCode(c.person.code));
        EXPECT_EQ(fromCp932(e->pay.name), c.person.name);
        EXPECT_EQ(e->pay.lines.size(), 13u) << c.person.name;
        EXPECT_EQ(e->declarations != nullptr, c.declared) << c.person.name;

        YearEndInput expected;
        expected.taxYear = 2026;
        expected.pay.pay = c.pay;
        expected.pay.withheld = c.withheld;
        expected.pay.socialInsurance = c.social;
        expected.pay.officer = c.officer;
        expected.birthDate = c.birth;
        expected.hiredOn = c.hired;
        if (c.declared)
            expected.declarations = s->data().employees.at(c.person.recordId);
        expected.declarations.recordId = c.person.recordId;

        const YearEndInput& in = e->input;
        EXPECT_EQ(in.pay.pay, c.pay) << c.person.name;
        EXPECT_EQ(in.pay.withheld, c.withheld) << c.person.name;
        EXPECT_EQ(in.pay.socialInsurance, c.social) << c.person.name;
        EXPECT_FALSE(in.pay.otsuAtLastPay) << c.person.name;
        EXPECT_EQ(in.pay.officer, c.officer) << c.person.name;
        EXPECT_EQ(in.birthDate, c.birth) << c.person.name;
        EXPECT_EQ(in.hiredOn, c.hired) << c.person.name;
        EXPECT_EQ(in.declarations.insurance.newGeneralLife, c.declared ? 80000 : 0)
            << c.person.name;
        expectSameBoxes(e->result, computeYearEnd(expected), c.person.name);
        EXPECT_EQ(e->result.b07, c.pay) << c.person.name;
        EXPECT_EQ(e->result.b08, c.withheld) << c.person.name;
    }
}

TEST_F(YearEnd, PaidInTheFollowingMonthTheYearRunsFromLastDecember) {
    TempDir other;
    writeYearEndYear(other.path(), true);
    YearEndSession s(other.path(), 2026);
    s.load();
    s.compute();
    const EmployeeYearEnd* e = s.byRecordId(kYamada.recordId);
    ASSERT_NE(e, nullptr);
    // Last year's December (300,000 + 1,000) and this year's January to
    // November; this year's December is paid in 2027. The bonus is dated.
    EXPECT_EQ(e->input.pay.pay, 301000 + 11 * 300000 + 500000);
    EXPECT_EQ(e->input.pay.withheld, 12 * 6000 + 20000);
    EXPECT_EQ(e->result.b07, 301000 + 11 * 300000 + 500000);
    ASSERT_EQ(e->pay.lines.size(), 13u);
    EXPECT_EQ(e->pay.lines.front().payDate, (Date{2026, 1, 25}));
    EXPECT_EQ(e->pay.lines.front().file.filename(), "令和7年給与･賞与.dat");
    for (const PayLine& line : e->pay.lines)
        EXPECT_EQ(line.payDate.year, 2026);
}

TEST_F(YearEnd, FixedResultsMatchUntilTheirInputsChange) {
    {
        auto s = open();
        EXPECT_EQ(s->reconcile().size(), 0u) << "nothing fixed, nothing to differ";
        s->fix(Date{2026, 12, 18});
        EXPECT_TRUE(s->reconcile().empty());
        const StoredYearEndResult& stored = s->data().results.at(kYamada.recordId);
        EXPECT_EQ(stored.fixedOn, (Date{2026, 12, 18}));
        EXPECT_EQ(stored.boxes.at("b07"), 4100000);
        EXPECT_EQ(stored.boxes.at("b27"), s->byRecordId(kYamada.recordId)->result.b27);
        EXPECT_EQ(stored.inputHash.rfind("sha256:", 0), 0u);
        EXPECT_EQ(stored.inputHash.size(), 7u + 64);
        EXPECT_NE(stored.inputHash, s->data().results.at(kSuzuki.recordId).inputHash);
    }
    struct stat st {};
    ASSERT_EQ(::stat(open()->sideFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Read back from the file, the results still match.
    auto fixed = open();
    EXPECT_TRUE(fixed->reconcile().empty());
    const YearEndResult yamadaBefore = fixed->byRecordId(kYamada.recordId)->result;

    // A declared figure changes the boxes it reaches and makes the result stale.
    fixed->data().employees[kYamada.recordId].insurance.newGeneralLife = 20000;
    fixed->saveDeclarations();
    {
        auto s = open();
        const auto differences = s->reconcile();
        ASSERT_EQ(differences.size(), 1u);
        const YearEndDifference& d = differences[0];
        EXPECT_EQ(d.recordId, kYamada.recordId);
        EXPECT_EQ(d.name, "山田太郎");
        EXPECT_TRUE(d.stale);
        const YearEndResult& now = s->byRecordId(kYamada.recordId)->result;
        EXPECT_EQ(d.boxes, changedBoxes(yamadaBefore, now));
        EXPECT_TRUE(d.boxes.count("b15")) << "the life insurance deduction moved";
    }
    // A declaration that reaches no box still makes the result stale.
    {
        auto s = open();
        s->data().employees[kYamada.recordId].insurance.newGeneralLife = 80000;
        s->data().employees[kYamada.recordId].addressOnJan1 = "東京都千代田区";
        s->saveDeclarations();
    }
    {
        auto s = open();
        const auto differences = s->reconcile();
        ASSERT_EQ(differences.size(), 1u);
        EXPECT_TRUE(differences[0].stale);
        EXPECT_TRUE(differences[0].boxes.empty());
        s->fix(Date{2026, 12, 19}, {kYamada.recordId});
        EXPECT_TRUE(s->reconcile().empty()) << "fixed again";
        EXPECT_EQ(s->data().results.at(kSuzuki.recordId).fixedOn, (Date{2026, 12, 18}))
            << "the other one kept";
    }

    // A saved month edited after 確定: 鈴木's May tax was 1,000 more.
    PeriodBlock may;
    loadPeriod(yearFile, 5, may);
    may.deduction(2).set(Deduction::IncomeTax, kSuzuki.tax + 1000);
    FileHeader h = readHeader(yearFile);
    savePeriod(yearFile, h, 5, may);
    {
        auto s = open();
        const auto differences = s->reconcile();
        ASSERT_EQ(differences.size(), 1u);
        const YearEndDifference& d = differences[0];
        EXPECT_EQ(d.recordId, kSuzuki.recordId);
        EXPECT_TRUE(d.stale);
        const YearEndResult& now = s->byRecordId(kSuzuki.recordId)->result;
        EXPECT_EQ(d.boxes.at("b08"), (std::pair<std::int64_t, std::int64_t>{46000, 47000}));
        EXPECT_EQ(d.boxes.at("b27").second, now.b27);
        EXPECT_EQ(d.boxes.at("b27").first - d.boxes.at("b27").second, 1000)
            << "1,000 more to refund";
    }
}

// 差引支給額 before the その他 items.
std::int64_t net(const PeriodBlock& b, int slot) {
    return std::int64_t{b.payment(slot).get(Payment::Total)} -
           b.deduction(slot).get(Deduction::Total);
}

TEST_F(YearEnd, TheSettlementGoesIntoDecembersDeductions) {
    PeriodBlock before;
    loadPeriod(yearFile, 12, before);
    auto s = open();
    s->fix(Date{2026, 12, 18});
    const EmployeeYearEnd& yamada = *s->byRecordId(kYamada.recordId);
    const EmployeeYearEnd& suzuki = *s->byRecordId(kSuzuki.recordId);
    ASSERT_TRUE(yamada.result.adjusted);
    ASSERT_TRUE(suzuki.result.adjusted) << "undeclared: adjusted, in December by default";
    ASSERT_NE(yamada.result.b27, 0);

    const std::vector<std::string> written = s->writeSettlements();
    PeriodBlock after;
    loadPeriod(yearFile, 12, after);
    EXPECT_EQ(written, (std::vector<std::string>{"山田太郎", "鈴木花子"}));

    const DeductionRecord d = after.deduction(1);
    EXPECT_EQ(d.get(Deduction::YearEndSettlement), yamada.result.b27);
    EXPECT_TRUE(d.manual(Deduction::YearEndSettlement)) << "a recalculation keeps it";
    EXPECT_EQ(d.get(Deduction::IncomeTax), kYamada.tax) << "所得税 itself unchanged";
    EXPECT_EQ(net(after, 1), net(before, 1) - yamada.result.b27) << "a refund raises the net pay";
    // Nothing else of the month moved.
    PeriodBlock restored = after;
    restored.deduction(1).set(Deduction::YearEndSettlement, 0);
    restored.deduction(1).setManual(Deduction::YearEndSettlement, false);
    for (int slot : {1, 2}) {
        restored.deduction(slot).set(Deduction::YearEndSettlement, 0);
        restored.deduction(slot).setManual(Deduction::YearEndSettlement, false);
        restored.deduction(slot).set(Deduction::Total,
                                     before.deduction(slot).get(Deduction::Total));
    }
    EXPECT_EQ(after.deduction(2).get(Deduction::YearEndSettlement), suzuki.result.b27);
    EXPECT_FALSE(periodDataDiffers(restored, before));

    // Written twice, the settlement replaces itself in 控除合計.
    auto again = open();
    again->writeSettlements();
    PeriodBlock twice;
    loadPeriod(yearFile, 12, twice);
    EXPECT_EQ(net(twice, 1), net(after, 1));
    // The settlement is not an input: the fixed results still match.
    EXPECT_TRUE(again->reconcile().empty());
    EXPECT_EQ(again->byRecordId(kYamada.recordId)->result.b08, 92000);
}

TEST_F(YearEnd, SettlementsNeedTheirPeriodAndLeaveFilesAloneOnAnError) {
    // 鈴木 settles with the January pay, in next year's file, which is damaged.
    {
        auto s = open();
        EmployeeDeclarations& d = s->data().employees[kSuzuki.recordId];
        d.recordId = kSuzuki.recordId;
        d.settlementPeriod = 1;
        s->saveDeclarations();
    }
    const std::filesystem::path next = dir / "令和9年給与･賞与.dat";
    writeFileAtomically(next, "short");
    const std::string bytes = *readWholeFile(yearFile);
    auto s = open();
    ASSERT_TRUE(s->byRecordId(kSuzuki.recordId)->result.adjusted);
    EXPECT_THROW(s->writeSettlements(), IoError);
    EXPECT_EQ(*readWholeFile(yearFile), bytes) << "December untouched";

    // Next year's January not saved yet: only 山田 gets his settlement.
    std::filesystem::remove(next);
    createYearlyFile(next);
    EXPECT_EQ(s->writeSettlements(), std::vector<std::string>{"山田太郎"});
    // Once January is saved with him, he gets it there.
    FileHeader h;
    savePeriod(next, h, 1, yearEndPeriod(false, false));
    EXPECT_EQ(s->writeSettlements(), (std::vector<std::string>{"山田太郎", "鈴木花子"}));
    PeriodBlock january;
    loadPeriod(next, 1, january);
    EXPECT_EQ(january.deduction(2).get(Deduction::YearEndSettlement),
              s->byRecordId(kSuzuki.recordId)->result.b27);
}

} // namespace

namespace {

// Sets 鈴木's tax column in a saved month of the fixture.
void setColumn(const std::filesystem::path& file, int period, int column) {
    PeriodBlock b;
    loadPeriod(file, period, b);
    b.employee(2).set(EmployeeRecord::Byte::TaxColumn, static_cast<std::uint8_t>(column));
    FileHeader h = readHeader(file);
    savePeriod(file, h, period, b);
}

} // namespace

TEST_F(YearEnd, TheLastPayOfTheYearDecidesTheColumn) {
    // 乙欄 in November only: the year still ends in 甲欄.
    setColumn(yearFile, 11, 1);
    auto s = open();
    EXPECT_FALSE(s->byRecordId(kSuzuki.recordId)->input.pay.otsuAtLastPay);
    EXPECT_TRUE(s->byRecordId(kSuzuki.recordId)->result.adjusted);
    // 乙欄 at the December salary, the last pay (the bonus came on the 10th).
    setColumn(yearFile, 12, 1);
    s = open();
    const EmployeeYearEnd& suzuki = *s->byRecordId(kSuzuki.recordId);
    EXPECT_TRUE(suzuki.input.pay.otsuAtLastPay);
    EXPECT_FALSE(suzuki.result.adjusted);
    EXPECT_FALSE(suzuki.result.notAdjustedWhy.empty());
    EXPECT_EQ(suzuki.result.b07, 2700000) << "the year's pay is still shown";
    EXPECT_TRUE(s->byRecordId(kYamada.recordId)->result.adjusted);
    // Nobody not adjusted gets a settlement.
    EXPECT_EQ(s->writeSettlements(), std::vector<std::string>{"山田太郎"});
    PeriodBlock december;
    loadPeriod(yearFile, 12, december);
    EXPECT_EQ(december.deduction(2).get(Deduction::YearEndSettlement), 0);
}

TEST_F(YearEnd, AFailedWriteTakesBackWhatWasWritten) {
    // 鈴木 settles in next year's January, whose file is read-only; 山田's
    // December, in this year's file, is written first.
    {
        auto s = open();
        EmployeeDeclarations& d = s->data().employees[kSuzuki.recordId];
        d.recordId = kSuzuki.recordId;
        d.settlementPeriod = 1;
        s->saveDeclarations();
    }
    const std::filesystem::path next = dir / "令和9年給与･賞与.dat";
    createYearlyFile(next);
    FileHeader h;
    savePeriod(next, h, 1, yearEndPeriod(false, false));
    std::filesystem::permissions(next, std::filesystem::perms::owner_read);
    const std::string thisYear = *readWholeFile(yearFile);
    const std::string nextYear = *readWholeFile(next);

    auto s = open();
    EXPECT_THROW(s->writeSettlements(), IoError);
    EXPECT_EQ(*readWholeFile(yearFile), thisYear) << "December taken back";
    EXPECT_EQ(*readWholeFile(next), nextYear);

    std::filesystem::permissions(next, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    EXPECT_EQ(s->writeSettlements(), (std::vector<std::string>{"山田太郎", "鈴木花子"}));
    EXPECT_NE(*readWholeFile(yearFile), thisYear);
}

TEST_F(YearEnd, ALeaverIsAdjustedOnlyAfterHisDecemberPay) {
    struct Case {
        std::int32_t leftOn; // yyyymmdd in the record of every month
        bool adjusted;
    };
    // The December salary on the 25th is his last pay of the year.
    for (const Case c : {Case{20261225, true}, Case{20261231, true}, Case{20261224, false},
                         Case{20261130, false}}) {
        FileHeader h = readHeader(yearFile);
        for (int period = 1; period <= 13; ++period) {
            PeriodBlock b;
            loadPeriod(yearFile, period, b);
            b.employee(1).set(EmployeeRecord::Int::LeftOn, c.leftOn);
            savePeriod(yearFile, h, period, b);
        }
        const auto s = open();
        const EmployeeYearEnd& yamada = *s->byRecordId(kYamada.recordId);
        EXPECT_EQ(yamada.input.leftOn,
                  (Date{c.leftOn / 10000, c.leftOn / 100 % 100, c.leftOn % 100}));
        EXPECT_EQ(yamada.input.diedOrLeftAfterLastPay, c.adjusted) << c.leftOn;
        EXPECT_EQ(yamada.result.adjusted, c.adjusted) << c.leftOn;
    }
}

TEST_F(YearEnd, AStoredResultOfSomeoneNoLongerPaidIsADifference) {
    {
        auto s = open();
        StoredYearEndResult gone;
        gone.fixedOn = Date{2026, 12, 18};
        gone.boxes = {{"b07", 1200000}, {"b08", 0}, {"b27", -3000}};
        gone.inputHash = "sha256:" + std::string(64, '0');
        s->data().results["250401_100000"] = gone;
        s->saveDeclarations();
    }
    const auto differences = open()->reconcile();
    ASSERT_EQ(differences.size(), 1u);
    const YearEndDifference& d = differences[0];
    EXPECT_EQ(d.recordId, "250401_100000");
    EXPECT_TRUE(d.name.empty());
    EXPECT_TRUE(d.stale);
    using Pair = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(d.boxes,
              (std::map<std::string, Pair>{{"b07", Pair{1200000, 0}}, {"b27", Pair{-3000, 0}}}));
}

TEST(YearEndDeferral, AShortfallThatLeavesTooLittleOfDecembersPayIsAdvisedForDeferral) {
    // Nothing withheld all year: 12 x 100,000 and a bonus of 3,000,000 give
    // ㉖ 95,900 to collect, which would leave 4,100 of December's 100,000
    // against 70% of the January-November average (70,000).
    const YearEndPerson sato{"260101_090002", "0003", "佐藤一郎", 2,       3, 55, 4, 1, 20150401,
                             100000,         0,      0,          3000000, 0, 0};
    TempDir dir;
    const std::filesystem::path file = dir.path() / "令和8年給与･賞与.dat";
    createYearlyFile(file);
    FileHeader h;
    auto period = [&](bool bonus) {
        PeriodBlock b;
        b.basicInfo().setCompanyName(toCp932("テスト商事"));
        b.basicInfo().set(BasicInfo::Int::Payday, 25);
        putYearEndPerson(b, 1, sato, bonus);
        return b;
    };
    for (int month = 1; month <= 12; ++month)
        savePeriod(file, h, month, period(false));
    h.setBonusDate(1, 12, 10);
    savePeriod(file, h, 13, period(true));

    YearEndSession s(dir.path(), 2026);
    s.load();
    s.compute();
    const EmployeeYearEnd* e = s.byCode("0003");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->result.adjusted) << e->result.notAdjustedWhy;
    EXPECT_EQ(e->result.b27, 95900);
    EXPECT_TRUE(e->deferral.advised);
    EXPECT_EQ(e->deferral.threshold, 70000);
    EXPECT_EQ(e->deferral.netAfterCollecting, 4100);
    EXPECT_EQ(e->deferral.january, 47950);
    EXPECT_EQ(e->deferral.february, 47950);
    const std::string advice = "不足額の徴収繰延の対象です(徴収後の手取 4,100円 < 1～11月の平均の70% "
                               "70,000円): 1月 47,950円、2月 47,950円";
    EXPECT_EQ(deferralText(e->deferral), advice);
    const std::vector<YearEndLine> lines = yearEndLines(s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].deferral, advice) << "the window lists the advice";

    // A refund is never deferred.
    const EmployeeYearEnd* refunded = nullptr;
    YearEndSession other(dir.path(), 2026);
    other.load();
    other.data().employees[sato.recordId].recordId = sato.recordId;
    other.data().employees[sato.recordId].previous = {true, false, "前職", "", Date{2026, 1, 1},
                                                     0, 0, 0, 200000};
    other.compute();
    refunded = other.byCode("0003");
    ASSERT_NE(refunded, nullptr);
    EXPECT_LT(refunded->result.b27, 0);
    EXPECT_FALSE(refunded->deferral.advised);
    EXPECT_EQ(deferralText(refunded->deferral), "");
}
