#include "TfmFolder.h"

#include "Codec.h"
#include "Messages.h"
#include "Platform.h"
#include "QtText.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace paydesk {

namespace fs = std::filesystem;

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kPlaceholderRole = Qt::UserRole + 1;

fs::path pathOf(const QTreeWidgetItem* item) {
    return item->data(0, kPathRole).toString().toStdString();
}

bool isPlaceholder(const QTreeWidgetItem* item) {
    return item->data(0, kPlaceholderRole).toBool();
}

std::vector<Volume> mountedVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        volumes.push_back({s.rootPath().toStdString(), s.fileSystemType().toStdString(),
                           s.name().toStdString(), s.isValid() && s.isReady()});
    return volumes;
}

QStyle::StandardPixmap driveIcon(DriveKind kind) {
    switch (kind) {
    case DriveKind::Home:
        return QStyle::SP_DirHomeIcon;
    case DriveKind::Root:
        return QStyle::SP_DriveHDIcon;
    case DriveKind::Removable:
        return QStyle::SP_DriveFDIcon;
    case DriveKind::Network:
        return QStyle::SP_DriveNetIcon;
    }
    return QStyle::SP_DriveHDIcon;
}

} // namespace

TfmFolder::TfmFolder(const SettingsStore& settings, MessageBox& messages, QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages), choice_(fs::path(), homeFolder()),
      askName_([this]() -> std::optional<QString> {
          bool ok = false;
          const QString name = QInputDialog::getText(this, windowTitle(),
                                                     QStringLiteral("作成するフォルダー名を入力"),
                                                     QLineEdit::Normal, QString(), &ok);
          return ok ? std::optional<QString>(name) : std::nullopt;
      }),
      volumes_(mountedVolumes), tvFolder_(new QTreeWidget(this)), lbDataExists_(new QLabel(this)),
      StatusBar_(new QLabel(this)), btMkDir_(new QPushButton(QStringLiteral("ﾌｫﾙﾀﾞｰ作成"), this)),
      bbOk_(new QPushButton(QStringLiteral("OK"), this)),
      bbCancel_(new QPushButton(QStringLiteral("キャンセル"), this)) {
    setObjectName(QStringLiteral("TfmFolder"));
    setWindowTitle(QStringLiteral("データ保存場所の変更"));
    setModal(true);
    tvFolder_->setObjectName(QStringLiteral("tvFolder"));
    tvFolder_->setHeaderHidden(true);
    tvFolder_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvFolder_->header()->setStretchLastSection(false);
    lbDataExists_->setObjectName(QStringLiteral("lbDataExists"));
    lbDataExists_->setText(QStringLiteral("対象データ有り"));
    lbDataExists_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    lbDataExists_->hide();
    StatusBar_->setObjectName(QStringLiteral("StatusBar"));
    StatusBar_->setFrameShape(QFrame::StyledPanel);
    StatusBar_->setFrameShadow(QFrame::Sunken);
    btMkDir_->setObjectName(QStringLiteral("btMkDir"));
    bbOk_->setObjectName(QStringLiteral("bbOk"));
    bbCancel_->setObjectName(QStringLiteral("bbCancel"));
    bbOk_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btMkDir_);
    buttons->addWidget(lbDataExists_);
    buttons->addStretch();
    buttons->addWidget(bbOk_);
    buttons->addWidget(bbCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvFolder_);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar_);
    resize(440, 420);

    connect(tvFolder_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        fillChildren(item);
        if (item != root_ && item->parent() != root_)
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    });
    connect(tvFolder_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (item != root_ && item->parent() != root_)
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    });
    connect(tvFolder_, &QTreeWidget::currentItemChanged, this, &TfmFolder::itemSelected);
    connect(btMkDir_, &QPushButton::clicked, this, &TfmFolder::btMkDirClick);
    connect(bbOk_, &QPushButton::clicked, this, &TfmFolder::bbOkClick);
    connect(bbCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmFolder::showEvent(QShowEvent* event) {
    // The last backup's folder; a backup made since this form was created
    // moved it.
    choice_ = FolderChoice(fromCp932(settings_.backupPath()), homeFolder());
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &TfmFolder::FormActivate);
}

void TfmFolder::FormActivate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tvFolder_->blockSignals(true);
    tvFolder_->clear();
    root_ = new QTreeWidgetItem(tvFolder_, {QStringLiteral("ﾏｲ ｺﾝﾋﾟｭｰﾀ")});
    root_->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    drives_ = chooseDrives(homeFolder(), volumes_ ? volumes_() : std::vector<Volume>{});
    for (const Drive& d : drives_) {
        QTreeWidgetItem* item = addFolderItem(root_, d.path, fromUtf8(d.label));
        item->setIcon(0, style()->standardIcon(driveIcon(d.kind)));
    }
    root_->setExpanded(true);
    tvFolder_->blockSignals(false);
    const bool found = selectFolder(choice_.startFolder());
    QApplication::restoreOverrideCursor();
    if (!found)
        messages_.error(choice_.missingStartText());
}

QTreeWidgetItem* TfmFolder::addFolderItem(QTreeWidgetItem* parent, const fs::path& folder,
                                          const QString& text) {
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kPathRole, fromUtf8(folder.string()));
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    // Listed when opened: a placeholder makes a folder with subfolders
    // expandable without reading the whole disk.
    if (hasSubfolders(folder)) {
        auto* placeholder = new QTreeWidgetItem(item, {QStringLiteral("???")});
        placeholder->setData(0, kPlaceholderRole, true);
    }
    return item;
}

void TfmFolder::fillChildren(QTreeWidgetItem* item) {
    if (item->childCount() != 1 || !isPlaceholder(item->child(0)))
        return;
    delete item->takeChild(0);
    const fs::path folder = pathOf(item);
    for (const std::string& name : subfolderNames(folder))
        addFolderItem(item, folder / name, fromUtf8(name));
}

bool TfmFolder::selectFolder(const fs::path& folder) {
    if (!root_ || drives_.empty())
        return false;
    const FolderWalk walk = walkToFolder(drives_, folder);
    QTreeWidgetItem* at = root_->child(static_cast<int>(walk.drive));
    for (std::size_t i = 1; i < walk.chain.size() && at; ++i) {
        fillChildren(at);
        at->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; c < at->childCount() && !next; ++c)
            if (pathOf(at->child(c)) == walk.chain[i])
                next = at->child(c);
        if (!next)
            break;
        at = next;
    }
    if (at) {
        tvFolder_->setCurrentItem(at);
        tvFolder_->scrollToItem(at);
    }
    return walk.complete;
}

void TfmFolder::itemSelected(QTreeWidgetItem* item, QTreeWidgetItem* previous) {
    if (!item || isPlaceholder(item))
        return;
    if (item == root_) {
        // The computer itself is no folder: the selection goes back.
        if (previous && previous != root_) {
            const QSignalBlocker quiet(tvFolder_);
            tvFolder_->setCurrentItem(previous);
        }
        return;
    }
    choice_.select(pathOf(item));
    StatusBar_->setText(fromUtf8(choice_.statusText()));
    lbDataExists_->setVisible(choice_.dataExists());
}

void TfmFolder::btMkDirClick() {
    const std::optional<QString> name = askName_();
    if (!name)
        return;
    if (choice_.makeFolder(name->toStdString(), messages_))
        FormActivate();
}

void TfmFolder::bbOkClick() {
    if (choice_.accept(messages_))
        accept();
}

} // namespace paydesk
