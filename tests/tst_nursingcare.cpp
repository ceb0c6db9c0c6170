// The age rule of 介護保険料 and the notice that names who should change.
#include "Codec.h"
#include "NursingCare.h"
#include "PayrollSession.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace paydesk;
using Emp = EmployeeRecord;

TEST(NursingCare, FromTheMonthBeforeTheFortiethBirthdayToTheMonthBeforeTheSixtyFifth) {
    struct Case {
        Date birth;
        int year, month;
        bool liable;
    };
    const Case cases[] = {
        {{1986, 7, 2}, 2026, 6, false}, // turns 40 on 2 July: July is the first month
        {{1986, 7, 2}, 2026, 7, true},
        {{1986, 7, 1}, 2026, 6, true},  // on the 1st: the day before is in June
        {{1986, 7, 1}, 2026, 5, false},
        {{1961, 7, 2}, 2026, 6, true},  // turns 65 on 2 July: June is the last month
        {{1961, 7, 2}, 2026, 7, false},
        {{1961, 7, 1}, 2026, 5, true},  // on the 1st: May is the last month
        {{1961, 7, 1}, 2026, 6, false},
        {{1986, 1, 1}, 2025, 12, true}, // the month before is in the year before
        {{1984, 2, 29}, 2024, 2, true}, // a leap-day birthday
    };
    for (const Case& c : cases)
        EXPECT_EQ(nursingCareLiable(c.birth, c.year, c.month), c.liable)
            << c.birth.year << "-" << c.birth.month << "-" << c.birth.day << " in " << c.year << "-" << c.month;
}

TEST(NursingCare, TheNoticeNamesWhoseBoxDiffersAndChangesNothing) {
    PeriodBlock block;
    const auto person = [&](int slot, const char* name, int era, int year, int month, int day, bool box) {
        EmployeeRecord e = block.employee(slot);
        e.set(Emp::Text::RecordId, "260401_00000" + std::to_string(slot));
        e.set(Emp::Text::Name, toCp932(name));
        e.set(Emp::Byte::Status, 1);
        e.set(Emp::Byte::HealthInsurance, 1);
        e.set(Emp::Byte::BirthEra, static_cast<std::uint8_t>(era));
        e.set(Emp::Byte::BirthYear, static_cast<std::uint8_t>(year));
        e.set(Emp::Byte::BirthMonth, static_cast<std::uint8_t>(month));
        e.set(Emp::Byte::BirthDay, static_cast<std::uint8_t>(day));
        e.set(Emp::Byte::NursingCare, box ? 1 : 0);
    };
    person(1, "山田太郎", 3, 61, 4, 1, false); // 昭和61 = 1986: 40 on 1 April 2026
    person(2, "鈴木花子", 3, 36, 3, 15, true); // 昭和36 = 1961: 65 on 15 March 2026
    person(3, "佐藤一郎", 3, 50, 1, 1, true);  // 51 and collected: right
    person(4, "日付無し", 0, 0, 0, 0, true);   // no birth date: not checked
    // The premium of March 2026, taken with April's pay.
    const std::vector<NursingCareChange> changes = nursingCareChanges(block, 2026, 3);
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[0].slot, 1);
    EXPECT_TRUE(changes[0].start);
    EXPECT_EQ(changes[1].slot, 2);
    EXPECT_FALSE(changes[1].start);
    EXPECT_EQ(nursingCareMessage(changes), "介護保険料の徴収開始/終了の対象者がいます。\r"
                                           "　山田太郎：介護保険料の徴収を開始して下さい。\r"
                                           "　鈴木花子：介護保険料の徴収を止めて下さい。");
    EXPECT_FALSE(block.employee(1).get(Emp::Byte::NursingCare)) << "the box is the operator's";

    // The session checks a salary month by the month before it, and never a bonus.
    paydesk::test::TempDir dir;
    PayrollSession session(SettingsStore(dir.path()));
    session.period = block;
    session.currentYearFile = dir / "令和8年給与･賞与.dat";
    session.currentPeriod = 4;
    EXPECT_EQ(session.nursingCareNotice(), nursingCareMessage(changes));
    session.currentPeriod = 3; // February's premium: he is not 40 yet, she is still under 65
    EXPECT_EQ(session.nursingCareNotice(), "");
    session.currentPeriod = 13;
    EXPECT_EQ(session.nursingCareNotice(), "");
    EXPECT_TRUE(nursingCareMessage({}).empty());
}
