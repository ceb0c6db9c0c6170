#include "Codec.h"
#include "ItemCatalogue.h"
#include "PayslipLayout.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>

using namespace paydesk;

namespace {

// The variable items some pay form uses: the rows of the main grid.
std::vector<std::string> gridRows(const PayslipLayout& layout, const SettingsRecord& names) {
    std::vector<std::string> rows;
    for (LayoutGroup g : {LayoutGroup::Attendance, LayoutGroup::Payment, LayoutGroup::Deduction, LayoutGroup::Other}) {
        for (int pos = 0; pos < PayslipLayout::kPositions[static_cast<std::size_t>(g)]; ++pos) {
            bool used = false;
            std::string code;
            for (int form = 1; form <= 3; ++form) {
                const std::string& c = layout.activeCode(form, g, pos);
                if (c.size() > 1 && c[0] == 'V') {
                    used = true;
                    code = c;
                }
            }
            if (used)
                rows.push_back(fromCp932(displayName(static_cast<ItemGroup>(g), code, names)));
        }
    }
    return rows;
}

} // namespace

TEST(PayslipLayout, SalaryDefaultsGiveTheTenAttendanceRows) {
    PayslipLayout layout;
    const SettingsRecord names = SettingsRecord::defaults();
    EXPECT_EQ(gridRows(layout, names),
              (std::vector<std::string>{"出勤日数", "有休日数", "欠勤日数", "特別休暇日数", "実働時間",
                                        "普通残業時間", "深夜残業時間", "遅刻早退回数", "遅刻早退時間",
                                        "有休残日数"}));
    // 月給 leaves out 休日出勤日数 and both holiday overtime kinds.
    EXPECT_EQ(layout.activeCode(1, LayoutGroup::Attendance, 4), "F");
    EXPECT_EQ(fromCp932(layout.activeCode(1, LayoutGroup::Attendance, 1)), "V出勤日数");
    EXPECT_TRUE(PaymentItemInLayout(layout, names, toCp932("普通残業手当"), 1));
    EXPECT_FALSE(PaymentItemInLayout(layout, names, toCp932("普通残業手当"), 2));
    EXPECT_TRUE(DeductionItemInLayout(layout, names, toCp932("住民税"), 3));
    EXPECT_FALSE(IsVariableRowOfPayForm(layout, names, 1, toCp932("変動手当１")));
}

TEST(PayslipLayout, BonusDefaultsGiveOnlyTheBonusRows) {
    PayslipLayout layout;
    layout.load(ProfileFile{}, PayslipLayout::Kind::Bonus, true);
    const SettingsRecord names = SettingsRecord::defaults();
    EXPECT_EQ(gridRows(layout, names), (std::vector<std::string>{"賞与", "役員報酬"}));
    for (int pos = 0; pos < 16; ++pos)
        EXPECT_EQ(layout.activeCode(2, LayoutGroup::Attendance, pos), "F");

    // Opening a salary period again brings the attendance rows back.
    layout.load(ProfileFile{}, PayslipLayout::Kind::Salary, true);
    EXPECT_EQ(gridRows(layout, names).size(), 10u);
}

TEST(PayslipLayout, LoadsCodesAndUseStringsFromTheSettings) {
    ProfileFile settings;
    settings.writeString("KyuyoItemName", "Kintai15", toCp932("V出勤日数"));
    settings.writeString("KyuyoItemName", "Kintai01", toCp932("V有休残日数"));
    settings.writeString("KyuyoKeitai2", "Sikyu", "1");
    settings.writeString("KyuyoKeitai1", "Sonota", "010");
    PayslipLayout layout;
    layout.load(settings, PayslipLayout::Kind::Salary, true);
    const SettingsRecord names = SettingsRecord::defaults();
    EXPECT_EQ(fromCp932(layout.activeCode(1, LayoutGroup::Attendance, 15)), "V出勤日数");
    // A short use string leaves the missing positions unused.
    EXPECT_TRUE(PaymentItemInLayout(layout, names, toCp932("基本給"), 2));
    EXPECT_FALSE(PaymentItemInLayout(layout, names, toCp932("役職手当"), 2));
    EXPECT_TRUE(PaymentItemInLayout(layout, names, toCp932("役職手当"), 1)) << "other forms keep defaults";
    EXPECT_TRUE(IsVariableRowOfPayForm(layout, names, 1, toCp932("その他２")));
    EXPECT_FALSE(IsVariableRowOfPayForm(layout, names, 1, toCp932("その他１")));
    EXPECT_FALSE(IsVariableRowOfPayForm(layout, names, 2, toCp932("その他２")));
}

