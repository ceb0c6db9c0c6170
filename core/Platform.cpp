#include "Platform.h"

#include "Version.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace paydesk {

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return home;
}

std::filesystem::path dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    return homeFolder() / ".local" / "share";
}

std::filesystem::path settingsFolder() {
    return dataHome() / "Tesmar" / "Paydesk3" / "";
}

std::filesystem::path executableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::vector<std::filesystem::path> referenceTableDirs() {
    return {executableDir(), std::filesystem::path(PAYDESK_DATADIR)};
}

} // namespace paydesk
