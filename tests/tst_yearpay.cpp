#include "Codec.h"
#include "FileIo.h"
#include "YearPay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace paydesk;
using paydesk::test::TempDir;
namespace fs = std::filesystem;

namespace {

using Emp = EmployeeRecord;

const EraYear kR7{"令和", 7};
const EraYear kR8{"令和", 8};

// One employee's pay in a period: 社会保険料 a tenth of the taxable pay,
// income tax a hundredth.
struct Pay {
    const char* recordId;
    const char* code;
    const char* name; // UTF-8
    std::int32_t taxable;
};

// Yearly files in a fresh data folder, written period by period.
class DataFolder {
public:
    const fs::path& path() const { return dir_.path(); }
    fs::path file(const EraYear& era) const { return dir_.path() / yearlyFileName(era); }

    void salary(const EraYear& era, int month, int payday, bool nextMonth, std::initializer_list<Pay> pays) {
        PeriodBlock block = employees(pays);
        BasicInfo info = block.basicInfo();
        info.setCompanyName("K");
        info.set(BasicInfo::Int::Payday, payday);
        info.set(BasicInfo::Int::PaydayNextMonth, nextMonth ? 1 : 0);
        save(era, month, block, [](FileHeader&) {});
    }

    void bonus(const EraYear& era, int k, int month, int day, std::initializer_list<Pay> pays) {
        PeriodBlock block = employees(pays);
        block.basicInfo().setCompanyName("K");
        save(era, 12 + k, block, [&](FileHeader& h) { h.setBonusDate(k, month, day); });
    }

private:
    static PeriodBlock employees(std::initializer_list<Pay> pays) {
        PeriodBlock block;
        int slot = 1;
        for (const Pay& p : pays) {
            Emp e = block.employee(slot);
            e.set(Emp::Text::RecordId, p.recordId);
            e.set(Emp::Text::Code, p.code);
            e.set(Emp::Text::Name, toCp932(p.name));
            e.set(Emp::Int::TaxDependents, slot);
            e.set(Emp::Byte::TaxColumn, slot == 2 ? 1 : 0);
            block.payment(slot).set(Payment::TaxableTotal, p.taxable);
            DeductionRecord d = block.deduction(slot);
            d.set(Deduction::SocialInsuranceTotal, p.taxable / 10);
            d.set(Deduction::AfterSocialInsurance, p.taxable - p.taxable / 10);
            d.set(Deduction::IncomeTax, p.taxable / 100);
            ++slot;
        }
        return block;
    }

    template <class EditHeader>
    void save(const EraYear& era, int period, const PeriodBlock& block, EditHeader edit) {
        const fs::path f = file(era);
        createYearlyFile(f);
        FileHeader header = readHeader(f);
        edit(header);
        savePeriod(f, header, period, block);
    }

    TempDir dir_;
};

// The lines of one employee as "yyyy-mm-dd file-era-year/period taxable".
std::vector<std::string> summary(const EmployeeYear& e) {
    std::vector<std::string> out;
    for (const PayLine& l : e.lines) {
        char text[80];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %s/%d %lld", l.payDate.year, l.payDate.month,
                      l.payDate.day, l.file.filename().string().substr(0, 7).c_str(), l.period,
                      static_cast<long long>(l.taxablePay));
        out.emplace_back(text);
    }
    return out;
}

} // namespace

