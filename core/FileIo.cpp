#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paydesk {

namespace {

std::string reasonText(std::string_view reason, int errorCode) {
    return reason.empty() ? systemReason(errorCode) : std::string(reason);
}

} // namespace

IoError::IoError(const std::filesystem::path& path, std::string_view reason, int errorCode)
    : std::runtime_error(path.string() + "\r" + reasonText(reason, errorCode)), path_(path),
      errorCode_(errorCode), reason_(reasonText(reason, errorCode)) {}

std::string systemReason(int errorCode) {
    // The operator reads Japanese; the C library's own texts are English
    // unless a Japanese locale happens to be installed.
    const char* text = nullptr;
    switch (errorCode) {
    case ENOENT: text = "ファイルまたはフォルダーが見つかりません。"; break;
    case EACCES:
    case EPERM: text = "アクセスが拒否されました。"; break;
    case EROFS: text = "書き込み禁止の場所です。"; break;
    case ENOSPC: text = "ディスクの空き容量が足りません。"; break;
    case EDQUOT: text = "ディスクの使用量の上限を超えました。"; break;
    case EFBIG: text = "ファイルが大き過ぎます。"; break;
    case EISDIR: text = "同じ名前のフォルダーがあります。"; break;
    case ENOTDIR: text = "パスの途中がフォルダーではありません。"; break;
    case EEXIST: text = "同じ名前のファイルがあります。"; break;
    case EIO: text = "入出力エラーが発生しました。"; break;
    case EBUSY:
    case EAGAIN: text = "ファイルが使用中です。"; break;
    case EMFILE:
    case ENFILE: text = "開いているファイルが多過ぎます。"; break;
    case ENAMETOOLONG: text = "ファイル名が長過ぎます。"; break;
    case ELOOP: text = "シンボリックリンクが多過ぎるか、リンクを辿れません。"; break;
    case EINVAL: text = "ファイルの内容が正しくありません。"; break;
    default: text = "システムエラーが発生しました。"; break;
    }
    return std::string(text) + "(エラー番号 " + std::to_string(errorCode) + ")";
}

std::string fileErrorText(std::string_view operation, const std::exception& error) {
    return std::string(operation) + "\r" + error.what();
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw IoError(path, "", errno);
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            throw IoError(path, "", err);
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

void readRange(const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(path, "", errno);
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd, out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            throw IoError(path, n < 0 ? "" : "ファイルが短過ぎます。", err);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

namespace {

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(path, "", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw IoError(temp, "", errno);
    try {
        writeAll(fd, bytes, temp);
        if (::fsync(fd) != 0)
            throw IoError(temp, "", errno);
        ::fchmod(fd, mode);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw IoError(temp, "", err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw IoError(path, "", err);
    }
    // The rename itself is durable only once the folder is flushed.
    int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace paydesk
