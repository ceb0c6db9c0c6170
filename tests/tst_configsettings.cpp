// The checks and the storing of the common settings.
#include "Codec.h"
#include "ConfigSettings.h"
#include "FileIo.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::TempDir;

namespace {

ConfigValues valid() {
    PeriodBlock block;
    BasicInfo info = block.basicInfo();
    info.setCompanyName(toCp932("有限会社テスト"));
    info.set(BasicInfo::Int::Payday, 25);
    info.set(BasicInfo::Real::DailyHours, 8);
    info.set(BasicInfo::Real::HealthRate, 4.925);
    applyRateDefaults(info);
    return configValues(info, SettingsRecord::defaults());
}

} // namespace

TEST(Config, DefaultRatesAreTodaysEmployeeShares) {
    PeriodBlock block;
    applyRateDefaults(block.basicInfo());
    EXPECT_EQ(block.basicInfo().businessKind(), 1);
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::EmploymentRate), 0.5);
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::NursingRate), 0.81);
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::PensionRate), 9.15);
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::HealthRate), 0);
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::FundRate), 0);
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::ChildSupportRate), 0.115);
    // Rates already set are kept.
    block.basicInfo().set(BasicInfo::Real::PensionRate, 8.0);
    applyRateDefaults(block.basicInfo());
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::PensionRate), 8.0);
}

