#include "PayslipLayoutForm.h"

#include "DialogKeys.h"
#include "ItemCatalogue.h"
#include "Messages.h"
#include "QtText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace paydesk {
namespace {

const QColor kTeal(0, 128, 128);
const QColor kDisabled(204, 221, 221);
const QColor kDisabledText(128, 128, 128);
const char* const kGroupCaptions[] = {"勤怠項目", "支給項目", "控除項目", "そ の 他"};
const char* const kGridNames[] = {"sgKintai", "sgSikyu", "sgKoujo", "sgSonota"};

QLabel* swatch(const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(16, 14);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background: %1; border: 1px solid gray;").arg(colour.name()));
    return label;
}

// Draws a name in its own colours only: a selection, focus or hover
// highlight would hide whether the name just clicked is used.
class NameCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

PayslipLayoutForm::PayslipLayoutForm(PayslipLayout::Kind kind, PayslipLayout& layout,
                                     const SettingsStore& settings, const SettingsRecord& names,
                                     MessageBox& messages, QWidget* parent)
    : QDialog(parent), kind_(kind), layout_(layout), settings_(settings), names_(names), messages_(messages),
      PageCtrl_(new QTabBar(this)) {
    const bool salary = kind == PayslipLayout::Kind::Salary;
    setObjectName(salary ? QStringLiteral("TfmPrnFormK") : QStringLiteral("TfmPrnFormS"));
    setWindowTitle(salary ? QStringLiteral("給与明細書印刷項目の設定") : QStringLiteral("賞与明細書印刷項目の設定"));
    setModal(true);
    resize(salary ? 537 : 427, 498);
    PageCtrl_->setObjectName(QStringLiteral("PageCtrl"));
    PageCtrl_->addTab(QStringLiteral("月 給"));
    PageCtrl_->addTab(QStringLiteral("日 給"));
    PageCtrl_->addTab(QStringLiteral("時間給"));
    PageCtrl_->setShape(QTabBar::RoundedNorth);
    connect(PageCtrl_, &QTabBar::currentChanged, this, [this] {
        for (LayoutGroup g : groups())
            paintGrid(g);
    });

    auto* columns = new QHBoxLayout;
    for (LayoutGroup g : groups()) {
        const auto i = static_cast<std::size_t>(g);
        auto* grid = new QTableWidget(this);
        grid->setObjectName(QString::fromLatin1(kGridNames[i]));
        grid->setColumnCount(1);
        grid->horizontalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        // The vertical header is the teal drag handle.
        grid->verticalHeader()->setSectionsMovable(true);
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->verticalHeader()->setFixedWidth(10);
        grid->verticalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background: %1; color: white; border: 0; }").arg(kTeal.name()));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setItemDelegate(new NameCellDelegate(grid));
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grids_[i] = grid;
        // Every selection flips the flag: moving to a cell (by mouse or
        // keys), and a click on the cell that is already current.
        connect(grid, &QTableWidget::currentCellChanged, this, [this, g](int row) {
            if (filling_ || row < 0)
                return;
            StringGridSelectCell(g, row);
            justSelected_ = true;
            QTimer::singleShot(0, this, [this] { justSelected_ = false; });
        });
        connect(grid, &QTableWidget::cellPressed, this, [this, g](int row) {
            if (justSelected_)
                justSelected_ = false;
            else if (!filling_)
                StringGridSelectCell(g, row);
        });
        connect(grid->verticalHeader(), &QHeaderView::sectionMoved, this,
                [this, g](int, int from, int to) { moveRow(g, from, to); });
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromUtf8(kGroupCaptions[i]), this));
        box->addWidget(grid);
        columns->addLayout(box);
    }

    auto* btDefault = new QPushButton(QStringLiteral("初期状態に戻す"), this);
    auto* bbOk = new QPushButton(QStringLiteral("ＯＫ"), this);
    auto* bbCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btDefault->setObjectName(QStringLiteral("btDefault"));
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbOk->setDefault(true);
    connect(btDefault, &QPushButton::clicked, this, &PayslipLayoutForm::sbDefaultClick);
    connect(bbOk, &QPushButton::clicked, this, &PayslipLayoutForm::bbOkClick);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    installDialogKeys(this, {bbOk});

    auto* legend = new QHBoxLayout;
    QLabel* pnDisable = swatch(kDisabled, this);
    pnDisable->setObjectName(QStringLiteral("pnDisable"));
    legend->addWidget(pnDisable);
    legend->addWidget(new QLabel(QStringLiteral("未使用項目(項目名をクリックで切替)"), this));
    legend->addSpacing(12);
    legend->addWidget(swatch(kTeal, this));
    legend->addWidget(new QLabel(QStringLiteral("をドラッグすると項目位置の入替"), this));
    legend->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btDefault);
    buttons->addStretch();
    buttons->addWidget(bbOk);
    buttons->addWidget(bbCancel);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(PageCtrl_);
    layoutBox->addLayout(columns);
    layoutBox->addLayout(legend);
    layoutBox->addLayout(buttons);
}

