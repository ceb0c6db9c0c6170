#pragma once

#include "EraCalendar.h"
#include "Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The yearly payroll data file: a 128-byte header and fifteen period blocks,
// one file per era year in the data folder. Every change replaces the whole
// file atomically, so a crash or a full disk leaves the previous file intact;
// the bytes and the size are those of the fixed layout.
namespace paydesk {

inline constexpr std::size_t kFileHeaderSize = 128;
inline constexpr std::size_t kPeriodBlockSize = kBlockSize;
inline constexpr int kPeriodCount = 15;
inline constexpr std::size_t kYearlyFileSize = kFileHeaderSize + kPeriodCount * kPeriodBlockSize;
static_assert(kYearlyFileSize == 1426928);

// Byte offset of period p (1..15) in the file.
std::size_t periodOffset(int period);

// The file header: which periods are saved, and the bonus payment dates.
class FileHeader {
public:
    bool saved(int period) const;
    void setSaved(int period, bool saved);
    // Bonus k = 1..3 (periods 13..15); month 0 = not set.
    std::int32_t bonusMonth(int bonus) const;
    std::int32_t bonusDay(int bonus) const;
    void setBonusDate(int bonus, std::int32_t month, std::int32_t day);

    std::array<std::uint8_t, kFileHeaderSize>& bytes() { return bytes_; }
    const std::array<std::uint8_t, kFileHeaderSize>& bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, kFileHeaderSize> bytes_{};
};

// "令和8年給与･賞与.dat" (UTF-8): era name, era year without padding.
std::string yearlyFileName(const EraYear& era);
// The name for a date, by the pattern ggge"年給与･賞与.dat".
std::string yearlyFileName(const Date& date);
// The file of the calendar year before the given era year, named as the era
// calendar names that year's end (令和1 -> 平成30).
std::string previousYearFileName(const EraYear& era);
// That file beside the given yearly file; empty when the given name is not
// a yearly file's.
std::filesystem::path previousYearFile(const std::filesystem::path& yearFile);

// Era name and year read back from a yearly file name; none for another name.
std::optional<EraYear> parseYearlyFileName(std::string_view fileName);

// Creates the file complete and zero-filled when no file of that name
// exists; an existing file is left untouched.
void createYearlyFile(const std::filesystem::path& path);

// Reads the header; a header whose flags or bonus dates are out of range is
// refused as damaged data (IoError naming the file and the field).
FileHeader readHeader(const std::filesystem::path& path);

// Refuses damaged data in a period read from the file: an IoError (EINVAL)
// whose reason names the period, the employee slot and the field. Checks the
// basic info and, with employees, the employee records of the slots in use;
// with values, also their attendance, payment and deduction records.
void validatePeriod(const PeriodBlock& block, const std::filesystem::path& file, int period,
                    bool employees = true, bool values = true);
void validateHeader(const FileHeader& header, const std::filesystem::path& file);
// The checks of one employee record; where ("期間 4 の社員 7 ") opens the
// message.
void validateEmployee(const EmployeeRecord& employee, const std::filesystem::path& file,
                      const std::string& where);

// Marks the period saved in the header and writes the header and the block.
// The header written is the given one with the other periods' saved flags as
// the file holds them, so that a period another writer saved meanwhile stays
// saved; the given header becomes the header written.
void savePeriod(const std::filesystem::path& path, FileHeader& header, int period,
                const PeriodBlock& block);

// Reads the whole block of the period (the header is not reread). The loaders
// refuse damaged data (see validatePeriod); the block is then left unchanged.
void loadPeriod(const std::filesystem::path& path, int period, PeriodBlock& block);

// Reads only the period basic info of the period into the block.
void readBasicInfo(const std::filesystem::path& path, int period, PeriodBlock& block);

// Reads the period basic info and the employee records of the period.
void readCarryOver(const std::filesystem::path& path, int period, PeriodBlock& block);

// Clears the period's saved flag (and a bonus's payment date), zeroes the
// block in memory and writes both; other flags as for savePeriod.
void deletePeriod(const std::filesystem::path& path, FileHeader& header, int period,
                  PeriodBlock& block);

} // namespace paydesk
