#include "YearlyDataFile.h"

#include "FileIo.h"
#include "ProfileFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace paydesk {
namespace {

constexpr std::string_view kSuffix = "年給与･賞与.dat";

void checkPeriod(int period) {
    if (period < 1 || period > kPeriodCount)
        throw std::out_of_range("period must be 1..15");
}

void checkBonus(int bonus) {
    if (bonus < 1 || bonus > 3)
        throw std::out_of_range("bonus must be 1..3");
}

// The whole current file, which must be a yearly data file.
std::string readYearlyFile(const std::filesystem::path& path) {
    std::optional<std::string> data = readWholeFile(path);
    if (!data)
        throw IoError(path, "", ENOENT);
    if (data->size() != kYearlyFileSize)
        throw IoError(path, "年度データファイルではありません(大きさが違います)。", EINVAL);
    return std::move(*data);
}

void putHeaderAndBlock(std::string& file, const FileHeader& header, int period,
                       const PeriodBlock& block) {
    std::memcpy(file.data(), header.bytes().data(), kFileHeaderSize);
    std::memcpy(file.data() + periodOffset(period), block.bytes().data(), kPeriodBlockSize);
}

} // namespace

std::size_t periodOffset(int period) {
    checkPeriod(period);
    return kFileHeaderSize + static_cast<std::size_t>(period - 1) * kPeriodBlockSize;
}

bool FileHeader::saved(int period) const {
    checkPeriod(period);
    return bytes_[7 + static_cast<std::size_t>(period)] == 1;
}

void FileHeader::setSaved(int period, bool saved) {
    checkPeriod(period);
    bytes_[7 + static_cast<std::size_t>(period)] = saved ? 1 : 0;
}

std::int32_t FileHeader::bonusMonth(int bonus) const {
    checkBonus(bonus);
    std::int32_t v;
    std::memcpy(&v, bytes_.data() + 24 + 4 * (bonus - 1), 4);
    return v;
}

std::int32_t FileHeader::bonusDay(int bonus) const {
    checkBonus(bonus);
    std::int32_t v;
    std::memcpy(&v, bytes_.data() + 36 + 4 * (bonus - 1), 4);
    return v;
}

void FileHeader::setBonusDate(int bonus, std::int32_t month, std::int32_t day) {
    checkBonus(bonus);
    std::memcpy(bytes_.data() + 24 + 4 * (bonus - 1), &month, 4);
    std::memcpy(bytes_.data() + 36 + 4 * (bonus - 1), &day, 4);
}

std::string yearlyFileName(const EraYear& era) {
    return era.eraName + std::to_string(era.year) + std::string(kSuffix);
}

std::string yearlyFileName(const Date& date) {
    return formatEraDate("ggge\"年給与･賞与.dat\"", date);
}

std::string previousYearFileName(const EraYear& era) {
    std::optional<int> year = gregorianYear(era.eraName, era.year);
    if (!year)
        throw std::invalid_argument("unknown era");
    return yearlyFileName(Date{*year - 1, 12, 31});
}

std::optional<EraYear> parseYearlyFileName(std::string_view name) {
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix))
        return std::nullopt;
    name.remove_suffix(kSuffix.size());
    // The era name is two kanji, three bytes each in UTF-8; a blank may pad
    // a one-digit year ("%2d" names of the year list).
    constexpr std::size_t kEraBytes = 6;
    if (name.size() <= kEraBytes)
        return std::nullopt;
    std::string era(name.substr(0, kEraBytes));
    std::string_view digits = name.substr(kEraBytes);
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    std::optional<int> year = parseInt32(digits);
    if (!year || *year < 1 || !gregorianYear(era, *year))
        return std::nullopt;
    return EraYear{era, *year};
}

void createYearlyFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return;
    writeFileAtomically(path, std::string(kYearlyFileSize, '\0'));
}

FileHeader readHeader(const std::filesystem::path& path) {
    FileHeader header;
    readRange(path, 0, header.bytes());
    return header;
}

void savePeriod(const std::filesystem::path& path, FileHeader& header, int period,
                const PeriodBlock& block) {
    // The caller's header changes only once the file holds the new state.
    std::string file = readYearlyFile(path);
    FileHeader updated = header;
    updated.setSaved(period, true);
    putHeaderAndBlock(file, updated, period, block);
    writeFileAtomically(path, file);
    header = updated;
}

void loadPeriod(const std::filesystem::path& path, int period, PeriodBlock& block) {
    readRange(path, periodOffset(period), block.bytes());
}

void readBasicInfo(const std::filesystem::path& path, int period, PeriodBlock& block) {
    readRange(path, periodOffset(period),
              std::span<std::uint8_t>(block.bytes()).first(kBasicInfoSize));
}

void readCarryOver(const std::filesystem::path& path, int period, PeriodBlock& block) {
    readRange(path, periodOffset(period),
              std::span<std::uint8_t>(block.bytes()).first(kAttendanceOffset));
}

void deletePeriod(const std::filesystem::path& path, FileHeader& header, int period,
                  PeriodBlock& block) {
    std::string file = readYearlyFile(path);
    FileHeader updated = header;
    updated.setSaved(period, false);
    if (period > 12)
        updated.setBonusDate(period - 12, 0, 0);
    PeriodBlock empty;
    putHeaderAndBlock(file, updated, period, empty);
    writeFileAtomically(path, file);
    header = updated;
    block.clear();
}

} // namespace paydesk
