#pragma once

#include "FolderChoice.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace paydesk {

class MessageBox;
class SettingsStore;

// The folder dialog of backup and restore: a tree of the places a backup
// can go (home folder, file system root, removable media, network mounts)
// and their folders, opened at the folder of the last backup. Callers
// replace the caption; OK leaves the chosen folder.
class TfmFolder : public QDialog {
    Q_OBJECT
public:
    TfmFolder(const SettingsStore& settings, MessageBox& messages, QWidget* parent = nullptr);

    // The folder chosen with OK.
    std::filesystem::path chosenFolder() const { return choice_.chosen(); }

    // Builds the tree and selects the start folder (when shown).
    void FormActivate();
    // Selects the node of a folder, opening the tree down to it; false when
    // part of it is missing (the nearest existing folder is then selected).
    bool selectFolder(const std::filesystem::path& folder);
    void btMkDirClick();
    void bbOkClick();

    // How the name of a new folder is asked; tests answer without a box.
    void setNameAsker(std::function<std::optional<QString>()> ask) { askName_ = std::move(ask); }
    // The volumes offered besides home and root; by default the mounted ones.
    void setVolumes(std::function<std::vector<Volume>()> volumes) { volumes_ = std::move(volumes); }

    const FolderChoice& choice() const { return choice_; }
    QTreeWidget* tvFolder() const { return tvFolder_; }
    QLabel* lbDataExists() const { return lbDataExists_; }
    QLabel* StatusBar() const { return StatusBar_; }
    QPushButton* btMkDir() const { return btMkDir_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* addFolderItem(QTreeWidgetItem* parent, const std::filesystem::path& folder,
                                   const QString& text);
    void fillChildren(QTreeWidgetItem* item);
    void itemSelected(QTreeWidgetItem* item, QTreeWidgetItem* previous);

    const SettingsStore& settings_;
    MessageBox& messages_;
    FolderChoice choice_;
    std::vector<Drive> drives_;
    std::function<std::optional<QString>()> askName_;
    std::function<std::vector<Volume>()> volumes_;
    QTreeWidget* tvFolder_;
    QTreeWidgetItem* root_ = nullptr;
    QLabel* lbDataExists_;
    QLabel* StatusBar_;
    QPushButton* btMkDir_;
    QPushButton* bbOk_;
    QPushButton* bbCancel_;
};

} // namespace paydesk
