#pragma once

#include "EraCalendar.h"

#include <string>
#include <string_view>

// Texts that name the program, its version and the open period (UTF-8).
namespace paydesk {

inline constexpr std::string_view kApplicationTitle = "Ordelia Paydesk3";

// "令和8年３月分給与" style period text of the caption: era name and year,
// then "%d月分給与", "・夏期賞与", "・冬季賞与" or "・" + the third bonus's name.
std::string periodText(const EraYear& era, int period, std::string_view tokuSyoyo);

// The main window caption while a period is open.
std::string mainCaption(const EraYear& era, int period, std::string_view tokuSyoyo);

// The fifteen entries of the period list: "１月分給与".."12月分給与",
// "夏期賞与", "冬期賞与", then the third bonus's name.
std::string periodListEntry(int period, std::string_view tokuSyoyo);

// Short version text from a four-part file version: its first character,
// ".", then its third and fifth characters ("3.0.1.0" gives "3.01").
std::string shortVersionText(std::string_view fileVersion);

} // namespace paydesk
