#include "PayslipLayout.h"

#include "Codec.h"
#include "ItemCatalogue.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace paydesk {
namespace {

constexpr const char* kGroupKeys[] = {"Kintai", "Sikyu", "Koujo", "Sonota"};

struct Defaults {
    std::array<std::vector<const char*>, 4> order;
    std::array<std::array<const char*, 4>, kPayForms> use; // [payForm][group]
};

const Defaults& salaryDefaults() {
    static const Defaults d{
        {{{"F所定労働日数", "V出勤日数", "V有休日数", "V欠勤日数", "V休日出勤日数", "V特別休暇日数",
           "F所定労働時間", "V実働時間", "V普通残業時間", "V深夜残業時間", "V休日普通残業",
           "V休日深夜残業", "V遅刻早退回数", "V遅刻早退時間", "F", "V有休残日数"},
          {"F基本給", "F役職手当", "F家族手当", "F固定手当１", "F固定手当２", "F固定手当３",
           "F普通残業手当", "F深夜残業手当", "F休日普通残業", "F休日深夜残業", "F非課税通勤費",
           "F課税通勤費", "F欠勤控除", "F遅刻早退控除", "V変動手当１", "V変動手当２", "V変動手当３",
           "F課税支給合計"},
          {"F健康保険料", "F介護保険料", "F厚生年金保険", "F厚生年金基金", "F雇用保険料",
           "F子育て支援金", "F社会保険料計", "F社保控除後計", "F所得税", "F住民税", "F固定控除１",
           "F固定控除２", "F固定控除３", "F年調過不足", "V変動控除１", "V変動控除２", "V変動控除３",
           "F"},
          {"Vその他１", "Vその他２", "Vその他３"}}},
        {{{"1111011111001111", "111000110011110001", "111111111100010001", "000"},
          {"0110010100001111", "111000000011010001", "111111111100010001", "000"},
          {"0110010100000011", "111000000011000001", "111111111100010001", "000"}}},
    };
    return d;
}

const Defaults& bonusDefaults() {
    static const Defaults d{
        {{{},
          {"V賞与", "V役員報酬", "F", "F固定手当１", "F固定手当２", "F固定手当３", "F",
           "V変動手当１", "V変動手当２", "V変動手当３", "F", "F課税支給合計", "F", "F", "F", "F",
           "F", "F"},
          {"F健康保険料", "F介護保険料", "F厚生年金保険", "F厚生年金基金", "F雇用保険料",
           "F子育て支援金", "F社会保険料計", "F社保控除後計", "F所得税", "F年調過不足",
           "F固定控除１", "F固定控除２", "F固定控除３", "F", "V変動控除１", "V変動控除２",
           "V変動控除３", "F"},
          {"Vその他１", "Vその他２", "Vその他３"}}},
        {{{"", "111000100011111111", "111111111100010001", "000"},
          {"", "111000100011111111", "111111111100010001", "000"},
          {"", "111000100011111111", "111111111100010001", "000"}}},
    };
    return d;
}

const Defaults& defaultsOf(PayslipLayout::Kind kind) {
    return kind == PayslipLayout::Kind::Salary ? salaryDefaults() : bonusDefaults();
}

std::string codeSection(PayslipLayout::Kind kind) {
    return kind == PayslipLayout::Kind::Salary ? "KyuyoItemName" : "SyoyoItemName";
}

std::string useSection(PayslipLayout::Kind kind, int payForm) {
    return (kind == PayslipLayout::Kind::Salary ? "KyuyoKeitai" : "SyoyoKeitai") + std::to_string(payForm);
}

std::string positionKey(int group, int position) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%.2d", kGroupKeys[group], position);
    return buf;
}

// The groups a kind keeps in the settings: the bonus layout has no
// attendance list.
int firstGroup(PayslipLayout::Kind kind) { return kind == PayslipLayout::Kind::Salary ? 0 : 1; }

