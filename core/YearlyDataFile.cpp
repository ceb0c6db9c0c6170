#include "YearlyDataFile.h"

#include "FileIo.h"
#include "ProfileFile.h"

namespace paydesk {
namespace {
constexpr std::string_view kSuffix = "年給与･賞与.dat";
}

std::string yearlyFileName(const EraYear& era) {
    return era.eraName + std::to_string(era.year) + std::string(kSuffix);
}

std::string yearlyFileName(const Date& date) {
    return formatEraDate("ggge\"年給与･賞与.dat\"", date);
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

} // namespace paydesk