TEST(PeriodPayDate, SalaryMonthsAndBonuses) {
    struct Case {
        EraYear era;
        int period;
        int payday;      // salary months; 0 = basic info not set
        bool nextMonth;
        int bonusMonth, bonusDay;
        std::optional<Date> expected;
    };
    const Case cases[] = {
        {kR8, 1, 25, false, 0, 0, Date{2026, 1, 25}},
        {kR8, 4, 31, false, 0, 0, Date{2026, 4, 30}},      // 31 = month end
        {kR8, 2, 31, false, 0, 0, Date{2026, 2, 28}},
        {{"令和", 10}, 2, 31, false, 0, 0, Date{2028, 2, 29}}, // leap year
        {{"令和", 6}, 2, 30, false, 0, 0, Date{2024, 2, 29}},  // clamped to the month
        {kR8, 3, 25, true, 0, 0, Date{2026, 4, 25}},       // 翌月払い
        {kR8, 1, 31, true, 0, 0, Date{2026, 2, 28}},
        {kR8, 12, 10, true, 0, 0, Date{2027, 1, 10}},      // into the next year
        {kR8, 12, 10, false, 0, 0, Date{2026, 12, 10}},
        {{"平成", 31}, 4, 25, false, 0, 0, Date{2019, 4, 25}},
        {kR8, 5, 0, false, 0, 0, std::nullopt},
        {kR8, 13, 25, true, 7, 10, Date{2026, 7, 10}},     // a bonus ignores the salary's flag
        {kR8, 14, 25, false, 12, 31, Date{2026, 12, 31}},
        {kR8, 15, 25, false, 11, 31, Date{2026, 11, 30}},
        {kR8, 13, 25, false, 0, 0, std::nullopt},          // no date given
        {kR8, 16, 25, false, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        PeriodBlock block;
        if (c.payday != 0) {
            block.basicInfo().setCompanyName("K");
            block.basicInfo().set(BasicInfo::Int::Payday, c.payday);
            block.basicInfo().set(BasicInfo::Int::PaydayNextMonth, c.nextMonth ? 1 : 0);
        }
        FileHeader header;
        if (c.period >= 13 && c.period <= 15)
            header.setBonusDate(c.period - 12, c.bonusMonth, c.bonusDay);
        EXPECT_EQ(periodPayDate(c.period, c.era, block.basicInfo(), header), c.expected)
            << c.era.eraName << c.era.year << " period " << c.period << " day " << c.payday;
    }
}

TEST(CollectYearPay, NextMonthPayTakesDecemberFromTheFileBefore) {
    DataFolder data;
    const Pay a{"251001_090000", "0001", "山田太郎", 0};
    auto pay = [&](std::int32_t taxable) {
        Pay p = a;
        p.taxable = taxable;
        return p;
    };
    data.salary(kR7, 11, 10, true, {pay(7011)}); // paid December 2025
    data.salary(kR7, 12, 10, true, {pay(7012)}); // paid January 2026
    for (int m = 1; m <= 12; ++m)
        data.salary(kR8, m, 10, true, {pay(8000 + m)});
    data.bonus(kR8, 1, 7, 10, {pay(8013)});

    const YearPay year = collectYearPay(data.path(), 2026);
    EXPECT_EQ(year.year, 2026);
    EXPECT_EQ(year.files, (std::vector<fs::path>{data.file(kR7), data.file(kR8)}));
    ASSERT_EQ(year.employees.size(), 1U);
    const EmployeeYear& e = year.employees[0];
    EXPECT_EQ(e.recordId, "251001_090000");
    EXPECT_EQ(e.name, toCp932("山田太郎"));
    EXPECT_EQ(e.lastSlot, 1);
    // The salary of June is paid on the bonus's day and comes first.
    EXPECT_EQ(summary(e), (std::vector<std::string>{
                              "2026-01-10 令和7/12 7012", "2026-02-10 令和8/1 8001", "2026-03-10 令和8/2 8002",
                              "2026-04-10 令和8/3 8003", "2026-05-10 令和8/4 8004", "2026-06-10 令和8/5 8005",
                              "2026-07-10 令和8/6 8006", "2026-07-10 令和8/13 8013", "2026-08-10 令和8/7 8007",
                              "2026-09-10 令和8/8 8008", "2026-10-10 令和8/9 8009", "2026-11-10 令和8/10 8010",
                              "2026-12-10 令和8/11 8011"}));
    EXPECT_TRUE(year.warnings.empty());

    // The December salary of 2026 belongs to 2027, and there alone.
    const YearPay next = collectYearPay(data.path(), 2027);
    ASSERT_EQ(next.employees.size(), 1U);
    EXPECT_EQ(summary(next.employees[0]), (std::vector<std::string>{"2027-01-10 令和8/12 8012"}));
}

TEST(CollectYearPay, LineValuesAndTheBonusBase) {
    DataFolder data;
    const Pay a{"260105_100000", "0001", "A", 300000};
    const Pay b{"260105_100100", "0002", "B", 200000};
    data.salary(kR7, 12, 25, false, {{a.recordId, a.code, a.name, 280000}, b});
    data.salary(kR8, 11, 25, false, {{a.recordId, a.code, a.name, 310000}, b});
    data.salary(kR8, 12, 10, false, {a, b});
    data.bonus(kR8, 2, 12, 10, {{a.recordId, a.code, a.name, 500000}}); // same day as the salary
    data.bonus(kR8, 3, 1, 15, {{a.recordId, a.code, a.name, 100000}});   // by the December before

    const YearPay year = collectYearPay(data.path(), 2026);
    ASSERT_EQ(year.employees.size(), 2U);
    const EmployeeYear& e = year.employees[0];
    ASSERT_EQ(e.lines.size(), 4U);
    EXPECT_EQ(summary(e), (std::vector<std::string>{"2026-01-15 令和8/15 100000", "2026-11-25 令和8/11 310000",
                                                    "2026-12-10 令和8/12 300000", "2026-12-10 令和8/14 500000"}));
    const PayLine& january = e.lines[0];
    EXPECT_TRUE(january.bonus);
    EXPECT_EQ(january.previousAfterSocial, 280000 - 28000);
    const PayLine& salary = e.lines[2];
    EXPECT_FALSE(salary.bonus);
    EXPECT_EQ(salary.socialInsurance, 30000);
    EXPECT_EQ(salary.afterSocial, 270000);
    EXPECT_EQ(salary.incomeTax, 3000);
    EXPECT_EQ(salary.dependents, 1);
    EXPECT_FALSE(salary.otsu);
    EXPECT_EQ(salary.previousAfterSocial, 0);
    const PayLine& winter = e.lines[3];
    EXPECT_TRUE(winter.bonus);
    EXPECT_EQ(winter.taxablePay, 500000);
    EXPECT_EQ(winter.previousAfterSocial, 310000 - 31000); // November's salary
    EXPECT_EQ(winter.file, data.file(kR8));
    EXPECT_EQ(winter.period, 14);

    const EmployeeYear& second = year.employees[1];
    ASSERT_EQ(second.lines.size(), 2U);
    EXPECT_TRUE(second.lines[0].otsu);
    EXPECT_EQ(second.lines[0].dependents, 2);
    EXPECT_EQ(second.lastSlot, 2);
}

TEST(CollectYearPay, AnEraChangeYearReadsBothFiles) {
    DataFolder data;
    const EraYear h30{"平成", 30};
    const EraYear h31{"平成", 31};
    const EraYear r1{"令和", 1};
    const Pay a{"180401_090000", "0001", "A", 0};
    auto pay = [&](std::int32_t taxable) { return Pay{a.recordId, a.code, a.name, taxable}; };
    data.salary(h30, 12, 25, false, {pay(3012)});
    for (int m = 1; m <= 4; ++m)
        data.salary(h31, m, 25, false, {pay(3100 + m)});
    for (int m = 5; m <= 12; ++m)
        data.salary(r1, m, 25, false, {pay(100 + m)});
    data.bonus(r1, 1, 6, 30, {pay(113)});
    // Paid by the old era's file on the new era's May pay day: after that salary.
    data.bonus(h31, 3, 5, 25, {pay(3115)});

    const YearPay year = collectYearPay(data.path(), 2019);
    EXPECT_EQ(year.files, (std::vector<fs::path>{data.file(h31), data.file(r1)}));
    ASSERT_EQ(year.employees.size(), 1U);
    std::vector<std::int64_t> taxable;
    for (const PayLine& l : year.employees[0].lines)
        taxable.push_back(l.taxablePay);
    EXPECT_EQ(taxable, (std::vector<std::int64_t>{3101, 3102, 3103, 3104, 105, 3115, 106, 113, 107, 108, 109, 110,
                                                  111, 112}));
}

TEST(CollectYearPay, OnlySavedPeriodsCount) {
    DataFolder data;
    data.salary(kR8, 1, 25, false, {{"260101_000000", "0001", "A", 1000}});
    data.salary(kR8, 2, 25, false, {{"260101_000000", "0001", "A", 2000}});
    {
        // February's block stays as it is, but its saved flag goes.
        FileHeader header = readHeader(data.file(kR8));
        header.setSaved(2, false);
        std::string bytes = *readWholeFile(data.file(kR8));
        std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin());
        writeFileAtomically(data.file(kR8), bytes);
    }
    const YearPay year = collectYearPay(data.path(), 2026);
    ASSERT_EQ(year.employees.size(), 1U);
    ASSERT_EQ(year.employees[0].lines.size(), 1U);
    EXPECT_EQ(year.employees[0].lines[0].period, 1);
    // A year without any file has no one, nor has a folder that is not there.
    EXPECT_TRUE(collectYearPay(data.path(), 2030).employees.empty());
    EXPECT_TRUE(collectYearPay(data.path() / "無い", 2026).files.empty());
}

