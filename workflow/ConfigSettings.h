#pragma once

#include "Records.h"
#include "SettingsStore.h"

#include <array>
#include <optional>
#include <string>

// What the common settings form edits, without the form: the values, the
// defaults it fills in, the checks of OK in their order and the storing.
// Texts are code page 932.
namespace paydesk {

enum class ConfigPage { CorpInfo, FreeItem, ItemName, Config };

struct ConfigValues {
    std::string companyName;
    int payday = 0;
    bool paydayNextMonth = false;
    double dailyHours = 0;
    double healthRate = 0;
    double nursingRate = 0;
    double pensionRate = 0;
    double fundRate = 0;
    double employmentRate = 0;
    double childSupportRate = 0; // 子ども・子育て支援金
    bool generalBusiness = true; // 一般事業所, else それ以外

    std::array<std::string, 15> freeNames; // 固定手当, 変動手当, 固定控除, 変動控除, その他
    std::string tokuSyoyo;
    std::array<bool, 12> kazei{};
    std::array<bool, 12> syaho{};
    std::array<std::string, 15> attendanceNames;
    std::array<std::string, 11> paymentNames;

    int timeStyle = 1;
    bool paymentHalfUp = false;   // HasuuSik 2, else 1 (round up)
    bool reductionHalfUp = false; // HasuuGen 2, else 0 (truncate)
    bool deductionHalfUp = false; // HasuuKou 2, else 0
    bool prnRuikei = true;
    bool use2kSatu = true;
};

// Employee shares in force today (令和8年度), percent.
inline constexpr double kEmploymentRateGeneral = 0.500; // 一般事業所
inline constexpr double kEmploymentRateOther = 0.600;   // 農林水産・清酒製造, 建設
inline constexpr double kNursingRate = 0.81;
inline constexpr double kPensionRate = 9.150;
// 子ども・子育て支援金, the same for every health insurer (from April 2026).
inline constexpr double kChildSupportRate = 0.115;

// Fills the rates a period has never had, straight into its basic info.
void applyRateDefaults(BasicInfo info);

ConfigValues configValues(const BasicInfo& info, const SettingsRecord& settings);

struct ConfigFailure {
    std::string message; // UTF-8
    ConfigPage page;
    std::string field;   // the control to focus, e.g. "edSikyubi", "edKintai03"
};

// The checks of OK in their order; none when everything may be stored.
std::optional<ConfigFailure> checkConfig(const ConfigValues& values);

// Stores into the basic info and the settings file, and updates the
// settings record. Returns whether a premium rate changed (health, nursing
// care, welfare pension, pension fund, 子ども・子育て支援金), which asks for the premiums of every
// employee to be set again.
bool storeConfig(const ConfigValues& values, const ConfigValues& shown, BasicInfo info,
                 SettingsRecord& record, const SettingsStore& settings);

// The rule for a changed attendance name (index 0..14): the seven hour
// items must keep 時間 or 残業 in their names, the others must not have
// them. The message (UTF-8) when the name breaks it.
std::optional<std::string> timeNameRule(int attendanceIndex, const std::string& name);

// The default names of the free items (and the third bonus) or of the
// attendance and payment items.
void resetFreeItems(ConfigValues& values);
void resetItemNames(ConfigValues& values);

} // namespace paydesk
