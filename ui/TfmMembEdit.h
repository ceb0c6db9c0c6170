#pragma once

#include "EmployeeEditing.h"
#include "ReferenceTables.h"
#include "SettingsStore.h"

#include <QDialog>
#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace paydesk {

class MessageBox;
class NumericFieldRules;
class TfmKenhoHyo;
class TfmNotice;

// The employee editor: one employee record of the period, or a new one.
class TfmMembEdit : public QDialog {
    Q_OBJECT
public:
    struct Context {
        PeriodBlock& period;
        const SettingsRecord& settings;
        std::filesystem::path dataFolder;
        const std::optional<HealthGradeTable>& grades;
        std::function<std::string()> newRecordId; // "yymmdd_hhnnss" of now
    };

    TfmMembEdit(Context context, MessageBox& messages, QWidget* parent = nullptr);
    void setForms(TfmKenhoHyo* grades, TfmNotice* notice) {
        fmKenhoHyo_ = grades;
        fmNotice_ = notice;
    }

    // The slot to edit; -1 for a new employee.
    void setSlot(int slot) { slot_ = slot; }
    int slot() const { return slot_; }

    void bbOkClick();
    void sbBackNextDataClick(int step);
    void sbNewBaseClick();
    void sbAutoSetClick();
    void sbCalculatorClick();

    QLineEdit* field(const char* name) const;
    QTabWidget* pages() const { return PageCtrl_; }
    // The record as the fields now hold it.
    EmployeeBytes fromFields() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void load(const EmployeeBytes& employee);
    void applyEnabling();
    void setCaptions();
    void moveButtons();
    // The buttons that take no focus act on the fields as checked: the
    // field being typed in is checked first.
    void checkFocusedField();
    QLineEdit* amount(const char* name, int tag);
    QLineEdit* text(const char* name, int maxBytes);

    Context ctx_;
    MessageBox& messages_;
    TfmKenhoHyo* fmKenhoHyo_ = nullptr;
    TfmNotice* fmNotice_ = nullptr;
    int slot_ = -1;
    EmployeeBytes working_;
    EmployeeBytes snapshot_;
    bool autoSetAsked_ = false;
    QLineEdit* calculatorField_ = nullptr;
    std::vector<NumericFieldRules*> rules_;

    QTabWidget* PageCtrl_;
    std::map<std::string, QLabel*> captions_;
    QComboBox* cbKubun_;
    QComboBox* cbKeitai_;
    QComboBox* cbSyugyo_;
    QComboBox* cbBirthG_;
    QComboBox* cbNyusyaG_; // 入社年月日
    QComboBox* cbTaisyaG_; // 退職年月日
    QRadioButton* rbZeigaku0_;
    QRadioButton* rbZeigaku1_;
    QRadioButton* rbFurikomi_;
    QRadioButton* rbGenkin_;
    QRadioButton* rbFutuu_;
    QRadioButton* rbTouza_;
    QRadioButton* rbChochi_;
    QCheckBox* cbKoyou_;
    QCheckBox* cbKenkou_;
    QCheckBox* cbKaigo_;
    QCheckBox* cbNenHoken_;
    QCheckBox* cbNenKikin_;
    QPushButton* sbBackData_;
    QPushButton* sbNextData_;
    QPushButton* sbAutoSet_;
    QPushButton* sbCalculator_;
};

} // namespace paydesk
