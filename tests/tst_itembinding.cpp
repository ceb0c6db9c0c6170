// Which record field each catalogue item reads and writes.
#include "Codec.h"
#include "ItemBinding.h"

#include <gtest/gtest.h>

using namespace paydesk;

TEST(ItemBinding, EveryCodeReachesItsField) {
    struct Case {
        ItemGroup group;
        const char* code;
        double value;
        bool manualFlag;
    };
    const Case cases[] = {
        {ItemGroup::Attendance, "V出勤日数", 20.5, false},
        {ItemGroup::Attendance, "V普通残業時間", 12.25, false},
        {ItemGroup::Payment, "F基本給", 250000, true},
        {ItemGroup::Payment, "F遅刻早退控除", -1200, true},
        {ItemGroup::Payment, "V変動手当２", 3000,
         true}, // the record keeps a flag, the screens never set it
        {ItemGroup::Payment, "F課税支給合計", 260000, false},
        {ItemGroup::Payment, "V賞与", 500000, true}, // the 基本給 field in a bonus period
        {ItemGroup::Deduction, "F健康保険料", 13790, true},
        {ItemGroup::Deduction, "F固定控除３", 500, true},
        {ItemGroup::Deduction, "V変動控除１", 800, false},
        {ItemGroup::Deduction, "F所得税", 6750, true},
        {ItemGroup::Deduction, "F子育て支援金", 322, true},
        {ItemGroup::Deduction, "F年調過不足", -30840, true},
        {ItemGroup::Other, "Vその他２", -400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<ItemBinding> item = ItemBinding::of(c.group, toCp932(c.code));
        ASSERT_TRUE(item);
        PeriodBlock block;
        item->write(block, 7, c.value);
        EXPECT_DOUBLE_EQ(item->read(block, 7), c.value);
        EXPECT_DOUBLE_EQ(item->read(block, 6), 0) << "only the slot written";
        EXPECT_EQ(item->hasManualFlag(), c.manualFlag);
        if (c.manualFlag) {
            item->setManual(block, 7, true);
            EXPECT_TRUE(item->manual(block, 7));
            EXPECT_FALSE(item->manual(block, 8));
        } else {
            EXPECT_THROW(item->setManual(block, 7, true), std::logic_error);
        }
    }
}

TEST(ItemBinding, ABonusCodeAndItsSalaryTwinShareTheField) {
    PeriodBlock block;
    ItemBinding::of(ItemGroup::Payment, toCp932("V賞与"))->write(block, 1, 300000);
    EXPECT_EQ(block.payment(1).get(Payment::BasicPay), 300000);
    EXPECT_EQ(*ItemBinding::of(ItemGroup::Payment, toCp932("V役員報酬")), ItemBinding::of(Payment::PositionAllowance));
}

TEST(ItemBinding, AnOtherItemIsPaidAndTakenBackInOne) {
    PeriodBlock block;
    ItemBinding::other(2).write(block, 3, 1500);
    EXPECT_EQ(block.payment(3).get(Payment::Other3), 1500);
    EXPECT_EQ(block.deduction(3).get(Deduction::Other3), 1500);
}

TEST(ItemBinding, SpacersAndUnknownCodesBindNowhere) {
    for (const char* code : {"F", "", "V無い項目"})
        EXPECT_FALSE(ItemBinding::of(ItemGroup::Payment, toCp932(code))) << code;
    EXPECT_FALSE(ItemBinding::of(ItemGroup::Attendance, toCp932("F基本給"))) << "items bind within their group";
}

TEST(ItemBinding, AnAmountMustBeWholeYenWithin32Bits) {
    PeriodBlock block;
    const ItemBinding pay = ItemBinding::of(Payment::BasicPay);
    for (double bad : {2147483648.0, -2147483649.0, 0.5, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(pay.write(block, 1, bad), std::range_error) << bad;
    EXPECT_EQ(block.payment(1).get(Payment::BasicPay), 0) << "nothing written";
    pay.write(block, 1, -2147483648.0);
    EXPECT_EQ(block.payment(1).get(Payment::BasicPay), INT32_MIN);
}

TEST(ItemBinding, TimeItemsGoByTheirCurrentName) {
    SettingsRecord names = SettingsRecord::defaults();
    EXPECT_TRUE(ItemBinding::of(Attendance::OvertimeHours).isTimeItem(names));
    EXPECT_FALSE(ItemBinding::of(Attendance::WorkedDays).isTimeItem(names));
    EXPECT_FALSE(ItemBinding::of(Payment::OvertimePay).isTimeItem(names)) << "amounts are never time";
    names.attendanceNames[static_cast<std::size_t>(Attendance::LateCount)] = toCp932("遅刻時間");
    EXPECT_TRUE(ItemBinding::of(Attendance::LateCount).isTimeItem(names));
}
