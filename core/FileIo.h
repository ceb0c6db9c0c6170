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

// The operation of a failed save, as every save reports it (UTF-8).
inline constexpr const char* kSaveFailed = "保存できませんでした。";

using Bytes = std::vector<std::uint8_t>;

// Reads a whole file; none when it does not exist. Other failures throw.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Reads exactly out.size() bytes at the offset. A missing file or a short
// read throws.
void readRange(const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> out);

// Replaces the file's contents so that a crash or a full disk leaves either
// the old contents or the new ones, never a mixture: the bytes go to a
// temporary file beside it, are flushed to the disk, and the temporary file
// is renamed over the old one. The temporary file has a name of its own,
// made exclusively and never through a link, so that neither a second writer
// nor a link planted by someone else can redirect the data; it is removed on
// failure, and temporary files a killed writer left behind are removed here.
// Files hold personal data: a new file is 0600 under any umask, an existing
// one keeps narrower permissions. A file without the owner's write permission
// is refused (EACCES), as opening it for writing would.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The name of a temporary file for the target, made of this process's id and
// the token. Public for the tests that plant links at such names.
std::filesystem::path temporaryFileName(const std::filesystem::path& target, std::uint64_t token);
// Test seam: the tokens of the next temporary names, in order; random ones
// follow once they are used up.
void queueTemporaryTokensForTesting(std::vector<std::uint64_t> tokens);

// Creates the folder and any missing parents as 0700 (whatever the umask) and
// narrows the folder itself to 0700 when it is wider. Throws IoError.
void createPrivateFolder(const std::filesystem::path& folder);

// An advisory lock on the folder of a file that serialises the writers of
// that folder (the program and paydesk-cli), so that one's read, change and
// write of a file never interleaves with another's. A second writer waits up
// to the given time, then gets an IoError naming the file. Released by the
// destructor.
class FolderLock {
public:
    static constexpr int kDefaultWaitMs = 5000;
    explicit FolderLock(const std::filesystem::path& file, int waitMs = kDefaultWaitMs);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace paydesk
