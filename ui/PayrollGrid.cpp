#include "PayrollGrid.h"

#include "Fonts.h"
#include "QtText.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace paydesk {

namespace {
const QColor kFixedColour(107, 174, 65);
const QColor kUnusedColour(204, 221, 221);
const QColor kUnusedText(128, 128, 128);
} // namespace

// The cell editor: refuses the keys a row does not take, with a beep.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(PayrollGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // Figures are typed half-width: the input method stays off in cells.
        editor->setAttribute(Qt::WA_InputMethodEnabled, false);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor->installEventFilter(const_cast<GridDelegate*>(this));
        editor->setProperty("modelRow", PayrollGrid::modelRow(index.row()));
        grid_->editor_ = editor;
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        grid_->model_.setCellText(PayrollGrid::modelRow(index.row()), PayrollGrid::modelColumn(index.column()),
                                  toSjis(text));
        grid_->commitCell(index.row(), index.column());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter commits and steps to the next used row.
                grid_->setFocus();
                QApplication::sendEvent(grid_, event);
                return true;
            }
            if (text.size() == 1 && text[0].isPrint()) {
                const int row = object->property("modelRow").toInt();
                const char c = text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : '\0';
                if (!grid_->model_.acceptsKey(row, c)) {
                    QApplication::beep();
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    PayrollGrid* grid_;
};

PayrollGrid::PayrollGrid(MessageBox& messages, QWidget* parent) : QTableWidget(parent), messages_(messages) {
    setObjectName(QStringLiteral("StrGrid"));
    setColumnCount(GridModel::kColumns - 1);
    setItemDelegate(new GridDelegate(this));
    QFont font = japaneseFont(FontFace::Gothic, 11);
    font.setPixelSize(15);
    setFont(font);
    horizontalHeader()->setDefaultSectionSize(100);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(100);
    const QString fixed = QStringLiteral("QHeaderView::section { background: rgb(107,174,65); color: white;"
                                         " border: 1px solid rgb(80,140,50); padding-left: 2px; }"
                                         "QTableCornerButton::section { background: rgb(107,174,65); }");
    horizontalHeader()->setStyleSheet(fixed);
    verticalHeader()->setStyleSheet(fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    connect(this, &QTableWidget::currentCellChanged, this, &PayrollGrid::StrGridSelectCell);
    refresh(); // empty: no numbers in the header before a period is open
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const int slot = model_.slotOfColumn(modelColumn(section));
        if (slot != GridModel::kNoEmployee)
            emit employeeHeaderClicked(slot);
    });
}

void PayrollGrid::refresh() {
    filling_ = true;
    setRowCount(model_.rowCount());
    QStringList names;
    for (int c = 1; c < GridModel::kColumns; ++c)
        names << fromSjis(model_.headerText(c));
    setHorizontalHeaderLabels(names);
    QStringList labels;
    for (int r = 1; r <= model_.rowCount(); ++r)
        labels << fromSjis(model_.rowLabel(r));
    setVerticalHeaderLabels(labels);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            showCell(r, c);
    filling_ = false;
}

void PayrollGrid::showCell(int widgetRow, int widgetColumn) {
    const int row = modelRow(widgetRow);
    const int column = modelColumn(widgetColumn);
    QTableWidgetItem* cell = item(widgetRow, widgetColumn);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(widgetRow, widgetColumn, cell);
    }
    const bool hasEmployee = model_.slotOfColumn(column) != GridModel::kNoEmployee;
    const bool used = hasEmployee && model_.usedCell(row, column);
    // Cells the employee's pay form does not use look blank on grey.
    cell->setText(used ? fromSjis(model_.cellText(row, column)) : QString());
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell->setBackground(hasEmployee && !used ? kUnusedColour : palette().color(QPalette::Base));
    cell->setForeground(hasEmployee && !used ? kUnusedText : palette().color(QPalette::Text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (model_.editable(row, column))
        flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
}

void PayrollGrid::commitCell(int widgetRow, int widgetColumn) {
    model_.commit(modelRow(widgetRow), modelColumn(widgetColumn), messages_);
    filling_ = true;
    showCell(widgetRow, widgetColumn);
    filling_ = false;
}

void PayrollGrid::commitEditing() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // Handing the editor's text over commits the cell (setModelData).
    if (QLineEdit* editor = editor_) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void PayrollGrid::StrGridSelectCell(int row, int column, int previousRow, int previousColumn) {
    if (filling_)
        return;
    if (previousRow >= 0 && previousColumn >= 0 && previousLeave_) {
        const int mRow = modelRow(previousRow);
        const int mColumn = modelColumn(previousColumn);
        if (model_.isPaidLeaveRow(mRow)) {
            const int slot = model_.slotOfColumn(mColumn);
            const double left = slot == GridModel::kNoEmployee ? -999 : previousLeave_(slot);
            model_.carryPaidLeave(mRow, mColumn, left);
            filling_ = true;
            for (int r = 0; r < rowCount(); ++r)
                showCell(r, previousColumn);
            filling_ = false;
        }
    }
    if (row >= 0 && column >= 0 && autoSelect_ && model_.editable(modelRow(row), modelColumn(column)))
        editItem(item(row, column));
}

void PayrollGrid::selectModelCell(int row, int column) {
    if (row >= 1 && row <= rowCount() && column >= 1)
        setCurrentCell(row - 1, column - 1);
}

void PayrollGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex index = currentIndex();
        if (!index.isValid() || rowCount() == 0)
            return;
        const int next = model_.nextRowOnEnter(modelRow(index.row()), modelColumn(index.column()));
        setCurrentCell(next - 1, index.column());
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0].isPrint() && currentIndex().isValid()) {
        const int row = modelRow(currentIndex().row());
        const char c = text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : '\0';
        if (!model_.editable(row, modelColumn(currentIndex().column())) || !model_.acceptsKey(row, c)) {
            QApplication::beep();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace paydesk
