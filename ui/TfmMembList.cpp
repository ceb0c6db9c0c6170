#include "TfmMembList.h"

#include "FieldRules.h"
#include "Fonts.h"
#include "Messages.h"
#include "QtText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace paydesk {
namespace {
constexpr int kEmployed = 1;
} // namespace

TfmMembList::TfmMembList(PeriodBlock& period, const SettingsStore& settings, MessageBox& messages, QWidget* parent)
    : QDialog(parent), period_(period), messages_(messages), HeadCtrl_(new QHeaderView(Qt::Horizontal, this)),
      ListBox_(new QListWidget(this)), pnEdit_(new QWidget(this)), pnSelect_(new QWidget(this)),
      sbAllOnOff_(new QPushButton(QStringLiteral("全て選択"), pnSelect_)), StsBar_(new QStatusBar(this)) {
    setObjectName(QStringLiteral("TfmMembList"));
    setWindowTitle(QStringLiteral("社員一覧リスト"));
    setModal(true);

    static const std::pair<const char*, int> sections[] = {{"No", 36},       {"氏　　名", 143}, {"社員区分", 100},
                                                           {"支給", 60},     {"就業", 48},      {"生年月日", 87},
                                                           {"部　署", 145},  {"扶養", 100}};
    auto* headerModel = new QStandardItemModel(0, 8, this);
    for (int i = 0; i < 8; ++i)
        headerModel->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(sections[i].first));
    HeadCtrl_->setObjectName(QStringLiteral("HeadCtrl"));
    HeadCtrl_->setModel(headerModel);
    HeadCtrl_->setSectionsClickable(true);
    HeadCtrl_->setSectionResizeMode(QHeaderView::Fixed);
    HeadCtrl_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    HeadCtrl_->setToolTip(QStringLiteral("クリックすると並び替え"));
    HeadCtrl_->setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < 8; ++i)
        HeadCtrl_->resizeSection(i, sections[i].second);
    HeadCtrl_->setFixedHeight(22);
    connect(HeadCtrl_, &QHeaderView::sectionClicked, this, &TfmMembList::HeadCtrlSectionClick);

    ListBox_->setObjectName(QStringLiteral("ListBox"));
    QFont fixed = japaneseFont(FontFace::Gothic, 11);
    fixed.setPixelSize(16);
    ListBox_->setFont(fixed);
    ListBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines are fixed-width columns under the header: the last one, 扶養,
    // is shown as it is, never shortened to "…".
    ListBox_->setTextElideMode(Qt::ElideNone);
    HeadCtrl_->setTextElideMode(Qt::ElideNone);
    ListBox_->installEventFilter(this);
    connect(ListBox_, &QListWidget::itemDoubleClicked, this, [this] {
        if (mode_ == 0)
            sbModifyClick();
    });

    auto* edit = new QHBoxLayout(pnEdit_);
    for (auto [name, caption] : {std::pair{"sbNewEnter", "新規作成"}, std::pair{"sbModify", "内容修正"},
                                 std::pair{"sbDelete", "登録削除"}, std::pair{"sbPrint", "名簿印刷"},
                                 std::pair{"bbClose", "閉じる"}}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), pnEdit_);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        edit->addWidget(b);
    }
    connect(button("sbPrint"), &QPushButton::clicked, this, &TfmMembList::sbMeiboPrintClick);
    connect(button("sbNewEnter"), &QPushButton::clicked, this, &TfmMembList::sbNewEnterClick);
    connect(button("sbModify"), &QPushButton::clicked, this, &TfmMembList::sbModifyClick);
    connect(button("sbDelete"), &QPushButton::clicked, this, &TfmMembList::sbDeleteClick);
    connect(button("bbClose"), &QPushButton::clicked, this, &QDialog::reject);

    auto* select = new QHBoxLayout(pnSelect_);
    sbAllOnOff_->setObjectName(QStringLiteral("sbAllOnOff"));
    auto* ok = new QPushButton(QStringLiteral("ＯＫ"), pnSelect_);
    ok->setObjectName(QStringLiteral("bbOk"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), pnSelect_);
    select->addWidget(sbAllOnOff_);
    select->addStretch();
    select->addWidget(ok);
    select->addWidget(cancel);
    connect(sbAllOnOff_, &QPushButton::clicked, this, &TfmMembList::sbAllOnOffClick);
    connect(ok, &QPushButton::clicked, this, &TfmMembList::bbOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    StsBar_->setObjectName(QStringLiteral("StsBar"));
    StsBar_->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0); // the list's lines need the form's whole width
    layout->addWidget(HeadCtrl_);
    layout->addWidget(ListBox_);
    layout->addWidget(pnEdit_);
    layout->addWidget(pnSelect_);
    layout->addWidget(StsBar_);

    // The designed size is the minimum; only the height may grow.
    const WindowPlacement w = settings.readWindow();
    setMinimumSize(WindowPlacement::kMembListDesignedWidth, WindowPlacement::kMembListDesignedHeight);
    setMaximumSize(WindowPlacement::kMembListDesignedWidth, 1200);
    resize(WindowPlacement::kMembListDesignedWidth, w.membListHeight);
    installDialogKeys(this);
}