// 固定手当, 変動手当, 固定控除, 変動控除 and その他: the items the operator names.
bool isFreeItem(const CatalogueItem& item) {
    if (!item.nameKey)
        return false;
    for (const NameKey& k : kFreeNameKeys)
        if (std::string_view(item.nameKey) == k.key)
            return true;
    return false;
}

// Deductions that came after layouts were first stored. A stored list that
// lacks one gains it at its first spacer, used by every pay form, so no
// payslip hides a deduction; 年調過不足 prints only where it is not zero.
constexpr const char* kLaterDeductions[] = {"F子育て支援金", "F年調過不足"};

void addLaterDeductions(std::vector<LayoutEntry>& list) {
    for (const char* utf8 : kLaterDeductions) {
        const std::string code = toCp932(utf8);
        const auto sameItem = [&](const LayoutEntry& e) {
            return e.code.size() > 1 && e.code.substr(1) == code.substr(1);
        };
        if (std::any_of(list.begin(), list.end(), sameItem))
            continue;
        const auto spacer = std::find_if(list.begin(), list.end(),
                                         [](const LayoutEntry& e) { return e.code.size() <= 1; });
        if (spacer == list.end())
            continue; // a list without a spacer stays as the operator made it
        spacer->code = code;
        spacer->used.fill(true);
    }
}

ItemGroup itemGroup(LayoutGroup g) { return static_cast<ItemGroup>(static_cast<int>(g)); }

bool itemInLayout(const PayslipLayout& layout, const SettingsRecord& names, LayoutGroup group,
                  std::string_view name, int payForm) {
    for (int pos = 0; pos < PayslipLayout::kPositions[static_cast<std::size_t>(group)]; ++pos) {
        const std::string& code = layout.activeCode(payForm, group, pos);
        if (code.size() > 1 && displayName(itemGroup(group), code, names) == name)
            return true;
    }
    return false;
}

} // namespace

PayslipLayout::PayslipLayout() {
    setDefaults(Kind::Salary);
    apply();
}

void PayslipLayout::setDefaults(Kind kind) {
    kind_ = kind;
    const Defaults& d = defaultsOf(kind);
    for (int g = firstGroup(kind); g < 4; ++g) {
        auto& list = lists_[static_cast<std::size_t>(g)];
        list.assign(static_cast<std::size_t>(kPositions[static_cast<std::size_t>(g)]), LayoutEntry{});
        for (std::size_t k = 0; k < list.size(); ++k) {
            list[k].code = toCp932(d.order[static_cast<std::size_t>(g)][k]);
            for (int p = 0; p < kPayForms; ++p) {
                std::string_view use = d.use[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)];
                list[k].used[static_cast<std::size_t>(p)] = k < use.size() && use[k] == '1';
            }
        }
    }
}

void PayslipLayout::load(const ProfileFile& settings, Kind kind, bool applyNow) {
    setDefaults(kind);
    const std::string codes = codeSection(kind);
    for (int g = firstGroup(kind); g < 4; ++g) {
        auto& list = lists_[static_cast<std::size_t>(g)];
        for (std::size_t k = 0; k < list.size(); ++k)
            list[k].code = settings.readString(codes, positionKey(g, static_cast<int>(k)), list[k].code);
        for (int p = 0; p < kPayForms; ++p) {
            const std::string section = useSection(kind, p + 1);
            if (!settings.value(section, kGroupKeys[g]))
                continue; // the default use string stays
            const std::string use = settings.readString(section, kGroupKeys[g], "");
            for (std::size_t k = 0; k < list.size(); ++k)
                list[k].used[static_cast<std::size_t>(p)] = k < use.size() && use[k] == '1';
        }
    }
    addLaterDeductions(lists_[index(LayoutGroup::Deduction)]);
    if (applyNow)
        apply();
}

