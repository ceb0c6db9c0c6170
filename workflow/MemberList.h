#pragma once

#include "Records.h"

#include <array>
#include <string>
#include <vector>

// The employee list's lines and orders, without the form. A line is code
// page 932 text whose fields stand at fixed byte positions (the print
// dialog reads the slot from the first three characters).
namespace paydesk {

// The editor's choice lists (UTF-8), by value - 1.
extern const std::array<const char*, 5> kCategoryNames;
extern const std::array<const char*, 3> kPayFormNames;
extern const std::array<const char*, 3> kStatusNames;

std::string memberLine(const PeriodBlock& period, int slot);

// Sort modes, one per header section.
enum class MemberSort { No = 1, Name, Category, PayForm, Status, BirthDate, Department, Dependents };

// The slots in use, in the order of the sort mode.
std::vector<int> sortedSlots(const PeriodBlock& period, MemberSort mode);

// The slot a line names (its first three characters).
int slotOfLine(const std::string& line);

} // namespace paydesk
