#include "ConfigSettings.h"

#include "Codec.h"
#include "ItemCatalogue.h"

#include <cstdio>
#include <set>

namespace paydesk {
namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string fieldName(const char* prefix, int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%.2d", prefix, number);
    return buf;
}

// Attendance items whose names must name hours.
constexpr int kTimeItems[] = {6, 7, 8, 9, 10, 11, 13};

bool isTimeIndex(int i) {
    for (int t : kTimeItems)
        if (t == i)
            return true;
    return false;
}

// Every name non-empty and different from the others of its group.
template <std::size_t N>
std::optional<ConfigFailure> checkGroup(const std::string* names, ConfigPage page,
                                        const std::array<std::string, N>& fields) {
    for (std::size_t i = 0; i < N; ++i) {
        if (trimmed(names[i]).empty())
            return ConfigFailure{"項目名は必須入力です。", page, fields[i]};
        for (std::size_t j = 0; j < i; ++j)
            if (names[i] == names[j])
                return ConfigFailure{"項目名が重複しています。", page, fields[i]};
    }
    return std::nullopt;
}

template <std::size_t N>
std::array<std::string, N> numbered(const char* prefix, int first) {
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < N; ++i)
        out[i] = fieldName(prefix, first + static_cast<int>(i));
    return out;
}

// Field names of the free items: edFree01..edFree15 (allowances 1..6,
// deductions 7..12, other items 13..15).
std::string freeField(std::size_t i) { return fieldName("edFree", static_cast<int>(i) + 1); }

} // namespace

void applyRateDefaults(BasicInfo info) {
    if (info.get(BasicInfo::Real::EmploymentRate) == 0) {
        info.setBusinessKind(1);
        info.set(BasicInfo::Real::EmploymentRate, kEmploymentRateGeneral);
    }
    if (info.get(BasicInfo::Real::NursingRate) == 0)
        info.set(BasicInfo::Real::NursingRate, kNursingRate);
    if (info.get(BasicInfo::Real::PensionRate) == 0)
        info.set(BasicInfo::Real::PensionRate, kPensionRate);
    if (info.get(BasicInfo::Real::ChildSupportRate) == 0)
        info.set(BasicInfo::Real::ChildSupportRate, kChildSupportRate);
}

ConfigValues configValues(const BasicInfo& info, const SettingsRecord& s) {
    ConfigValues v;
    v.companyName = info.companyName();
    v.payday = info.get(BasicInfo::Int::Payday);
    v.paydayNextMonth = info.get(BasicInfo::Int::PaydayNextMonth) == 1;
    v.dailyHours = info.get(BasicInfo::Real::DailyHours);
    v.healthRate = info.get(BasicInfo::Real::HealthRate);
    v.nursingRate = info.get(BasicInfo::Real::NursingRate);
    v.pensionRate = info.get(BasicInfo::Real::PensionRate);
    v.fundRate = info.get(BasicInfo::Real::FundRate);
    v.employmentRate = info.get(BasicInfo::Real::EmploymentRate);
    v.childSupportRate = info.get(BasicInfo::Real::ChildSupportRate);
    v.generalBusiness = info.businessKind() == 1;
    v.freeNames = s.freeNames;
    v.tokuSyoyo = s.tokuSyoyo;
    v.kazei = s.kazei;
    v.syaho = s.syaho;
    v.attendanceNames = s.attendanceNames;
    v.paymentNames = s.paymentNames;
    v.timeStyle = s.timeStyle;
    v.paymentHalfUp = s.hasuuSik == 2;
    v.reductionHalfUp = s.hasuuGen == 2;
    v.deductionHalfUp = s.hasuuKou == 2;
    v.prnRuikei = s.prnRuikei;
    v.use2kSatu = s.use2kSatu;
    return v;
}

