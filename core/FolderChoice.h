#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the folder dialog of backup and restore knows, without its widgets:
// the places it starts from ("drives"), the folders under a folder, the walk
// to the start folder, and the chosen folder with its checks and messages.
namespace paydesk {

class MessageBox;

// A mounted file system as the platform reports it.
struct Volume {
    std::string rootPath;
    std::string fileSystemType;
    std::string name; // its label; may be empty
    bool ready = true;
};

enum class DriveKind { Home, Root, Removable, Network };

struct Drive {
    std::filesystem::path path;
    std::string label; // "<path> [<name>]"
    DriveKind kind;
};

// The places offered: the home folder, the file system root, then each
// removable medium (mounted under /media or /run/media) and each network
// mount, in the order given. Other volumes are reached through the root.
std::vector<Drive> chooseDrives(const std::filesystem::path& home,
                                const std::vector<Volume>& volumes);

// The folders directly under a folder, sorted by name regardless of letter
// case; hidden ones included, the kernel's own folders at the root left out.
// An unreadable folder has none.
std::vector<std::string> subfolderNames(const std::filesystem::path& folder);
// Whether the folder has any folder to list.
bool hasSubfolders(const std::filesystem::path& folder);

// The walk from the drive holding a folder down to it: each folder on the
// way that exists, matched regardless of letter case when no exact match.
struct FolderWalk {
    std::size_t drive = 0;                    // index in the drives
    std::vector<std::filesystem::path> chain; // from the drive's folder down
    bool complete = false;                    // the whole path was found
};
FolderWalk walkToFolder(const std::vector<Drive>& drives, const std::filesystem::path& folder);

// The dialog's state: start folder, current folder, chosen folder.
class FolderChoice {
public:
    // A start folder that is empty or not absolute (a drive-letter path
    // taken over from the previous version) means the home folder.
    explicit FolderChoice(std::filesystem::path startFolder, std::filesystem::path home);

    const std::filesystem::path& startFolder() const { return start_; }
    // "指定フォルダ[...]がありません。" for the start folder.
    std::string missingStartText() const;

    // Selecting a folder in the tree.
    void select(const std::filesystem::path& folder);
    const std::filesystem::path& current() const { return current_; }
    // The current folder with a trailing separator.
    std::string currentText() const;
    // "ﾌｫﾙﾀﾞ：" and the current folder.
    std::string statusText() const;
    // The folder holds this program's settings file or a yearly data file.
    bool dataExists() const { return dataExists_; }

    // Creates a folder of that name in the current folder; on success it
    // becomes the start folder (the tree is built again to show it).
    bool makeFolder(std::string_view name, MessageBox& messages);

    // OK: the current folder must exist; it then becomes the chosen folder.
    bool accept(MessageBox& messages);
    const std::filesystem::path& chosen() const { return chosen_; }

private:
    std::filesystem::path start_;
    std::filesystem::path current_;
    std::filesystem::path chosen_;
    bool dataExists_ = false;
};

} // namespace paydesk