TEST(PayslipLayout, StoringNormalisesRenamedFreeItemsAndMovesKeepFlags) {
    SettingsRecord names = SettingsRecord::defaults();
    names.freeNames[3] = toCp932("歩合給"); // 変動手当１
    PayslipLayout layout;
    // A layout that names the item by its display name, as an edited one may.
    layout.list(LayoutGroup::Payment)[14].code = toCp932("V歩合給");
    layout.list(LayoutGroup::Payment)[14].used = {true, false, true};
    layout.moveEntry(LayoutGroup::Attendance, 1, 15);
    ProfileFile settings;
    layout.store(settings, names);
    EXPECT_EQ(fromCp932(settings.readString("KyuyoItemName", "Sikyu14", "")), "V変動手当１");
    EXPECT_EQ(fromCp932(settings.readString("KyuyoItemName", "Kintai15", "")), "V出勤日数");
    EXPECT_EQ(fromCp932(settings.readString("KyuyoItemName", "Kintai01", "")), "V有休日数");
    EXPECT_EQ(settings.readString("KyuyoKeitai1", "Kintai", ""), "1110111110011111");
    EXPECT_EQ(settings.readString("KyuyoKeitai2", "Sikyu", ""), "111000000011010001");
    EXPECT_EQ(settings.readString("KyuyoKeitai3", "Sikyu", ""), "111000000011001001");

    PayslipLayout back;
    back.load(settings, PayslipLayout::Kind::Salary, true);
    EXPECT_TRUE(IsVariableRowOfPayForm(back, names, 1, toCp932("歩合給")));
    EXPECT_FALSE(IsVariableRowOfPayForm(back, names, 2, toCp932("歩合給")));
}

TEST(PayslipLayout, StoringKeepsCatalogueCodesWhenAnotherItemTookTheirName) {
    SettingsRecord names = SettingsRecord::defaults();
    names.freeNames[3] = toCp932("歩合");       // 変動手当１
    names.freeNames[4] = toCp932("変動手当１"); // 変動手当２
    names.freeNames[9] = toCp932("変動控除２"); // 変動控除１
    names.freeNames[10] = toCp932("変動控除１"); // 変動控除２
    PayslipLayout layout;
    ProfileFile settings;
    layout.store(settings, names);
    const std::pair<const char*, const char*> kept[] = {
        {"Sikyu14", "V変動手当１"}, {"Sikyu15", "V変動手当２"}, {"Koujo14", "V変動控除１"}, {"Koujo15", "V変動控除２"}};
    for (auto [key, code] : kept)
        EXPECT_EQ(fromCp932(settings.readString("KyuyoItemName", key, "")), code) << key;

    PayslipLayout back;
    back.load(settings, PayslipLayout::Kind::Salary, false);
    std::set<std::string> payments;
    for (const LayoutEntry& e : back.list(LayoutGroup::Payment))
        payments.insert(fromCp932(e.code));
    EXPECT_TRUE(payments.count("V変動手当１"));
    EXPECT_TRUE(payments.count("V変動手当２"));
}

