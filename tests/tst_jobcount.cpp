#include "Codec.h"
#include "JobCount.h"

#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::report;
using Emp = EmployeeRecord;

namespace {

// n employees: status, payment method (1 cash), class and department.
struct Person {
    int status = 1;
    int cash = 0;
    int category = 2;
    const char* dept = "";
};

PeriodBlock periodOf(const std::vector<Person>& people) {
    PeriodBlock p;
    int slot = 1;
    for (const Person& x : people) {
        Emp e = p.employee(slot);
        e.set(Emp::Text::RecordId, "id" + std::to_string(slot));
        e.set(Emp::Byte::Status, static_cast<std::uint8_t>(x.status));
        e.set(Emp::Byte::PaymentMethod, static_cast<std::uint8_t>(x.cash));
        e.set(Emp::Byte::Category, static_cast<std::uint8_t>(x.category));
        e.set(Emp::Text::Department, sj(x.dept));
        ++slot;
    }
    return p;
}

} // namespace

TEST(JobCount, SheetsAndPanelTextByKind) {
    const PeriodBlock ten = periodOf(std::vector<Person>(10));
    JobQuery q;
    q.kind = ReportKind::MonthlyList;
    q.period = 3;
    JobCount c = countJob(ten, q);
    EXPECT_EQ(c.sheets, 2);
    EXPECT_EQ(c.panelText, "  2枚 [10名、3月分･給与]");
    q.kind = ReportKind::Roster;
    c = countJob(ten, q);
    EXPECT_EQ(c.sheets, 1);
    EXPECT_EQ(c.panelText, "  1枚 [10名]");

    q.kind = ReportKind::Payslips;
    q.selected = 3;
    q.formType = 3;
    EXPECT_EQ(countJob(ten, q).sheets, 2);
    EXPECT_EQ(countJob(ten, q).panelText, " 2枚 [3名]");
    q.formType = 2;
    EXPECT_EQ(countJob(ten, q).sheets, 3);
    q.kind = ReportKind::Ledger;
    EXPECT_EQ(countJob(ten, q).panelText, " 3枚");
}

TEST(JobCount, CashAndTransferLists) {
    std::vector<Person> people(31, Person{1, 1});
    people.push_back(Person{1, 0});
    people.push_back(Person{3, 1}); // 退職: never counted
    const PeriodBlock p = periodOf(people);
    JobQuery q;
    q.kind = ReportKind::Denominations;
    EXPECT_EQ(countJob(p, q).sheets, 2);
    EXPECT_EQ(countJob(p, q).persons, 31);
    q.allPrint = true;
    EXPECT_EQ(countJob(p, q).persons, 32);
    q.kind = ReportKind::TransferList;
    EXPECT_EQ(countJob(p, q).persons, 1);
    EXPECT_EQ(countJob(p, q).sheets, 1);
}

TEST(JobCount, OnlySlotsUpToTheFirstFreeOne) {
    PeriodBlock p = periodOf(std::vector<Person>(3));
    p.employee(5).set(Emp::Text::RecordId, "stray");
    p.employee(5).set(Emp::Byte::Status, 1);
    JobQuery q;
    q.kind = ReportKind::Roster;
    EXPECT_EQ(countJob(p, q).persons, 3);
}

TEST(JobCount, MonthlyListByGroupHasAPageTable) {
    std::vector<Person> people;
    for (int i = 0; i < 12; ++i)
        people.push_back(Person{1, 0, 2, "営業部"});
    people.push_back(Person{1, 0, 4, "総務部"});
    people.push_back(Person{2, 0, 1, "総務部"}); // 休職: not in the monthly list
    const PeriodBlock p = periodOf(people);
    JobQuery q;
    q.kind = ReportKind::MonthlyList;
    q.period = 13;
    q.mode = ListMode::ByDepartment;
    JobCount c = countJob(p, q);
    ASSERT_EQ(c.pages.size(), 3u);
    EXPECT_EQ(c.sheets, 3);
    EXPECT_EQ(c.pages[0].group, sj("営業部"));
    EXPECT_EQ(c.pages[0].firstRecordId, "id1");
    EXPECT_FALSE(c.pages[0].lastOfGroup);
    EXPECT_EQ(c.pages[1].firstRecordId, "id11");
    EXPECT_TRUE(c.pages[1].lastOfGroup);
    EXPECT_EQ(c.pages[2].group, sj("総務部"));
    EXPECT_TRUE(c.pages[2].lastOfGroup);
    EXPECT_EQ(c.panelText, "  3枚 [13名、夏期賞与]");

    q.mode = ListMode::ByClass;
    c = countJob(p, q);
    ASSERT_EQ(c.pages.size(), 3u);
    EXPECT_EQ(c.pages[0].group, sj("一般社員"));
    EXPECT_EQ(c.pages[2].group, sj("パート"));
}