std::vector<LayoutGroup> PayslipLayoutForm::groups() const {
    if (kind_ == PayslipLayout::Kind::Salary)
        return {LayoutGroup::Attendance, LayoutGroup::Payment, LayoutGroup::Deduction, LayoutGroup::Other};
    return {LayoutGroup::Payment, LayoutGroup::Deduction, LayoutGroup::Other};
}

int PayslipLayoutForm::payForm() const { return PageCtrl_->currentIndex() + 1; }
void PayslipLayoutForm::setPayForm(int form) { PageCtrl_->setCurrentIndex(form - 1); }

void PayslipLayoutForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void PayslipLayoutForm::FormShow() {
    layout_.load(settings_.open(), kind_, false);
    for (LayoutGroup g : groups())
        fillGrid(g);
    setPayForm(1);
    grid(groups().front())->setFocus();
}

void PayslipLayoutForm::fillGrid(LayoutGroup group) {
    filling_ = true;
    QTableWidget* grid = this->grid(group);
    const auto& list = layout_.list(group);
    // A moved header section is put back: the list itself now holds the order.
    QHeaderView* header = grid->verticalHeader();
    for (int logical = 0; logical < header->count(); ++logical)
        header->moveSection(header->visualIndex(logical), logical);
    grid->setRowCount(static_cast<int>(list.size()));
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string& code = list[k].code;
        const std::string name = code.size() > 1 ? displayName(static_cast<ItemGroup>(group), code, names_) : "";
        auto* item = new QTableWidgetItem(fromSjis(name));
        grid->setItem(static_cast<int>(k), 0, item);
        grid->setVerticalHeaderItem(static_cast<int>(k), new QTableWidgetItem(QString()));
    }
    grid->setCurrentCell(-1, -1);
    filling_ = false;
    paintGrid(group);
}

void PayslipLayoutForm::paintGrid(LayoutGroup group) {
    QTableWidget* grid = this->grid(group);
    if (!grid)
        return;
    const auto& list = layout_.list(group);
    const auto form = static_cast<std::size_t>(payForm() - 1);
    for (int k = 0; k < grid->rowCount(); ++k) {
        QTableWidgetItem* item = grid->item(k, 0);
        const bool used = list[static_cast<std::size_t>(k)].used[form];
        item->setBackground(used ? palette().color(QPalette::Base) : kDisabled);
        item->setForeground(used ? palette().color(QPalette::Text) : kDisabledText);
    }
}

void PayslipLayoutForm::StringGridSelectCell(LayoutGroup group, int position) {
    auto& entry = layout_.list(group).at(static_cast<std::size_t>(position));
    const auto form = static_cast<std::size_t>(payForm() - 1);
    entry.used[form] = !entry.used[form];
    paintGrid(group);
}

void PayslipLayoutForm::moveRow(LayoutGroup group, int from, int to) {
    if (filling_ || from == to)
        return;
    layout_.moveEntry(group, from, to);
    fillGrid(group);
}

void PayslipLayoutForm::sbDefaultClick() {
    if (!messages_.confirm("項目使用有無と順序の変更を初期状態に戻します。"))
        return;
    layout_.setDefaults(kind_);
    for (LayoutGroup g : groups())
        fillGrid(g);
}

void PayslipLayoutForm::bbOkClick() {
    layout_.apply();
    ProfileFile profile = settings_.open();
    layout_.store(profile, names_);
    settings_.save(profile);
    accept();
}

} // namespace paydesk