TEST(PayslipLayout, DefaultsPutChildSupportAfterEmploymentInsurance) {
    struct Case {
        PayslipLayout::Kind kind;
        int settlementAt;
    };
    for (Case c : {Case{PayslipLayout::Kind::Salary, 13}, Case{PayslipLayout::Kind::Bonus, 9}}) {
        PayslipLayout layout;
        layout.load(ProfileFile{}, c.kind, true);
        const auto& list = layout.list(LayoutGroup::Deduction);
        ASSERT_EQ(list.size(), 18u);
        EXPECT_EQ(fromCp932(list[4].code), "F雇用保険料");
        EXPECT_EQ(fromCp932(list[5].code), "F子育て支援金");
        EXPECT_EQ(fromCp932(list[6].code), "F社会保険料計");
        EXPECT_EQ(fromCp932(list[7].code), "F社保控除後計");
        EXPECT_EQ(fromCp932(list[8].code), "F所得税");
        EXPECT_EQ(fromCp932(list[static_cast<std::size_t>(c.settlementAt)].code), "F年調過不足");
        for (int form = 1; form <= 3; ++form) {
            EXPECT_EQ(fromCp932(layout.activeCode(form, LayoutGroup::Deduction, 5)),
                      "F子育て支援金")
                << form;
            EXPECT_EQ(fromCp932(layout.activeCode(form, LayoutGroup::Deduction, c.settlementAt)),
                      "F年調過不足");
        }
        // The default use strings are those of before: the new items took
        // positions that were used.
        ProfileFile stored;
        layout.store(stored, SettingsRecord::defaults());
        const char* section =
            c.kind == PayslipLayout::Kind::Salary ? "KyuyoKeitai2" : "SyoyoKeitai2";
        EXPECT_EQ(stored.readString(section, "Koujo", ""), "111111111100010001");
    }
}

TEST(PayslipLayout, AStoredLayoutWithoutTheNewDeductionsGainsThemAtItsSpacers) {
    // The deduction list as stored before 子育て支援金 and 年調過不足 existed,
    // the first spacer moved and not used by 日給.
    const char* old[] = {"F健康保険料",   "F介護保険料",
                         "F厚生年金保険", "F厚生年金基金",
                         "F雇用保険料",   "F社会保険料計",
                         "F所得税",       "F社保控除後計",
                         "F住民税",       "F",
                         "F固定控除１",   "F固定控除２",
                         "F固定控除３",   "F",
                         "V変動控除１",   "V変動控除２",
                         "V変動控除３",   "F"};
    for (PayslipLayout::Kind kind : {PayslipLayout::Kind::Salary, PayslipLayout::Kind::Bonus}) {
        const bool salary = kind == PayslipLayout::Kind::Salary;
        ProfileFile settings;
        for (int k = 0; k < 18; ++k) {
            char key[16];
            std::snprintf(key, sizeof key, "Koujo%.2d", k);
            settings.writeString(salary ? "KyuyoItemName" : "SyoyoItemName", key, toCp932(old[k]));
        }
        settings.writeString(salary ? "KyuyoKeitai2" : "SyoyoKeitai2", "Koujo",
                             "111111111000000000");
        PayslipLayout layout;
        layout.load(settings, kind, true);
        for (int form = 1; form <= 3; ++form) {
            EXPECT_EQ(fromCp932(layout.activeCode(form, LayoutGroup::Deduction, 9)),
                      "F子育て支援金")
                << form;
            EXPECT_EQ(fromCp932(layout.activeCode(form, LayoutGroup::Deduction, 13)), "F年調過不足")
                << form;
        }
        EXPECT_EQ(fromCp932(layout.activeCode(2, LayoutGroup::Deduction, 17)), "F")
            << "one place each";

        // A list that holds them already is left alone.
        ProfileFile again;
        layout.store(again, SettingsRecord::defaults());
        PayslipLayout back;
        back.load(again, kind, true);
        EXPECT_EQ(fromCp932(back.activeCode(1, LayoutGroup::Deduction, 9)), "F子育て支援金");
        EXPECT_EQ(fromCp932(back.activeCode(1, LayoutGroup::Deduction, 17)), "F");
    }
}
