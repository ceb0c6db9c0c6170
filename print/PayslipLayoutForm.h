#pragma once

#include "PayslipLayout.h"
#include "SettingsStore.h"

#include <QDialog>
#include <array>

class QTabBar;
class QTableWidget;

namespace paydesk {

class MessageBox;

// The payslip item layout form of a kind: per group a list of the items in
// layout order; selecting a name flips its use by the pay form of the
// active tab, dragging a row by its teal handle moves it for all pay forms.
// OK applies the lists and writes them to the settings; Cancel drops the
// edits (the next showing reloads the settings).
class PayslipLayoutForm : public QDialog {
    Q_OBJECT
public:
    PayslipLayoutForm(PayslipLayout::Kind kind, PayslipLayout& layout, const SettingsStore& settings,
                      const SettingsRecord& names, MessageBox& messages, QWidget* parent);

    // Pay form of the active tab: 1 月給, 2 日給, 3 時間給.
    int payForm() const;
    void setPayForm(int form);

    void FormShow();
    // Flips the use of a position by the active tab's pay form.
    void StringGridSelectCell(LayoutGroup group, int position);
    void moveRow(LayoutGroup group, int from, int to);
    void sbDefaultClick();
    void bbOkClick();

    QTableWidget* grid(LayoutGroup group) const { return grids_[static_cast<std::size_t>(group)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillGrid(LayoutGroup group);
    void paintGrid(LayoutGroup group);
    std::vector<LayoutGroup> groups() const;

    PayslipLayout::Kind kind_;
    PayslipLayout& layout_;
    const SettingsStore& settings_;
    const SettingsRecord& names_;
    MessageBox& messages_;
    QTabBar* PageCtrl_;
    std::array<QTableWidget*, 4> grids_{};
    bool filling_ = false;
    bool justSelected_ = false; // the press that made a cell current already flipped it
};

} // namespace paydesk