bool TfmMembList::eventFilter(QObject* object, QEvent* event) {
    if (object == ListBox_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // As a double click: the editor in roster editing, nothing when choosing.
            if (mode_ == 0)
                sbModifyClick();
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

QPushButton* TfmMembList::button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

void TfmMembList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const bool choosing = mode_ != 0;
    ListBox_->setSelectionMode(choosing ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    pnEdit_->setVisible(!choosing);
    pnSelect_->setVisible(choosing);
    StsBar_->setVisible(choosing);
    StsBar_->showMessage(mode_ == 1   ? QStringLiteral("給与/賞与明細書の印刷対象社員をクリックして選択して下さい。")
                         : mode_ == 2 ? QStringLiteral("社員別給与台帳の印刷対象社員をクリックして選択して下さい。")
                                      : QString());
    fill(MemberSort::No);
    if (choosing) {
        selectEmployed(true);
        sbAllOnOff_->setText(QStringLiteral("全て解除"));
    }
    if (ListBox_->count() > 0) {
        ListBox_->scrollToTop();
        ListBox_->setCurrentRow(0, choosing ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
    }
    ListBox_->setFocus();
}

void TfmMembList::fill(MemberSort mode) {
    sort_ = mode;
    ListBox_->clear();
    for (int slot : sortedSlots(period_, mode)) {
        auto* item = new QListWidgetItem(fromSjis(memberLine(period_, slot)), ListBox_);
        item->setData(Qt::UserRole, slot);
    }
    updateButtons();
}

void TfmMembList::updateButtons() {
    int named = 0;
    int used = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (!period_.employee(slot).get(EmployeeRecord::Text::Name).empty())
            ++named;
        if (period_.slotInUse(slot))
            ++used;
    }
    button("sbDelete")->setEnabled(named > 0);
    // A new employee needs a free slot.
    button("sbNewEnter")->setEnabled(used < kSlotCount && named < kSlotCount);
}

void TfmMembList::HeadCtrlSectionClick(int section) {
    fill(static_cast<MemberSort>(section + 1));
    if (ListBox_->count() > 0)
        ListBox_->setCurrentRow(0, mode_ != 0 ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
    sbAllOnOff_->setText(QStringLiteral("全て選択"));
}

void TfmMembList::selectEmployed(bool on) {
    for (int row = 0; row < ListBox_->count(); ++row) {
        QListWidgetItem* item = ListBox_->item(row);
        const int slot = item->data(Qt::UserRole).toInt();
        item->setSelected(on && period_.employee(slot).get(EmployeeRecord::Byte::Status) == kEmployed);
    }
}

void TfmMembList::sbAllOnOffClick() {
    const bool selectAll = sbAllOnOff_->text() == QStringLiteral("全て選択");
    sbAllOnOff_->setText(selectAll ? QStringLiteral("全て解除") : QStringLiteral("全て選択"));
    selectEmployed(selectAll);
}

void TfmMembList::sbNewEnterClick() {
    const int row = ListBox_->currentRow();
    if (editor_ && editor_(-1)) {
        fill(sort_);
        ListBox_->setCurrentRow(std::min(std::max(row, 0), ListBox_->count() - 1));
    }
}

void TfmMembList::sbModifyClick() {
    QListWidgetItem* item = ListBox_->currentItem();
    if (!item || (mode_ == 0 && !item->isSelected())) {
        messages_.error("データが未選択です。");
        return;
    }
    const int row = ListBox_->currentRow();
    if (editor_ && editor_(item->data(Qt::UserRole).toInt())) {
        fill(sort_);
        ListBox_->setCurrentRow(std::min(row, ListBox_->count() - 1));
    }
}

void TfmMembList::sbDeleteClick() {
    QListWidgetItem* item = ListBox_->currentItem();
    if (!item || !item->isSelected()) {
        messages_.error("データが未選択です。");
        return;
    }
    if (!messages_.confirm("この登録データを削除します｡"))
        return;
    period_.removeSlot(item->data(Qt::UserRole).toInt());
    fill(sort_);
}

void TfmMembList::sbMeiboPrintClick() {
    if (rosterPrint_)
        rosterPrint_();
    ListBox_->setFocus();
}

std::vector<int> TfmMembList::selectedSlots() const {
    std::vector<int> chosen;
    for (int row = 0; row < ListBox_->count(); ++row)
        if (ListBox_->item(row)->isSelected())
            chosen.push_back(ListBox_->item(row)->data(Qt::UserRole).toInt());
    return chosen;
}

void TfmMembList::bbOkClick() {
    if (mode_ != 0 && selectedSlots().empty()) {
        messages_.error("印刷対象が選択されていません。");
        return;
    }
    if (!ListBox_->currentItem()) {
        messages_.error("データが未選択です。");
        return;
    }
    if (mode_ == 0)
        sbModifyClick();
    else
        accept();
}

} // namespace paydesk