std::optional<ConfigFailure> checkConfig(const ConfigValues& v) {
    if (trimmed(v.companyName).empty())
        return ConfigFailure{"会社名が入力されていません。", ConfigPage::CorpInfo, "edSyamei"};
    if (v.payday < 1 || v.payday > 31)
        return ConfigFailure{"給与支給日の入力に誤りがあります。", ConfigPage::CorpInfo, "edSikyubi"};
    if (v.dailyHours == 0)
        return ConfigFailure{"所定労働条件が入力されていません。", ConfigPage::CorpInfo, "edJikanD"};
    if (v.employmentRate == 0 || v.healthRate == 0 || v.nursingRate == 0 || v.pensionRate == 0)
        return ConfigFailure{"保険料負担率が入力されていません。", ConfigPage::CorpInfo, "edKoyRitu"};

    if (auto f = checkGroup(v.attendanceNames.data(), ConfigPage::ItemName, numbered<15>("edKintai", 1)))
        return f;
    if (auto f = checkGroup(v.paymentNames.data(), ConfigPage::ItemName, numbered<11>("edSikyu", 1)))
        return f;
    std::array<std::string, 6> allowanceFields, deductionFields;
    std::array<std::string, 3> otherFields;
    for (std::size_t i = 0; i < 6; ++i) {
        allowanceFields[i] = freeField(i);
        deductionFields[i] = freeField(6 + i);
    }
    for (std::size_t i = 0; i < 3; ++i)
        otherFields[i] = freeField(12 + i);
    if (auto f = checkGroup(v.freeNames.data(), ConfigPage::FreeItem, allowanceFields))
        return f;
    if (auto f = checkGroup(v.freeNames.data() + 6, ConfigPage::FreeItem, deductionFields))
        return f;
    if (auto f = checkGroup(v.freeNames.data() + 12, ConfigPage::FreeItem, otherFields))
        return f;

    // The free payment and deduction names may not take a name the program
    // already uses for another item.
    std::set<std::string> taken(v.attendanceNames.begin(), v.attendanceNames.end());
    taken.insert(v.paymentNames.begin(), v.paymentNames.end());
    taken.insert(toCp932("賞与"));
    taken.insert(toCp932("役員報酬"));
    for (const CatalogueItem& item : catalogueList(ItemGroup::Deduction))
        if (!item.isSpacer() && !item.nameKey)
            taken.insert(std::string(item.name()));
    for (std::size_t i = 0; i < 12; ++i) {
        if (taken.count(v.freeNames[i]))
            return ConfigFailure{"項目名｢" + fromCp932(v.freeNames[i]) + "｣は既に設定されている項目名です。\r"
                                 "同じ項目名を複数設定する事は出来ません。",
                                 ConfigPage::FreeItem, freeField(i)};
    }
    return std::nullopt;
}

bool storeConfig(const ConfigValues& v, const ConfigValues& shown, BasicInfo info, SettingsRecord& record,
                 const SettingsStore& settings) {
    info.setCompanyName(v.companyName);
    info.set(BasicInfo::Int::Payday, v.payday);
    info.set(BasicInfo::Real::DailyHours, v.dailyHours);
    info.set(BasicInfo::Real::HealthRate, v.healthRate);
    info.set(BasicInfo::Real::NursingRate, v.nursingRate);
    info.set(BasicInfo::Real::PensionRate, v.pensionRate);
    info.set(BasicInfo::Real::FundRate, v.fundRate);
    info.set(BasicInfo::Real::EmploymentRate, v.employmentRate);
    info.set(BasicInfo::Real::ChildSupportRate, v.childSupportRate);
    info.setBusinessKind(v.generalBusiness ? 1 : 0);
    info.set(BasicInfo::Int::PaydayNextMonth, v.paydayNextMonth ? 1 : 0);

    record.corpName = info.companyName();
    record.freeNames = v.freeNames;
    record.tokuSyoyo = v.tokuSyoyo;
    record.kazei = v.kazei;
    record.syaho = v.syaho;
    record.attendanceNames = v.attendanceNames;
    record.paymentNames = v.paymentNames;
    record.timeStyle = v.timeStyle;
    record.hasuuSik = v.paymentHalfUp ? 2 : 1;
    record.hasuuGen = v.reductionHalfUp ? 2 : 0;
    record.hasuuKou = v.deductionHalfUp ? 2 : 0;
    record.prnRuikei = v.prnRuikei;
    record.use2kSatu = v.use2kSatu;
    settings.writeRecord(record);
    settings.setDefJikanD(v.dailyHours);

    return v.healthRate != shown.healthRate || v.nursingRate != shown.nursingRate ||
           v.pensionRate != shown.pensionRate || v.fundRate != shown.fundRate ||
           v.childSupportRate != shown.childSupportRate;
}

std::optional<std::string> timeNameRule(int attendanceIndex, const std::string& name) {
    const bool hasTimeWord = isTimeItem(name);
    if (isTimeIndex(attendanceIndex) && !hasTimeWord)
        return "｢時間｣か｢残業｣の文字を含む必要があります。";
    if (!isTimeIndex(attendanceIndex) && hasTimeWord)
        return "｢時間｣や｢残業｣の文字を含んではいけません。";
    return std::nullopt;
}

void resetFreeItems(ConfigValues& v) {
    for (std::size_t i = 0; i < v.freeNames.size(); ++i)
        v.freeNames[i] = toCp932(kFreeNameKeys[i].defaultName);
    v.tokuSyoyo = toCp932(kTokuSyoyoKey.defaultName);
    for (std::size_t i = 0; i < 12; ++i) {
        v.kazei[i] = i < 6;
        v.syaho[i] = i < 6;
    }
}

void resetItemNames(ConfigValues& v) {
    for (std::size_t i = 0; i < v.attendanceNames.size(); ++i)
        v.attendanceNames[i] = toCp932(kAttendanceNameKeys[i].defaultName);
    for (std::size_t i = 0; i < v.paymentNames.size(); ++i)
        v.paymentNames[i] = toCp932(kPaymentNameKeys[i].defaultName);
}

} // namespace paydesk
