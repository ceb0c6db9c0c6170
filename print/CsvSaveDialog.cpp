#include "CsvSaveDialog.h"

#include <QFileDialog>

namespace paydesk {

CsvSaveRequest csvSaveRequest(const std::filesystem::path& folder, const char* defaultName) {
    return CsvSaveRequest{QStringLiteral("CSVファイルの出力先を指定"),
                          QStringLiteral("CSVﾌｧｲﾙ (*.csv)"), QStringLiteral("csv"),
                          folder / defaultName};
}

std::optional<std::filesystem::path> chooseCsvFile(QWidget* parent, const CsvSaveRequest& request) {
    QFileDialog dialog(parent, request.title,
                       QString::fromStdString(request.defaultPath.parent_path().string()),
                       request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The overwrite question is ours, asked per file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(QString::fromStdString(request.defaultPath.filename().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

} // namespace paydesk
