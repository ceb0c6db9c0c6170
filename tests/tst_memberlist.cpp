// The employee list's lines and orders.
#include "Codec.h"
#include "MemberList.h"

#include <gtest/gtest.h>

using namespace paydesk;
using Emp = EmployeeRecord;

namespace {

struct Person {
    const char* name;
    int category;
    int payForm;
    int status;
    int era, year, month, day;
    const char* department;
    int dependents;
};

PeriodBlock roster(std::initializer_list<Person> people) {
    PeriodBlock b;
    int slot = 1;
    for (const Person& p : people) {
        EmployeeRecord e = b.employee(slot);
        e.set(Emp::Text::RecordId, "2601" + std::to_string(10 + slot) + "_000000");
        e.set(Emp::Text::Name, toCp932(p.name));
        e.set(Emp::Byte::Category, static_cast<std::uint8_t>(p.category));
        e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(p.payForm));
        e.set(Emp::Byte::Status, static_cast<std::uint8_t>(p.status));
        e.set(Emp::Byte::BirthEra, static_cast<std::uint8_t>(p.era));
        e.set(Emp::Byte::BirthYear, static_cast<std::uint8_t>(p.year));
        e.set(Emp::Byte::BirthMonth, static_cast<std::uint8_t>(p.month));
        e.set(Emp::Byte::BirthDay, static_cast<std::uint8_t>(p.day));
        e.set(Emp::Text::Department, toCp932(p.department));
        e.set(Emp::Int::Dependents, p.dependents);
        ++slot;
    }
    return b;
}

const PeriodBlock kFive = roster({
    {"山田太郎", 2, 1, 1, 3, 45, 3, 12, "営業部", 2},
    {"Aoki", 4, 3, 1, 0, 0, 0, 0, "製造", 0},
    {"佐藤花子", 1, 1, 2, 4, 2, 11, 30, "総務", 1},
    {"鈴木一郎", 3, 2, 3, 3, 60, 1, 5, "営業部", 3},
    {"伊藤", 5, 3, 1, 4, 10, 6, 1, "製造", 0},
});

} // namespace

TEST(MemberList, FieldsStandAtTheirBytePositions) {
    const std::string line = memberLine(kFive, 1);
    ASSERT_EQ(line.size(), 84u);
    // 1-based byte positions of the fields.
    const auto field = [&](std::size_t from, std::size_t to) { return fromCp932(line.substr(from - 1, to - from + 1)); };
    EXPECT_EQ(field(1, 5), "  1  ");
    EXPECT_EQ(field(6, 23), "山田太郎          ");   // 8 bytes of name, 8 of padding, 2 blanks
    EXPECT_EQ(field(24, 35), "一般社員    ");
    EXPECT_EQ(field(36, 43), "月給    ");
    EXPECT_EQ(field(44, 49), "在職  ");
    EXPECT_EQ(field(50, 60), "S45/03/12  ");
    EXPECT_EQ(field(61, 78), "営業部            ");
    EXPECT_EQ(field(79, 84), "  2   ");
    EXPECT_EQ(slotOfLine(line), 1);
    // No birth date: blanks.
    EXPECT_EQ(fromCp932(memberLine(kFive, 2).substr(49, 11)), "   /  /    ");
}

