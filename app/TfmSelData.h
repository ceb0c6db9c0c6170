#pragma once

#include "PeriodSetup.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace paydesk {

struct AppContext;
class MessageBox;
class TfmFolder;
class TfmRefData;
class NumericFieldRules;

// Chooses the period to work on and prepares it. OK leaves the chosen
// period's data in the context; Cancel ("終了") means the program ends.
class TfmSelData : public QDialog {
    Q_OBJECT
public:
    TfmSelData(AppContext& ctx, MessageBox& messages, QWidget* parent = nullptr);

    void setReferenceForm(TfmRefData* form) { fmRefData_ = form; }
    void setFolderForm(TfmFolder* form) { fmFolder_ = form; }

    // Set by the toolbar's return button; a confirmed selection clears it.
    bool returnRequested() const { return returnRequested_; }
    void setReturnRequested(bool on) { returnRequested_ = on; }

    // With refillYears the year list is read anew.
    void FormShow(bool refillYears);
    void cbTaisyoNenChange(int index);
    void ListBoxClick();
    void deleteSelectedPeriod();
    void bbOkClick();
    void FormActivate();
    bool FormCloseQuery();
    // The data menu: all data to a folder, or back from one. A completed
    // restore ends the program without the save question.
    void mnDataBackupClick();
    void mnDataRestoreClick();

    // The fields, as the operator sees them (UTF-8).
    QListWidget* ListBox() const { return ListBox_; }
    QComboBox* cbTaisyoNen() const { return cbTaisyoNen_; }
    QLineEdit* edNissu() const { return edNissu_; }
    QLineEdit* edJikan() const { return edJikan_; }
    QLineEdit* edSikyuM() const { return edSikyuM_; }
    QLineEdit* edSikyuD() const { return edSikyuD_; }
    QLabel* lbNissu() const { return lbNissu_; }

    // Cancel ("終了"): closes only when the operator confirms.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    int selectedPeriod() const;

    AppContext& ctx_;
    MessageBox& messages_;
    TfmRefData* fmRefData_ = nullptr;
    TfmFolder* fmFolder_ = nullptr;
    QListWidget* ListBox_;
    QComboBox* cbTaisyoNen_;
    QLabel* lbNissu_;
    QLabel* lbJikan_;
    QLineEdit* edNissu_;
    QLineEdit* edJikan_;
    QLineEdit* edSikyuM_;
    QLineEdit* edSikyuD_;
    QPushButton* bbOk_;
    QPushButton* bbCancel_;
    std::array<MonthSchedule, 12> months_{};
    std::vector<YearlyFileEntry> years_;
    std::vector<NumericFieldRules*> rules_;
    double defaultDailyHours_ = 0;
    bool returnRequested_ = false;
    bool firstShow_ = true;
    bool settingsDone_ = false;
    bool periodConfirmed_ = false;
    bool filling_ = false;
};

} // namespace paydesk
