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
// where it started, the operator is told what was being done, the file and
// why (see fileErrorText). The reason is Japanese (UTF-8): the given one, or
// the system's error number in words when none is given.
class IoError : public std::runtime_error {
public:
    IoError(const std::filesystem::path& path, std::string_view reason, int errorCode);
    int errorCode() const { return errorCode_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path path_;
    int errorCode_;
    std::string reason_;
};

// The system's error number in Japanese words (UTF-8), with the number.
std::string systemReason(int errorCode);

// The operator's message for a failed operation: the operation ("保存でき
// ませんでした。"), then for a file error the file and the reason, else the
// error's own text; lines separated by "\r" as in every message box.
std::string fileErrorText(std::string_view operation, const std::exception& error);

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
