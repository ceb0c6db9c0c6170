#include "ItemCatalogue.h"

#include "Codec.h"
#include "Records.h"

#include <stdexcept>

namespace paydesk {
namespace {

struct Entry {
    const char* code; // UTF-8
    const char* key;
    int value;
};

constexpr int kSpacer = -1;

std::vector<CatalogueItem> build(std::initializer_list<Entry> entries) {
    std::vector<CatalogueItem> items;
    for (const Entry& e : entries)
        items.push_back({toCp932(e.code), e.key, e.value});
    return items;
}

int at(Attendance a) { return static_cast<int>(a); }
int pay(Payment p) { return static_cast<int>(p); }
int ded(Deduction d) { return static_cast<int>(d); }

const std::vector<CatalogueItem>& attendanceList() {
    static const auto items = build({
        {"F所定労働日数", "inSyoNisu", at(Attendance::ScheduledDays)},
        {"V出勤日数", "inSyuNisu", at(Attendance::WorkedDays)},
        {"V有休日数", "inYukNisu", at(Attendance::PaidLeaveDays)},
        {"V欠勤日数", "inKekNisu", at(Attendance::AbsentDays)},
        {"V休日出勤日数", "inKyuNisu", at(Attendance::HolidayWorkDays)},
        {"V特別休暇日数", "inTokNisu", at(Attendance::SpecialLeaveDays)},
        {"F所定労働時間", "inSyoJikn", at(Attendance::ScheduledHours)},
        {"V実働時間", "inJitJikn", at(Attendance::WorkedHours)},
        {"V普通残業時間", "inFutZan", at(Attendance::OvertimeHours)},
        {"V深夜残業時間", "inSinZan", at(Attendance::LateNightHours)},
        {"V休日普通残業", "inKyuZanF", at(Attendance::HolidayOvertimeHours)},
        {"V休日深夜残業", "inKyuZanS", at(Attendance::HolidayLateNightHours)},
        {"V遅刻早退回数", "inCikoSuu", at(Attendance::LateCount)},
        {"V遅刻早退時間", "inCikoJik", at(Attendance::LateHours)},
        {"F", nullptr, kSpacer},
        {"V有休残日数", "inYukZan", at(Attendance::PaidLeaveLeft)},
    });
    return items;
}

const std::vector<CatalogueItem>& paymentList() {
    static const auto items = build({
        {"F基本給", "inKihon", pay(Payment::BasicPay)},
        {"F役職手当", "inYakuTea", pay(Payment::PositionAllowance)},
        {"F家族手当", "inFamiTea", pay(Payment::FamilyAllowance)},
        {"F固定手当１", "FixTeate1", pay(Payment::FixedAllowance1)},
        {"F固定手当２", "FixTeate2", pay(Payment::FixedAllowance2)},
        {"F固定手当３", "FixTeate3", pay(Payment::FixedAllowance3)},
        {"F普通残業手当", "inFutuTea", pay(Payment::OvertimePay)},
        {"F深夜残業手当", "inSinTea", pay(Payment::LateNightPay)},
        {"F休日普通残業", "inKyFuTea", pay(Payment::HolidayOvertimePay)},
        {"F休日深夜残業", "inKySnTea", pay(Payment::HolidayLateNightPay)},
        {"F非課税通勤費", "inTuukin0", pay(Payment::CommuteNonTaxable)},
        {"F課税通勤費", "inTuukin1", pay(Payment::CommuteTaxable)},
        {"F欠勤控除", "inKekKojo", pay(Payment::AbsenceDeduction)},
        {"F遅刻早退控除", "inChiKojo", pay(Payment::LateDeduction)},
        {"V変動手当１", "VarTeate1", pay(Payment::VariableAllowance1)},
        {"V変動手当２", "VarTeate2", pay(Payment::VariableAllowance2)},
        {"V変動手当３", "VarTeate3", pay(Payment::VariableAllowance3)},
        {"F課税支給合計", nullptr, pay(Payment::TaxableTotal)},
    });
    return items;
}

const std::vector<CatalogueItem>& deductionList() {
    static const auto items = build({
        {"F健康保険料", nullptr, ded(Deduction::HealthInsurance)},
        {"F介護保険料", nullptr, ded(Deduction::NursingCare)},
        {"F厚生年金保険", nullptr, ded(Deduction::WelfarePension)},
        {"F厚生年金基金", nullptr, ded(Deduction::PensionFund)},
        {"F雇用保険料", nullptr, ded(Deduction::EmploymentInsurance)},
        {"F子育て支援金", nullptr, ded(Deduction::ChildSupport)},
        {"F社会保険料計", nullptr, ded(Deduction::SocialInsuranceTotal)},
        {"F社保控除後計", nullptr, ded(Deduction::AfterSocialInsurance)},
        {"F", nullptr, kSpacer},
        {"F所得税", nullptr, ded(Deduction::IncomeTax)},
        {"F住民税", nullptr, ded(Deduction::ResidentTax)},
        {"F年調過不足", nullptr, ded(Deduction::YearEndSettlement)},
        {"F固定控除１", "FixKoujo1", ded(Deduction::FixedDeduction1)},
        {"F固定控除２", "FixKoujo2", ded(Deduction::FixedDeduction2)},
        {"F固定控除３", "FixKoujo3", ded(Deduction::FixedDeduction3)},
        {"F", nullptr, kSpacer},
        {"V変動控除１", "VarKoujo1", ded(Deduction::VariableDeduction1)},
        {"V変動控除２", "VarKoujo2", ded(Deduction::VariableDeduction2)},
        {"V変動控除３", "VarKoujo3", ded(Deduction::VariableDeduction3)},
        {"F", nullptr, kSpacer},
    });
    return items;
}

// Kept twice in the records: payment Other1..3 and deduction Other1..3.
const std::vector<CatalogueItem>& otherList() {
    static const auto items = build({
        {"Vその他１", "Sonota1", 0},
        {"Vその他２", "Sonota2", 1},
        {"Vその他３", "Sonota3", 2},
    });
    return items;
}

template <std::size_t N>
const std::string* nameIn(const std::array<NameKey, N>& keys, const std::array<std::string, N>& names,
                          std::string_view key) {
    for (std::size_t i = 0; i < N; ++i)
        if (key == keys[i].key)
            return &names[i];
    return nullptr;
}

const std::string* settingsName(const char* key, const SettingsRecord& s) {
    if (const std::string* n = nameIn(kAttendanceNameKeys, s.attendanceNames, key))
        return n;
    if (const std::string* n = nameIn(kPaymentNameKeys, s.paymentNames, key))
        return n;
    return nameIn(kFreeNameKeys, s.freeNames, key);
}

} // namespace

const std::vector<CatalogueItem>& catalogueList(ItemGroup group) {
    switch (group) {
    case ItemGroup::Attendance:
        return attendanceList();
    case ItemGroup::Payment:
        return paymentList();
    case ItemGroup::Deduction:
        return deductionList();
    case ItemGroup::Other:
        return otherList();
    }
    throw std::invalid_argument("unknown item group");
}

const std::vector<CatalogueItem>& bonusPaymentItems() {
    static const auto items = build({
        {"V賞与", nullptr, pay(Payment::Bonus)},
        {"V役員報酬", nullptr, pay(Payment::OfficerBonus)},
    });
    return items;
}

const CatalogueItem* findItem(ItemGroup group, std::string_view code) {
    if (code.size() <= 1)
        return nullptr;
    for (const CatalogueItem& item : catalogueList(group))
        if (item.code == code)
            return &item;
    if (group == ItemGroup::Payment)
        for (const CatalogueItem& item : bonusPaymentItems())
            if (item.code == code)
                return &item;
    return nullptr;
}

std::string displayName(ItemGroup group, std::string_view code, const SettingsRecord& settings) {
    // Either kind letter names the same item: a layout may hold "V" or "F".
    std::string_view name = code.size() > 1 ? code.substr(1) : std::string_view{};
    for (const CatalogueItem& item : catalogueList(group)) {
        if (!item.isSpacer() && item.name() == name) {
            if (item.nameKey)
                if (const std::string* n = settingsName(item.nameKey, settings))
                    return *n;
            return std::string(name);
        }
    }
    return std::string(name);
}

std::string displayCode(ItemGroup group, std::string_view code, const SettingsRecord& settings) {
    if (code.size() <= 1)
        return std::string(code);
    std::string_view name = code.substr(1);
    for (const CatalogueItem& item : catalogueList(group)) {
        if (item.nameKey && item.name() == name)
            return std::string(1, code[0]) + displayName(group, code, settings);
    }
    return std::string(code);
}

bool containsText(std::string_view haystack, std::string_view needle) {
    if (needle.empty())
        return true;
    for (std::size_t i = 0; i + needle.size() <= haystack.size();) {
        if (haystack.compare(i, needle.size(), needle) == 0)
            return true;
        i += isLeadByte(static_cast<unsigned char>(haystack[i])) ? 2 : 1;
    }
    return false;
}

int attendanceCheckCode(std::string_view name, const SettingsRecord& settings) {
    constexpr Attendance kDayItems[] = {Attendance::ScheduledDays, Attendance::WorkedDays,
                                        Attendance::PaidLeaveDays, Attendance::AbsentDays,
                                        Attendance::HolidayWorkDays, Attendance::SpecialLeaveDays};
    for (Attendance a : kDayItems)
        if (name == settings.attendanceNames[static_cast<std::size_t>(a)])
            return 52;
    return 62;
}

bool isTimeItem(std::string_view name) {
    static const std::string jikan = toCp932("時間");
    static const std::string zangyo = toCp932("残業");
    return containsText(name, jikan) || containsText(name, zangyo);
}

} // namespace paydesk
