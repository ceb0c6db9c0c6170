#include "InstanceLock.h"

#include "FileIo.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace paydesk {

namespace fs = std::filesystem;

namespace {

std::uint32_t rotl(std::uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// Takes an exclusive lock as the program's lock file does: flock for the
// local machine and a record lock for network file systems.
bool lockExclusively(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLK, &record);
    return true;
}

std::string processName() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

std::string sha1Hex(std::string_view bytes) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string msg(bytes);
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    msg += '\x80';
    while (msg.size() % 64 != 56)
        msg += '\0';
    for (int i = 7; i >= 0; --i)
        msg += static_cast<char>((bits >> (i * 8)) & 0xFF);
    for (std::size_t chunk = 0; chunk < msg.size(); chunk += 64) {
        std::array<std::uint32_t, 80> w{};
        for (int i = 0; i < 16; ++i)
            for (int b = 0; b < 4; ++b)
                w[i] = (w[i] << 8) |
                       static_cast<unsigned char>(msg[chunk + static_cast<std::size_t>(i * 4 + b)]);
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint32_t v : h)
        for (int i = 7; i >= 0; --i)
            out += kHex[(v >> (i * 4)) & 0xF];
    return out;
}

std::string instanceName(const fs::path& settingsFolder) {
    return "Paydesk3-" + std::to_string(::getuid()) + "-" +
           sha1Hex(settingsFolder.string()).substr(0, 12);
}

fs::path lockFolder(const fs::path& settingsFolder) {
    // The runtime folder is the user's alone (0700, made by the session);
    // without one the lock stays in the settings folder, never in a shared
    // place where another user could hold it first.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && runtime[0] == '/' && fs::is_directory(runtime, ec))
        return fs::path(runtime);
    try {
        createPrivateFolder(settingsFolder);
    } catch (const IoError&) {
        // Locking there then fails and the program does not start twice.
    }
    return settingsFolder;
}

fs::path instanceLockFile(const fs::path& settingsFolder) {
    return lockFolder(settingsFolder) / (instanceName(settingsFolder) + ".lock");
}

bool instanceRunning(const fs::path& lockFile) {
    int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The running program holds an exclusive flock; a shared one cannot be
    // had meanwhile, whichever process asks.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::optional<HeldInstanceLock> HeldInstanceLock::take(const fs::path& lockFile) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (!lockExclusively(fd)) {
                ::close(fd);
                return std::nullopt;
            }
            const std::string contents =
                std::to_string(::getpid()) + "\n" + processName() + "\n" + hostName() + "\n";
            if (::write(fd, contents.data(), contents.size()) !=
                static_cast<ssize_t>(contents.size())) {
                const int err = errno;
                ::unlink(lockFile.c_str());
                ::close(fd);
                throw IoError(lockFile, "", err);
            }
            return HeldInstanceLock(lockFile, fd);
        }
        if (errno != EEXIST)
            throw IoError(lockFile, "", errno);
        if (instanceRunning(lockFile))
            return std::nullopt;
        // Left behind by a process that ended without removing it.
        ::unlink(lockFile.c_str());
    }
    return std::nullopt;
}

HeldInstanceLock::HeldInstanceLock(HeldInstanceLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_) {
    other.fd_ = -1;
}

HeldInstanceLock::~HeldInstanceLock() {
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
}

} // namespace paydesk
