#pragma once

#include "MemberList.h"
#include "SettingsStore.h"

#include <QDialog>
#include <functional>

class QHeaderView;
class QListWidget;
class QPushButton;
class QStatusBar;
class QWidget;

namespace paydesk {

class MessageBox;

// The employee list: roster editing (mode 0) or choosing the employees of
// a payslip (1) or ledger (2) print.
class TfmMembList : public QDialog {
    Q_OBJECT
public:
    TfmMembList(PeriodBlock& period, const SettingsStore& settings, MessageBox& messages, QWidget* parent = nullptr);

    // The form's Tag: 0, 1 or 2.
    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }
    // Opens the employee editor for a slot (-1: a new employee); true when
    // it stored a change.
    void setEditor(std::function<bool(int slot)> editor) { editor_ = std::move(editor); }
    // 名簿印刷: opens the print dialog with the roster.
    void setRosterPrint(std::function<void()> print) { rosterPrint_ = std::move(print); }

    void fill(MemberSort mode);
    void HeadCtrlSectionClick(int section);
    void sbAllOnOffClick();
    void sbNewEnterClick();
    void sbModifyClick();
    void sbDeleteClick();
    void sbMeiboPrintClick();
    void bbOkClick();

    // The slots of the selected lines, in list order.
    std::vector<int> selectedSlots() const;
    QListWidget* ListBox() const { return ListBox_; }
    QPushButton* button(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void updateButtons();
    void selectEmployed(bool on);

    PeriodBlock& period_;
    MessageBox& messages_;
    std::function<bool(int)> editor_;
    std::function<void()> rosterPrint_;
    QHeaderView* HeadCtrl_;
    QListWidget* ListBox_;
    QWidget* pnEdit_;
    QWidget* pnSelect_;
    QPushButton* sbAllOnOff_;
    QStatusBar* StsBar_;
    int mode_ = 0;
    MemberSort sort_ = MemberSort::No;
};

} // namespace paydesk
