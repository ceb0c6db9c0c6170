#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace paydesk {

// A failed open, read, write or close. The operation that raised it stops;
// the application's default error box shows the text.
class IoError : public std::runtime_error {
public:
    IoError(const std::filesystem::path& path, std::string_view what, int errorCode);
    int errorCode() const { return errorCode_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int errorCode_;
};

using Bytes = std::vector<std::uint8_t>;

// Reads a whole file; none when it does not exist. Other failures throw.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Reads exactly out.size() bytes at the offset. A missing file or a short
// read throws.
void readRange(const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> out);

// Replaces the file's contents so that a crash or a full disk leaves either
// the old contents or the new ones, never a mixture: the bytes go to a
// temporary file beside it, are flushed to the disk, and the temporary file
// is renamed over the old one. The old file's permission bits are kept.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace paydesk