TEST(CollectYearPay, ACodeUnderTwoRecordIdsIsWarned) {
    DataFolder data;
    data.salary(kR8, 1, 25, false, {{"260101_090000", "0012", "佐藤花子", 1000}, {"260101_090100", "0013", "B", 10}});
    data.salary(kR8, 2, 25, false, {{"260101_090100", "0013", "B", 20}});
    // Deleted and entered again in March: a new record ID, the same code.
    data.salary(kR8, 3, 25, false, {{"260301_100000", "0012", "佐藤花子", 3000}, {"260101_090100", "0013", "B", 30}});

    const YearPay year = collectYearPay(data.path(), 2026);
    ASSERT_EQ(year.employees.size(), 3U);
    EXPECT_EQ(year.employees[0].recordId, "260101_090000");
    EXPECT_EQ(year.employees[1].recordId, "260101_090100");
    EXPECT_EQ(year.employees[2].recordId, "260301_100000");
    EXPECT_EQ(year.employees[1].lastSlot, 2);
    EXPECT_EQ(year.employees[2].lines.size(), 1U);
    EXPECT_EQ(year.warnings,
              (std::vector<std::string>{"社員コード 0012 が複数の社員 (佐藤花子 [260101_090000]、佐藤花子 "
                                        "[260301_100000]) にあります。同じ人であれば、年間の支給額と税額が分かれて"
                                        "集計されています。"}));
}

TEST(CollectYearPay, DamagedDataIsRefused) {
    DataFolder data;
    data.salary(kR8, 1, 25, false, {{"260101_090000", "0001", "A", 1000}});
    PeriodBlock block;
    loadPeriod(data.file(kR8), 1, block);
    block.employee(1).set(Emp::Byte::TaxColumn, 7);
    FileHeader header = readHeader(data.file(kR8));
    savePeriod(data.file(kR8), header, 1, block);
    EXPECT_THROW(collectYearPay(data.path(), 2026), IoError);
}
