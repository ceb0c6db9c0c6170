#pragma once

#include "SettingsStore.h"

#include <string>
#include <string_view>
#include <vector>

// The payroll item catalogue: the ordered items of the four groups with
// their codes, the settings key of each renamable name and the record value
// each one shows. Codes are code page 932 text, a kind letter ("F" fixed,
// "V" variable) followed by the catalogue name; "F" alone is a spacer.
namespace paydesk {

enum class ItemGroup { Attendance, Payment, Deduction, Other };

struct CatalogueItem {
    std::string code;        // code page 932
    const char* nameKey;     // settings key of the display name; null when fixed
    int valueIndex;          // Attendance / Payment / Deduction index; Other 0..2; -1 spacer

    bool isSpacer() const { return code.size() == 1; }
    char kind() const { return code.empty() ? 'F' : code[0]; }
    // The catalogue name, without the kind letter.
    std::string_view name() const { return std::string_view(code).substr(1); }
};

// The items of a group in catalogue order (16, 18, 20 and 3 entries; a layout
// keeps 16, 18, 18 and 3 positions).
const std::vector<CatalogueItem>& catalogueList(ItemGroup group);

// The two variable payment items only bonus periods use: 賞与 and 役員報酬.
const std::vector<CatalogueItem>& bonusPaymentItems();

// The item of a group with this code, or null.
const CatalogueItem* findItem(ItemGroup group, std::string_view code);

// Current display name of an item of the group: the name the settings give a
// renamable item, else its catalogue name. Items are resolved within their
// own group, so 休日普通残業 of the attendance and of the payments stay apart.
std::string displayName(ItemGroup group, std::string_view code, const SettingsRecord& settings);

// The kind letter followed by the current display name for a renamable item;
// any other code unchanged.
std::string displayCode(ItemGroup group, std::string_view code, const SettingsRecord& settings);

// The input check code of an attendance entry named by its display name:
// 52 (two digits, two decimals) for the day items, 62 (hours) for the rest.
int attendanceCheckCode(std::string_view displayNameCp932, const SettingsRecord& settings);

// A display name names a time item when it contains 時間 or 残業.
bool isTimeItem(std::string_view displayNameCp932);

// True when the code page 932 text contains the other one, matched on
// character boundaries only.
bool containsText(std::string_view haystack, std::string_view needle);

} // namespace paydesk
