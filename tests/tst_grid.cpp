// The grid widget: editing only where the employee's pay form uses the row.
#include "Codec.h"
#include "PayrollGrid.h"
#include "support/ScriptedMessages.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace paydesk;
using namespace paydesk::test;
using Emp = EmployeeRecord;

namespace {

class Grid : public ::testing::Test {
protected:
    Grid() : widget(messages) {
        for (auto [slot, form] : {std::pair{1, 1}, std::pair{2, 2}}) {
            EmployeeRecord e = period.employee(slot);
            e.set(Emp::Text::RecordId, "26040" + std::to_string(slot) + "_000000");
            e.set(Emp::Text::Name, toCp932(slot == 1 ? "月給者" : "日給者"));
            e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(form));
            e.set(Emp::Byte::Status, 1);
        }
        period.attendance(2).set(Attendance::AbsentDays, 3); // kept, but not shown to her form
        widget.setAutoSelect(false);
        widget.model().fill(period, layout, settings, false);
        widget.refresh();
        widget.resize(800, 400);
        widget.show();
        QApplication::setActiveWindow(&widget);
        widget.setFocus();
    }

    int rowOf(const char* label) {
        for (int r = 1; r <= widget.model().rowCount(); ++r)
            if (widget.model().rowLabel(r) == toCp932(label))
                return r - 1;
        return -1;
    }

    ScriptedMessages messages;
    PeriodBlock period;
    SettingsRecord settings = SettingsRecord::defaults();
    PayslipLayout layout;
    PayrollGrid widget;
};

} // namespace

TEST_F(Grid, AnUnusedCellIsBlankGreyAndRefusesTyping) {
    const int absent = rowOf("欠勤日数");
    QTableWidgetItem* cell = widget.item(absent, 1); // the daily-paid employee
    EXPECT_FALSE(cell->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(cell->text(), QString());
    EXPECT_EQ(cell->background().color(), QColor(204, 221, 221));
    EXPECT_TRUE(widget.item(absent, 0)->flags() & Qt::ItemIsEditable);

    widget.setCurrentCell(absent, 1);
    QTest::keyClick(&widget, Qt::Key_5);
    EXPECT_EQ(widget.viewport()->findChild<QLineEdit*>(), nullptr) << "no editor opened";
    EXPECT_EQ(widget.model().cellText(absent + 1, 2), "  3.00") << "the stored value stays";
}

TEST_F(Grid, EnterSkipsTheRowsTheColumnsFormDoesNotUse) {
    widget.setCurrentCell(rowOf("有休日数"), 1);
    QTest::keyClick(&widget, Qt::Key_Return);
    EXPECT_EQ(widget.currentRow(), rowOf("特別休暇日数"));
    EXPECT_EQ(widget.currentColumn(), 1);
    // The monthly-paid employee uses 欠勤日数.
    widget.setCurrentCell(rowOf("有休日数"), 0);
    QTest::keyClick(&widget, Qt::Key_Return);
    EXPECT_EQ(widget.currentRow(), rowOf("欠勤日数"));
    // From the last row Enter wraps to the first.
    widget.setCurrentCell(rowOf("有休残日数"), 0);
    QTest::keyClick(&widget, Qt::Key_Enter);
    EXPECT_EQ(widget.currentRow(), 0);
}

TEST_F(Grid, KeysAreFilteredByRowAndTheCellCommitsFormatted) {
    const int hours = rowOf("実働時間");
    widget.setCurrentCell(hours, 0);
    QTest::keyClick(&widget, Qt::Key_7); // opens the editor with the key
    auto* editor = widget.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "a:3x0");
    EXPECT_EQ(editor->text(), QStringLiteral("7:30"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(widget.model().cellText(hours + 1, 1), "  7:30");
    EXPECT_EQ(widget.item(hours, 0)->text(), QStringLiteral("  7:30"));
    EXPECT_EQ(widget.currentRow(), hours + 1) << "Enter moved on";
}

TEST_F(Grid, EmptyColumnsShowNoValues) {
    EXPECT_EQ(widget.model().slotOfColumn(3), GridModel::kNoEmployee);
    EXPECT_FALSE(widget.item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(widget.item(0, 2)->text(), QString());
    EXPECT_EQ(widget.horizontalHeaderItem(0)->text(), QStringLiteral("月給者"));
}

TEST_F(Grid, ARefusedCellShowsItsMessageOnceEvenWhenTheMessageTakesTheFocus) {
    const int days = rowOf("出勤日数");
    widget.setCurrentCell(days, 0);
    QTest::keyClick(&widget, Qt::Key_1);
    auto* editor = widget.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "23");
    // A message box takes the focus from the cell editor: no second check.
    messages.onShow = [this] { widget.setFocus(); };
    widget.commitEditing();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"入力した数値が上限を超えました。"});
    EXPECT_EQ(widget.model().cellText(days + 1, 1), "  0.00");
    EXPECT_EQ(widget.item(days, 0)->text(), QStringLiteral("  0.00"));
}
