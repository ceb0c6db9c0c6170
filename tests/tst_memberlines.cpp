// The employee list's lines and orders.
#include "Codec.h"
#include "MemberList.h"
#include "support/Roster.h"

#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;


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

