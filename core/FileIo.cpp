#include "FileIo.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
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

namespace {

std::mutex tokenMutex;
std::deque<std::uint64_t> queuedTokens;

std::uint64_t nextToken() {
    {
        std::lock_guard<std::mutex> guard(tokenMutex);
        if (!queuedTokens.empty()) {
            std::uint64_t t = queuedTokens.front();
            queuedTokens.pop_front();
            return t;
        }
    }
    std::uint64_t t = 0;
    if (::getrandom(&t, sizeof t, 0) != static_cast<ssize_t>(sizeof t)) {
        static std::atomic<std::uint64_t> counter{0};
        t = static_cast<std::uint64_t>(::time(nullptr)) * 1000003u + counter.fetch_add(1);
    }
    return t;
}

constexpr std::string_view kTempSuffix = ".tmp";

std::string tempPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

// Opens a new temporary file beside the target: O_EXCL never follows a link
// and never reuses a file someone else made; a taken name means another one.
int openTemporary(const std::filesystem::path& target, std::filesystem::path& temp) {
    for (int attempt = 0;; ++attempt) {
        temp = temporaryFileName(target, nextToken());
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST || attempt >= 100)
            throw IoError(temp, "", errno);
    }
}

// Temporary files of this target left by a writer that no longer runs (a
// kill -9 or a power cut between creating and renaming). Only regular files
// of this user are touched; a link is removed, never followed.
void removeStaleTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::string prefix = tempPrefix(target);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(kTempSuffix))
            continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        long pid = 0;
        auto [p, perr] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (perr != std::errc() || p == rest.data() || *p != '-' || pid <= 0)
            continue;
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && st.st_uid == ::geteuid() &&
            (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlink(it->path().c_str());
    }
}

} // namespace

std::filesystem::path temporaryFileName(const std::filesystem::path& target, std::uint64_t token) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(token));
    return target.parent_path() / (tempPrefix(target) + suffix + std::string(kTempSuffix));
}

void queueTemporaryTokensForTesting(std::vector<std::uint64_t> tokens) {
    std::lock_guard<std::mutex> guard(tokenMutex);
    queuedTokens.assign(tokens.begin(), tokens.end());
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // New files are private; an existing one keeps narrower bits.
    mode_t mode = 0600;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // The owner's write bit is checked as such because root would write
        // through a missing one.
        if ((st.st_mode & S_IWUSR) == 0 || (::geteuid() != 0 && ::access(path.c_str(), W_OK) != 0))
            throw IoError(path, "", EACCES);
        mode = st.st_mode & 0600;
    } else if (errno != ENOENT) {
        throw IoError(path, "", errno);
    }

    std::filesystem::path temp;
    int fd = openTemporary(path, temp);
    try {
        if (::fchmod(fd, mode) != 0)
            throw IoError(temp, "", errno);
        writeAll(fd, bytes, temp);
        if (::fsync(fd) != 0)
            throw IoError(temp, "", errno);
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
    removeStaleTemporaries(path);
}

void createPrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder.lexically_normal()) {
        if (part.empty())
            continue;
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) == 0)
            continue; // 0700 with the umask can only be narrower
        if (errno != EEXIST)
            throw IoError(partial, "", errno);
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        throw IoError(folder, "", errno);
    if (!S_ISDIR(st.st_mode))
        throw IoError(folder, "", ENOTDIR);
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid() &&
        ::chmod(folder.c_str(), st.st_mode & 0700) != 0)
        throw IoError(folder, "", errno);
}

FolderLock::FolderLock(const std::filesystem::path& file, int waitMs) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        throw IoError(folder, "", errno);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            fd_ = -1;
            if (err == EWOULDBLOCK)
                throw IoError(
                    file,
                    "他の処理がデータファイルを使用中です。しばらくしてから再度実行して下さい。",
                    EBUSY);
            throw IoError(file, "", err);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // closing releases the lock
}

} // namespace paydesk
