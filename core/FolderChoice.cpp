#include "FolderChoice.h"

#include "Backup.h"
#include "Codec.h"
#include "Messages.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace paydesk {

namespace fs = std::filesystem;

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isRemovableMount(std::string_view root) {
    for (std::string_view place : {"/media/", "/run/media/"})
        if (startsWith(root, place))
            return true;
    return false;
}

bool isNetworkType(std::string_view type) {
    static constexpr std::array<std::string_view, 12> kTypes = {
        "nfs",        "nfs4",  "cifs",       "smb3", "smbfs", "sshfs",
        "fuse.sshfs", "davfs", "fuse.davfs", "afs",  "ceph",  "glusterfs"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

// A folder without a trailing separator, "/" itself excepted.
fs::path plain(const fs::path& folder) {
    fs::path p = folder.lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Number of components of drive that start folder, or 0 when it does not.
std::size_t prefixLength(const fs::path& drive, const fs::path& folder) {
    auto d = drive.begin();
    auto f = folder.begin();
    std::size_t n = 0;
    for (; d != drive.end(); ++d, ++f, ++n) {
        if (d->empty())
            continue; // a trailing separator
        if (f == folder.end() || *d != *f)
            return 0;
    }
    return n;
}

} // namespace

std::vector<Drive> chooseDrives(const fs::path& home, const std::vector<Volume>& volumes) {
    std::vector<Drive> drives;
    drives.push_back({plain(home), plain(home).string() + " [ホーム]", DriveKind::Home});
    std::string rootName = "システム";
    for (const Volume& v : volumes)
        if (v.rootPath == "/" && !v.name.empty())
            rootName = v.name;
    drives.push_back({"/", "/ [" + rootName + "]", DriveKind::Root});
    for (const Volume& v : volumes) {
        DriveKind kind;
        if (isNetworkType(v.fileSystemType))
            kind = DriveKind::Network;
        else if (isRemovableMount(v.rootPath))
            kind = DriveKind::Removable;
        else
            continue;
        std::string name = v.name;
        if (!v.ready || name.empty())
            name = v.ready ? fs::path(v.rootPath).filename().string() : "?????";
        drives.push_back({plain(v.rootPath), plain(v.rootPath).string() + " [" + name + "]", kind});
    }
    return drives;
}

namespace {

// Calls the function with the name of each folder listed under a folder
// (at the root, not the kernel's views of processes and devices, which hold
// nothing to keep) until it returns false.
template <typename Visit>
void visitSubfolders(const fs::path& folder, Visit visit) {
    const bool atRoot = plain(folder) == "/";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (atRoot && (name == "proc" || name == "sys" || name == "dev"))
            continue;
        if (!visit(std::move(name)))
            return;
    }
}

} // namespace

std::vector<std::string> subfolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    visitSubfolders(folder, [&](std::string name) {
        names.push_back(std::move(name));
        return true;
    });
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowerAscii(a), lb = lowerAscii(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

bool hasSubfolders(const fs::path& folder) {
    bool found = false;
    visitSubfolders(folder, [&](const std::string&) {
        found = true;
        return false;
    });
    return found;
}

FolderWalk walkToFolder(const std::vector<Drive>& drives, const fs::path& folder) {
    FolderWalk walk;
    const fs::path target = plain(folder);
    std::size_t best = 0;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const std::size_t n = prefixLength(drives[i].path, target);
        if (n > best) {
            best = n;
            walk.drive = i;
        }
    }
    if (drives.empty())
        return walk;
    fs::path at = drives[walk.drive].path;
    walk.chain.push_back(at);
    std::error_code ec;
    if (!fs::is_directory(at, ec))
        return walk;
    for (const fs::path& part : target.lexically_relative(at)) {
        if (part == ".")
            continue;
        const std::vector<std::string> names = subfolderNames(at);
        auto match = std::find(names.begin(), names.end(), part.string());
        if (match == names.end())
            match = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
                return lowerAscii(name) == lowerAscii(part.string());
            });
        if (match == names.end())
            return walk;
        at /= *match;
        walk.chain.push_back(at);
    }
    walk.complete = true;
    return walk;
}

FolderChoice::FolderChoice(fs::path startFolder, fs::path home)
    : start_(startFolder.is_absolute() ? plain(startFolder) : plain(home)) {}

std::string FolderChoice::missingStartText() const {
    return "指定フォルダ[" + start_.string() + "]がありません。";
}

void FolderChoice::select(const fs::path& folder) {
    current_ = plain(folder);
    dataExists_ = folderHoldsData(current_);
}

std::string FolderChoice::currentText() const {
    const std::string s = current_.string();
    return s.empty() || s.back() == '/' ? s : s + "/";
}

std::string FolderChoice::statusText() const {
    return "ﾌｫﾙﾀﾞ：" + current_.string();
}

bool FolderChoice::makeFolder(std::string_view name, MessageBox& messages) {
    const bool usable = !name.empty() && name != "." && name != ".." &&
                        name.find('/') == std::string_view::npos &&
                        name.find('\0') == std::string_view::npos && !current_.empty();
    const fs::path folder = current_ / std::string(name);
    if (!usable || ::mkdir(folder.c_str(), 0700) != 0) {
        messages.error("フォルダー作成に失敗しました");
        return false;
    }
    start_ = folder;
    return true;
}

bool FolderChoice::accept(MessageBox& messages) {
    std::error_code ec;
    if (current_.empty() || !fs::is_directory(current_, ec)) {
        messages.error("指定フォルダはありません。");
        return false;
    }
    chosen_ = current_;
    return true;
}

} // namespace paydesk
