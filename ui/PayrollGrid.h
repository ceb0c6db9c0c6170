#pragma once

#include "GridModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <functional>

namespace paydesk {

class MessageBox;

// The main payroll grid widget (StrGrid): shows a GridModel, lets the
// operator edit only the cells the employee's pay form uses, filters keys by
// row, steps with Enter over unused rows and commits each cell it leaves.
class PayrollGrid : public QTableWidget {
    Q_OBJECT
public:
    PayrollGrid(MessageBox& messages, QWidget* parent = nullptr);

    GridModel& model() { return model_; }
    const GridModel& model() const { return model_; }

    // Shows the model's rows, columns and texts.
    void refresh();
    // Commits the cell being edited (before a recalculation).
    void commitEditing();

    // Opening the cell editor at once when a cell becomes current.
    void setAutoSelect(bool on) { autoSelect_ = on; }
    // The previous month's paid leave left of a slot (-999 when none).
    void setPreviousLeaveLookup(std::function<double(int slot)> lookup) { previousLeave_ = std::move(lookup); }

    // Model row and column of a widget cell.
    static int modelRow(int widgetRow) { return widgetRow + 1; }
    static int modelColumn(int widgetColumn) { return widgetColumn + 1; }

    // The cell of the model that becomes current.
    void selectModelCell(int row, int column);

signals:
    // A click on an employee's name: open his detail entry.
    void employeeHeaderClicked(int slot);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class GridDelegate;
    void StrGridSelectCell(int row, int column, int previousRow, int previousColumn);
    void commitCell(int widgetRow, int widgetColumn);
    void showCell(int widgetRow, int widgetColumn);

    GridModel model_;
    MessageBox& messages_;
    bool autoSelect_ = true;
    bool filling_ = false;
    std::function<double(int)> previousLeave_;
    QPointer<QLineEdit> editor_; // the open cell editor, if any
};

} // namespace paydesk
