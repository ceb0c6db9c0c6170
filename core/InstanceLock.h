#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The lock file of the single-instance rule, for the program and for a tool
// that runs beside it: its name and place ("Paydesk3-<uid>-<12 hex digits of
// the SHA-1 of the settings folder>.lock" in the user's own runtime folder),
// whether the program holds it, and taking it for the time of a restore so
// that the program cannot start meanwhile.
namespace paydesk {

// SHA-1 of the bytes, 40 lower-case hex digits.
std::string sha1Hex(std::string_view bytes);

// The instance name for a settings folder.
std::string instanceName(const std::filesystem::path& settingsFolder);

// Where the lock and the raise socket live: $XDG_RUNTIME_DIR when it is set,
// else the settings folder (made private if need be).
std::filesystem::path lockFolder(const std::filesystem::path& settingsFolder);

// The lock file of the program that uses this settings folder.
std::filesystem::path instanceLockFile(const std::filesystem::path& settingsFolder);

// Whether a running process holds the lock file: it keeps an exclusive
// flock on it while it runs. A lock left by a crashed process is not held.
bool instanceRunning(const std::filesystem::path& lockFile);

// The lock, held by this process until destroyed. The file carries this
// process's id, name and host, as the program writes them, so the program
// sees a live owner and refuses to start.
class HeldInstanceLock {
public:
    // None when a running process holds it; a stale file is taken over.
    static std::optional<HeldInstanceLock> take(const std::filesystem::path& lockFile);

    HeldInstanceLock(HeldInstanceLock&& other) noexcept;
    HeldInstanceLock& operator=(HeldInstanceLock&&) = delete;
    HeldInstanceLock(const HeldInstanceLock&) = delete;
    ~HeldInstanceLock();

private:
    HeldInstanceLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
};

} // namespace paydesk
