#pragma once

#include "EraCalendar.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// The yearly payroll data file: a 128-byte header and fifteen period blocks,
// one file per era year in the data folder.
namespace paydesk {

inline constexpr std::size_t kFileHeaderSize = 128;
inline constexpr std::size_t kPeriodBlockSize = 95120;
inline constexpr int kPeriodCount = 15;
inline constexpr std::size_t kYearlyFileSize = kFileHeaderSize + kPeriodCount * kPeriodBlockSize;

// "令和8年給与･賞与.dat" (UTF-8): era name, era year without padding.
std::string yearlyFileName(const EraYear& era);
// The name for a date, by the pattern ggge"年給与･賞与.dat".
std::string yearlyFileName(const Date& date);

// Era name and year read back from a yearly file name; none for another name.
std::optional<EraYear> parseYearlyFileName(std::string_view fileName);

// Creates the file complete and zero-filled when no file of that name
// exists; an existing file is left untouched. The file appears whole or not
// at all.
void createYearlyFile(const std::filesystem::path& path);

} // namespace paydesk