void PayslipLayout::apply() {
    for (int p = 0; p < kPayForms; ++p) {
        for (int g = 0; g < 4; ++g) {
            auto& active = active_[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)];
            const auto& list = lists_[static_cast<std::size_t>(g)];
            active.assign(list.size(), "F");
            // A bonus period has no attendance rows anywhere.
            if (kind_ == Kind::Bonus && g == 0)
                continue;
            for (std::size_t k = 0; k < list.size(); ++k)
                if (list[k].used[static_cast<std::size_t>(p)])
                    active[k] = list[k].code;
        }
    }
}

void PayslipLayout::store(ProfileFile& settings, const SettingsRecord& names) const {
    const std::string codes = codeSection(kind_);
    for (int g = firstGroup(kind_); g < 4; ++g) {
        const auto& list = lists_[static_cast<std::size_t>(g)];
        for (std::size_t k = 0; k < list.size(); ++k) {
            std::string code = list[k].code;
            // A free item named by its display name is written under its
            // catalogue code. A code that already is a catalogue code stays:
            // another item may now carry its catalogue name as display name.
            if (g > 0 && code.size() > 1 && !findItem(static_cast<ItemGroup>(g), code)) {
                for (const CatalogueItem& item : catalogueList(static_cast<ItemGroup>(g))) {
                    if (isFreeItem(item) &&
                        displayName(static_cast<ItemGroup>(g), item.code, names) == code.substr(1)) {
                        code = item.code;
                        break;
                    }
                }
            }
            settings.writeString(codes, positionKey(g, static_cast<int>(k)), code);
        }
    }
    for (int p = 0; p < kPayForms; ++p) {
        for (int g = firstGroup(kind_); g < 4; ++g) {
            std::string use;
            for (const LayoutEntry& e : lists_[static_cast<std::size_t>(g)])
                use += e.used[static_cast<std::size_t>(p)] ? '1' : '0';
            settings.writeString(useSection(kind_, p + 1), kGroupKeys[g], use);
        }
    }
}

const std::string& PayslipLayout::activeCode(int payForm, LayoutGroup group, int position) const {
    if (payForm < 1 || payForm > kPayForms)
        throw std::out_of_range("pay form must be 1..3");
    return active_[static_cast<std::size_t>(payForm - 1)][index(group)].at(static_cast<std::size_t>(position));
}

void PayslipLayout::moveEntry(LayoutGroup group, int from, int to) {
    auto& list = lists_[index(group)];
    LayoutEntry moving = list.at(static_cast<std::size_t>(from));
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, moving);
}

bool PaymentItemInLayout(const PayslipLayout& layout, const SettingsRecord& names,
                         std::string_view name, int payForm) {
    return itemInLayout(layout, names, LayoutGroup::Payment, name, payForm);
}

bool DeductionItemInLayout(const PayslipLayout& layout, const SettingsRecord& names,
                           std::string_view name, int payForm) {
    return itemInLayout(layout, names, LayoutGroup::Deduction, name, payForm);
}

bool IsVariableRowOfPayForm(const PayslipLayout& layout, const SettingsRecord& names, int payForm,
                            std::string_view rowLabel) {
    // 変動手当 and 変動控除 are names 3..5 and 9..11 of the free names; その他 12..14.
    static constexpr struct {
        std::size_t name;
        LayoutGroup group;
    } kVariable[] = {{3, LayoutGroup::Payment},    {4, LayoutGroup::Payment},    {5, LayoutGroup::Payment},
                     {9, LayoutGroup::Deduction},  {10, LayoutGroup::Deduction}, {11, LayoutGroup::Deduction},
                     {12, LayoutGroup::Other},     {13, LayoutGroup::Other},     {14, LayoutGroup::Other}};
    for (const auto& v : kVariable) {
        if (names.freeNames[v.name] == rowLabel)
            return itemInLayout(layout, names, v.group, rowLabel, payForm);
    }
    return false;
}

} // namespace paydesk
