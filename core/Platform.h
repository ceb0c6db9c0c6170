#pragma once

#include <filesystem>
#include <vector>

// Where the program keeps and finds its files on this platform.
namespace paydesk {

// The user's home folder: $HOME, or the password database's entry.
std::filesystem::path homeFolder();

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::filesystem::path dataHome();

// The per-installation settings folder: <data home>/Tesmar/Paydesk3/.
std::filesystem::path settingsFolder();

// Folder of the running executable.
std::filesystem::path executableDir();

// Folders searched for the reference table files, in order: beside the
// executable, then the installed data folder.
std::vector<std::filesystem::path> referenceTableDirs();

} // namespace paydesk
