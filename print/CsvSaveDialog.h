#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

// The save dialog of the CSV exports (CSVファイルの出力先を指定).
namespace paydesk {

struct CsvSaveRequest {
    QString title;  // "CSVファイルの出力先を指定"
    QString filter; // "CSVﾌｧｲﾙ (*.csv)"
    QString defaultSuffix;
    std::filesystem::path defaultPath; // the default name in the settings folder
};

// Asks for the file; none when cancelled.
using CsvFileChooser =
    std::function<std::optional<std::filesystem::path>(QWidget* parent, const CsvSaveRequest&)>;

// The request for a default file name (UTF-8) in the folder.
CsvSaveRequest csvSaveRequest(const std::filesystem::path& folder, const char* defaultName);

// The standard file dialog.
std::optional<std::filesystem::path> chooseCsvFile(QWidget* parent, const CsvSaveRequest& request);

} // namespace paydesk