TEST(MemberList, EachSortMode) {
    struct Case {
        MemberSort mode;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {MemberSort::No, {1, 2, 3, 4, 5}},
        // Text keys compare code page 932 bytes: A (41) < 伊 (88C9) < 佐 (8DB2)
        // < 山 (8E52) < 鈴 (97EE).
        {MemberSort::Name, {2, 5, 3, 1, 4}},
        // ア (8341) < パ (8370) < 一 (88EA) < 役 (96F0) < 臨 (97D5).
        {MemberSort::Category, {5, 2, 1, 3, 4}},
        {MemberSort::PayForm, {1, 3, 4, 2, 5}},
        {MemberSort::Status, {1, 2, 5, 3, 4}},
        {MemberSort::BirthDate, {2, 1, 4, 3, 5}},     // none first, then 昭和, then 平成
        {MemberSort::Department, {1, 4, 2, 5, 3}},
        {MemberSort::Dependents, {2, 5, 3, 1, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedSlots(kFive, c.mode), c.slots) << static_cast<int>(c.mode);
}

TEST(MemberList, DeletingAnEmployeeMovesTheLaterOnesDown) {
    PeriodBlock b = kFive;
    b.attendance(4).set(Attendance::WorkedDays, 18);
    b.payment(5).set(Payment::BasicPay, 5555);
    b.removeSlot(3);
    EXPECT_EQ(fromCp932(b.employee(3).get(Emp::Text::Name)), "鈴木一郎");
    EXPECT_EQ(b.attendance(3).get(Attendance::WorkedDays), 18);
    EXPECT_EQ(fromCp932(b.employee(4).get(Emp::Text::Name)), "伊藤");
    EXPECT_EQ(b.payment(4).get(Payment::BasicPay), 5555);
    EXPECT_FALSE(b.slotInUse(5));
    EXPECT_EQ(b.payment(5).get(Payment::BasicPay), 0);
    EXPECT_EQ(sortedSlots(b, MemberSort::No), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(slotOfLine(memberLine(b, 4)), 4);
}

// The form.
#include "TfmMembList.h"
#include "support/ScriptedMessages.h"

#include <QListWidget>
#include <QPushButton>

namespace {

class MemberForm : public ::testing::Test {
protected:
    MemberForm() : settings("/nonexistent"), period(kFive), form(period, settings, messages) {}
    SettingsStore settings;
    paydesk::test::ScriptedMessages messages;
    PeriodBlock period;
    TfmMembList form;
};

} // namespace

TEST_F(MemberForm, ChoosingModesPreselectTheEmployed) {
    form.setMode(1);
    form.show();
    EXPECT_EQ(form.selectedSlots(), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("sbAllOnOff"))->text(), QStringLiteral("全て解除"));
    form.sbAllOnOffClick();
    EXPECT_TRUE(form.selectedSlots().empty());
    form.bbOkClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"印刷対象が選択されていません。"});
    form.ListBox()->item(2)->setSelected(true); // someone on leave may be chosen by hand
    form.sbAllOnOffClick();
    EXPECT_EQ(form.selectedSlots(), (std::vector<int>{1, 2, 5})) << "全て選択 drops those not employed";
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(MemberForm, DeletingSlotThreeOfFive) {
    form.setMode(0);
    form.show();
    form.ListBox()->setCurrentRow(2);
    messages.answer(MessageAnswer::Yes);
    form.sbDeleteClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"この登録データを削除します｡"});
    ASSERT_EQ(form.ListBox()->count(), 4);
    EXPECT_TRUE(form.ListBox()->item(3)->text().startsWith(QStringLiteral("  4  伊藤")));
    EXPECT_FALSE(period.slotInUse(5));
}

TEST_F(MemberForm, ButtonsFollowTheRoster) {
    form.setMode(0);
    form.show();
    EXPECT_TRUE(form.button("sbNewEnter")->isEnabled());
    EXPECT_TRUE(form.button("sbDelete")->isEnabled());
    int rosterPrints = 0;
    form.setRosterPrint([&] { ++rosterPrints; });
    ASSERT_TRUE(form.button("sbPrint")->isEnabled());
    form.button("sbPrint")->click();
    EXPECT_EQ(rosterPrints, 1) << "名簿印刷 opens the roster print";
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        period.employee(slot).set(Emp::Text::RecordId, "x");
        period.employee(slot).set(Emp::Text::Name, "n");
    }
    form.fill(MemberSort::No);
    EXPECT_FALSE(form.button("sbNewEnter")->isEnabled()) << "80 employees: no room for a new one";
    period.clear();
    form.fill(MemberSort::No);
    EXPECT_FALSE(form.button("sbDelete")->isEnabled());
    form.sbModifyClick();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"データが未選択です。"});
}
