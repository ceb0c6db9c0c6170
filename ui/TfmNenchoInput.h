#pragma once

#include "DeclarationEntry.h"
#include "YearEndDeclarations.h"

#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace paydesk {

class MessageBox;
class YearEndSession;

// An individual number field: it shows the number whole only while it has
// the focus; otherwise one "*" per digit.
class IndividualNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit IndividualNumberEdit(QWidget* parent = nullptr);
    QString number() const;
    void setNumber(const QString& digits);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString number_;
};

// The year-end declarations of one employee (扶養控除等, 基礎・配偶者・特定
// 親族, 保険料, 住宅借入金, 前職, 住所), edited through the entry model; OK
// checks them and saves the side file through the session.
class TfmNenchoInput : public QDialog {
    Q_OBJECT
public:
    explicit TfmNenchoInput(MessageBox& messages, QWidget* parent = nullptr);

    // Shows the declarations of the employee (empty ones when he has none).
    void edit(YearEndSession& session, const std::string& recordId, const QString& employeeName);

    void bbOkClick();
    void addRelativeClick();
    void removeRelativeClick();

    QTabWidget* pages() const { return pages_; }
    QTableWidget* relatives() const { return relatives_; }
    // The named control (QLineEdit, QCheckBox, QComboBox, QSpinBox).
    QWidget* control(const char* name) const;
    // The declarations as the controls now hold them.
    EmployeeDeclarations fromControls() const;

    // The relatives table's columns.
    enum Column {
        ColName,
        ColReading,
        ColRelation,
        ColBirth,
        ColNumber,
        ColPay,
        ColOther,
        ColSummary,
        ColTogether,
        ColLineal,
        ColDisability,
        ColNonResident,
        ColSpecified,
        ColChange,
        ColumnCount
    };

private:
    // One control bound to a member of the declarations.
    struct Binding {
        QWidget* widget;
        std::function<void(const EmployeeDeclarations&)> load;
        std::function<void(EmployeeDeclarations&)> store;
    };
    QLineEdit* amount(const char* name, std::function<std::int64_t&(EmployeeDeclarations&)> member);
    QLineEdit* text(const char* name, std::function<std::string&(EmployeeDeclarations&)> member);
    QLineEdit* date(const char* name,
                    std::function<std::optional<Date>&(EmployeeDeclarations&)> member);
    QCheckBox* check(const char* name, const char* caption,
                     std::function<bool&(EmployeeDeclarations&)> member);
    QComboBox* choice(const char* name, std::initializer_list<const char*> items,
                      std::function<int(const EmployeeDeclarations&)> get,
                      std::function<void(EmployeeDeclarations&, int)> set);

    void load(const EmployeeDeclarations& d);
    void fillRelativeRow(int row, const Relative& r);
    Relative relativeOfRow(int row) const;
    void refreshSummaries();
    void focusProblem(const DeclarationProblem& problem);

    MessageBox& messages_;
    YearEndSession* session_ = nullptr;
    std::string recordId_;
    EmployeeDeclarations base_; // what the controls do not show stays as read
    std::vector<Binding> bindings_;
    QTabWidget* pages_;
    QTableWidget* relatives_;
    IndividualNumberEdit* ownNumber_;
    IndividualNumberEdit* spouseNumber_;
    QCheckBox* hasSpouse_;
    QLabel* spouseSummary_;
    QLabel* specifiedSummary_;
    QLabel* caption_;
    bool filling_ = false;
};

// The employer's year-end data (法人番号, 所在地, 名称, 電話, 税務署 整理番号,
// 納期の特例, the municipalities' 指定番号), saved in the side file.
class TfmNenchoCompany : public QDialog {
    Q_OBJECT
public:
    explicit TfmNenchoCompany(MessageBox& messages, QWidget* parent = nullptr);

    void edit(YearEndSession& session);
    void bbOkClick();
    QLineEdit* field(const char* name) const;
    QTableWidget* municipalities() const { return municipalities_; }
    QCheckBox* specialDates() const { return specialDates_; }

private:
    MessageBox& messages_;
    YearEndSession* session_ = nullptr;
    QTableWidget* municipalities_;
    QCheckBox* specialDates_;
};

} // namespace paydesk
