#include "Codec.h"
#include "ItemCatalogue.h"
#include "Records.h"

#include <gtest/gtest.h>

using namespace paydesk;

namespace {
std::string utf8(const std::string& cp932) { return fromCp932(cp932); }
} // namespace

TEST(ItemCatalogue, ListsHaveTheirPositionsInOrder) {
    EXPECT_EQ(catalogueList(ItemGroup::Attendance).size(), 16u);
    EXPECT_EQ(catalogueList(ItemGroup::Payment).size(), 18u);
    // 子育て支援金 and 年調過不足 came later than the 18 layout positions.
    EXPECT_EQ(catalogueList(ItemGroup::Deduction).size(), 20u);
    EXPECT_EQ(catalogueList(ItemGroup::Other).size(), 3u);

    const auto& att = catalogueList(ItemGroup::Attendance);
    EXPECT_EQ(utf8(att[0].code), "F所定労働日数");
    EXPECT_TRUE(att[14].isSpacer());
    EXPECT_EQ(utf8(att[15].code), "V有休残日数");
    EXPECT_EQ(att[15].valueIndex, static_cast<int>(Attendance::PaidLeaveLeft));

    const auto& pay = catalogueList(ItemGroup::Payment);
    EXPECT_EQ(utf8(pay[12].code), "F欠勤控除");
    EXPECT_EQ(pay[12].valueIndex, static_cast<int>(Payment::AbsenceDeduction));
    EXPECT_EQ(utf8(pay[14].code), "V変動手当１");
    EXPECT_EQ(pay[14].valueIndex, static_cast<int>(Payment::VariableAllowance1));

    const auto& ded = catalogueList(ItemGroup::Deduction);
    EXPECT_EQ(utf8(ded[1].code), "F介護保険料");
    EXPECT_EQ(ded[1].valueIndex, static_cast<int>(Deduction::NursingCare));
    EXPECT_EQ(utf8(ded[2].code), "F厚生年金保険");
    EXPECT_EQ(ded[2].valueIndex, static_cast<int>(Deduction::WelfarePension));
    EXPECT_EQ(utf8(ded[5].code), "F子育て支援金");
    EXPECT_EQ(ded[5].valueIndex, static_cast<int>(Deduction::ChildSupport));
    EXPECT_EQ(ded[5].nameKey, nullptr);
    EXPECT_EQ(utf8(ded[11].code), "F年調過不足");
    EXPECT_EQ(ded[11].valueIndex, static_cast<int>(Deduction::YearEndSettlement));
    EXPECT_EQ(ded[11].nameKey, nullptr);
    for (int spacer : {8, 15, 19})
        EXPECT_TRUE(ded[static_cast<std::size_t>(spacer)].isSpacer()) << spacer;

    int renamable = 0;
    for (auto g : {ItemGroup::Attendance, ItemGroup::Payment, ItemGroup::Deduction, ItemGroup::Other})
        for (const auto& item : catalogueList(g))
            renamable += item.nameKey ? 1 : 0;
    EXPECT_EQ(renamable, 41);
}

TEST(ItemCatalogue, DisplayCodesFollowTheNamesInTheSettings) {
    SettingsRecord s = SettingsRecord::defaults();
    s.attendanceNames[1] = toCp932("出社日数");
    s.freeNames[3] = toCp932("歩合給");         // 変動手当１
    s.attendanceNames[10] = toCp932("休出残業"); // attendance 休日普通残業
    s.paymentNames[5] = toCp932("休出残業手当"); // payment 休日普通残業

    struct Case {
        ItemGroup group;
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        {ItemGroup::Deduction, "F健康保険料", "F健康保険料"},
        {ItemGroup::Attendance, "V出勤日数", "V出社日数"},
        {ItemGroup::Payment, "V変動手当１", "V歩合給"},
        {ItemGroup::Attendance, "V休日普通残業", "V休出残業"},
        {ItemGroup::Payment, "F休日普通残業", "F休出残業手当"},
        {ItemGroup::Payment, "F課税支給合計", "F課税支給合計"},
        {ItemGroup::Other, "Vその他２", "Vその他２"},
        {ItemGroup::Payment, "F", "F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(displayCode(c.group, toCp932(c.code), s)), c.shown) << c.code;
    EXPECT_EQ(utf8(displayName(ItemGroup::Payment, toCp932("V変動手当１"), s)), "歩合給");
}

TEST(ItemCatalogue, TimeItemsAreNamedWithHoursOrOvertime) {
    struct Case {
        const char* name;
        bool time;
    };
    for (Case c : {Case{"所定労働時間", true}, {"休日深夜残業", true}, {"遅刻早退時間", true},
                   {"遅刻早退回数", false}, {"出勤日数", false}, {"残業", true}}) {
        EXPECT_EQ(isTimeItem(toCp932(c.name)), c.time) << c.name;
    }
    // Matches stop at character boundaries: in 亜亜 (889F 889F) the middle
    // bytes 9F88 are another kanji, which is not there.
    const std::string twice = toCp932("亜亜");
    const std::string middle = "\x9F\x88";
    ASSERT_NE(twice.find(middle), std::string::npos);
    EXPECT_FALSE(containsText(twice, middle));
    EXPECT_TRUE(containsText(twice + middle, middle));
}