TEST(Config, OkChecksInOrder) {
    struct Case {
        const char* what;
        std::function<void(ConfigValues&)> change;
        const char* message; // empty: accepted
        const char* field;
        ConfigPage page;
    };
    const Case cases[] = {
        {"valid", [](ConfigValues&) {}, "", "", ConfigPage::CorpInfo},
        {"blank company", [](ConfigValues& v) { v.companyName = "   "; }, "会社名が入力されていません。", "edSyamei", ConfigPage::CorpInfo},
        {"payday 0", [](ConfigValues& v) { v.payday = 0; }, "給与支給日の入力に誤りがあります。", "edSikyubi", ConfigPage::CorpInfo},
        {"payday 31", [](ConfigValues& v) { v.payday = 31; }, "", "", ConfigPage::CorpInfo},
        {"payday 32", [](ConfigValues& v) { v.payday = 32; }, "給与支給日の入力に誤りがあります。", "edSikyubi", ConfigPage::CorpInfo},
        {"no daily hours", [](ConfigValues& v) { v.dailyHours = 0; }, "所定労働条件が入力されていません。", "edJikanD", ConfigPage::CorpInfo},
        {"pension 0", [](ConfigValues& v) { v.pensionRate = 0; }, "保険料負担率が入力されていません。", "edKoyRitu", ConfigPage::CorpInfo},
        {"health 0", [](ConfigValues& v) { v.healthRate = 0; }, "保険料負担率が入力されていません。", "edKoyRitu", ConfigPage::CorpInfo},
        {"fund 0", [](ConfigValues& v) { v.fundRate = 0; }, "", "", ConfigPage::CorpInfo},
        {"empty attendance name", [](ConfigValues& v) { v.attendanceNames[2] = ""; }, "項目名は必須入力です。", "edKintai03", ConfigPage::ItemName},
        {"duplicate payment name", [](ConfigValues& v) { v.paymentNames[4] = v.paymentNames[1]; }, "項目名が重複しています。", "edSikyu05", ConfigPage::ItemName},
        {"allowance named like 変動手当２", [](ConfigValues& v) { v.freeNames[0] = v.freeNames[4]; }, "項目名が重複しています。", "edFree05", ConfigPage::FreeItem},
        {"empty other name", [](ConfigValues& v) { v.freeNames[13] = " "; }, "項目名は必須入力です。", "edFree14", ConfigPage::FreeItem},
        {"固定手当１ named 住民税", [](ConfigValues& v) { v.freeNames[0] = toCp932("住民税"); },
         "項目名｢住民税｣は既に設定されている項目名です。\r同じ項目名を複数設定する事は出来ません。", "edFree01", ConfigPage::FreeItem},
        {"変動控除３ named 基本給", [](ConfigValues& v) { v.freeNames[11] = toCp932("基本給"); },
         "項目名｢基本給｣は既に設定されている項目名です。\r同じ項目名を複数設定する事は出来ません。", "edFree12", ConfigPage::FreeItem},
        {"固定控除１ named 賞与", [](ConfigValues& v) { v.freeNames[6] = toCp932("賞与"); },
         "項目名｢賞与｣は既に設定されている項目名です。\r同じ項目名を複数設定する事は出来ません。", "edFree07", ConfigPage::FreeItem},
        {"the first failure wins", [](ConfigValues& v) { v.payday = 0; v.companyName.clear(); }, "会社名が入力されていません。", "edSyamei", ConfigPage::CorpInfo},
    };
    for (const Case& c : cases) {
        ConfigValues v = valid();
        c.change(v);
        const auto failure = checkConfig(v);
        if (!*c.message) {
            EXPECT_FALSE(failure.has_value()) << c.what << ": " << failure->message;
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.what;
        EXPECT_EQ(failure->message, c.message) << c.what;
        EXPECT_EQ(failure->field, c.field) << c.what;
        EXPECT_EQ(failure->page, c.page) << c.what;
    }
}

TEST(Config, TimeNamesKeepTheirWordsAndOthersMustNotTakeThem) {
    struct Case {
        int index;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {8, "普通残業", ""},                   // 普通残業時間 renamed, still 残業
        {8, "早出", "｢時間｣か｢残業｣の文字を含む必要があります。"},
        {7, "実働", "｢時間｣か｢残業｣の文字を含む必要があります。"},
        {1, "出勤時間", "｢時間｣や｢残業｣の文字を含んではいけません。"},
        {1, "出社日数", ""},
        {12, "遅刻回数", ""},
        {13, "遅早時間", ""},
    };
    for (const Case& c : cases) {
        auto m = timeNameRule(c.index, toCp932(c.name));
        EXPECT_EQ(m.value_or(""), c.message) << c.name;
    }
}

TEST(Config, StoringWritesTheBasicInfoAndTheSettings) {
    TempDir dir;
    SettingsStore settings(dir.path());
    PeriodBlock block;
    SettingsRecord record = SettingsRecord::defaults();
    const ConfigValues shown = valid();
    ConfigValues v = shown;
    v.companyName = toCp932("株式会社給与計算サービス東京本社営業部第一課と長い名前");
    v.paydayNextMonth = true;
    v.employmentRate = 0.6;
    v.generalBusiness = false;
    v.freeNames[0] = toCp932(" 住宅手当");
    v.paymentHalfUp = true;
    v.timeStyle = 0;
    EXPECT_FALSE(storeConfig(v, shown, block.basicInfo(), record, settings))
        << "only the employment rate changed: no re-setting notice";
    EXPECT_EQ(block.basicInfo().companyName().size(), 44u);
    EXPECT_EQ(block.basicInfo().get(BasicInfo::Int::PaydayNextMonth), 1);
    EXPECT_EQ(block.basicInfo().businessKind(), 0);
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::EmploymentRate), 0.6);
    EXPECT_EQ(record.hasuuSik, 2);
    EXPECT_EQ(record.timeStyle, 0);
    const SettingsRecord back = settings.readRecord();
    EXPECT_EQ(fromCp932(back.freeNames[0]), " 住宅手当");
    EXPECT_EQ(back.corpName, block.basicInfo().companyName());
    EXPECT_EQ(back.hasuuSik, 2);
    EXPECT_DOUBLE_EQ(settings.defJikanD(), 8.0);

    v.healthRate = 5.0;
    EXPECT_TRUE(storeConfig(v, shown, block.basicInfo(), record, settings));

    // The 子ども・子育て支援金 rate is stored like the premium rates and asks
    // for the premiums to be set again as they do.
    ConfigValues support = shown;
    support.childSupportRate = 0.12;
    EXPECT_TRUE(storeConfig(support, shown, block.basicInfo(), record, settings));
    EXPECT_DOUBLE_EQ(block.basicInfo().get(BasicInfo::Real::ChildSupportRate), 0.12);
    EXPECT_DOUBLE_EQ(configValues(block.basicInfo(), record).childSupportRate, 0.12);
}

TEST(Config, ResettingNamesAndFlags) {
    ConfigValues v = valid();
    v.freeNames[3] = toCp932("歩合給");
    v.tokuSyoyo = toCp932("決算賞与");
    v.kazei.fill(false);
    v.attendanceNames[1] = toCp932("出社日数");
    resetFreeItems(v);
    EXPECT_EQ(fromCp932(v.freeNames[3]), "変動手当１");
    EXPECT_EQ(fromCp932(v.tokuSyoyo), "特別賞与");
    EXPECT_EQ(flagsToText(v.kazei), "111111000000");
    EXPECT_EQ(flagsToText(v.syaho), "111111000000");
    EXPECT_EQ(fromCp932(v.attendanceNames[1]), "出社日数") << "the other page is not reset";
    resetItemNames(v);
    EXPECT_EQ(fromCp932(v.attendanceNames[1]), "出勤日数");
}

// The form itself.
