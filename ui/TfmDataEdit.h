#pragma once

#include "DetailEntry.h"

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace paydesk {

class MessageBox;

// One employee's whole period on one screen, recalculated on every field
// exit.
class TfmDataEdit : public QDialog {
    Q_OBJECT
public:
    struct Context {
        PeriodBlock& period;
        const SettingsRecord& settings;
        const PayslipLayout& layout;
        std::function<int()> currentPeriod;
        std::function<Payroll()> payroll;
    };

    TfmDataEdit(Context context, MessageBox& messages, QWidget* parent = nullptr);

    void setSlot(int slot) { slot_ = slot; }
    int slot() const { return entry_ ? entry_->slot() : slot_; }

    void sbCalcClick();
    void sbManualClick();
    void sbBackNextDataClick(int step);
    void sbCalculatorClick();
    void btFormCloseClick();

    // The edit of a row by the item's catalogue name (UTF-8).
    QLineEdit* edit(LayoutGroup group, const char* name) const;
    QLabel* panel(const char* name) const;
    QPlainTextEdit* remark() const { return mmBikou_; }
    DetailEntry& entry() { return *entry_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void reject() override;

private:
    void refresh();
    // The typed texts of the editable rows and the remark, into the rows.
    void collectEdits();
    // The input check of the current field, its result shown in the edit;
    // false when it refused the text.
    bool checkCurrent();
    // The check, then the recalculation that leaving a field runs.
    bool leaveCurrent();
    void focusRow(int index);
    // The employee's earlier standard bonuses of the fiscal year: read once
    // per employee shown, as they come from the stored periods.
    void showBonusUsage();

    Context ctx_;
    MessageBox& messages_;
    std::unique_ptr<DetailEntry> entry_;
    int slot_ = 1;
    int current_ = -1; // index of the current row edit
    bool loading_ = false;
    bool leaving_ = false;
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> edits_;
    QLabel* lbSimei_;
    QLabel* lbSyoyoRuikei_; // the fiscal year's standard bonuses, bonus periods only
    QPlainTextEdit* mmBikou_;
    QPushButton* sbBackData_;
    QPushButton* sbNextData_;
    QPushButton* sbManual_;
    QPushButton* sbCalculator_;
};

} // namespace paydesk
