#pragma once

#include "ReferenceTables.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace paydesk {

class MessageBox;

// A grade line: "%9.0n円以上 %9.0n円未満  %9.0n円" (UTF-8); an open upper
// bound is left blank. With a 子ども・子育て支援金 rate (percent), the
// grade's monthly amount follows in a column of its own.
std::string gradeLine(const HealthGradeTable::Grade& grade,
                      std::optional<double> childSupportRate = std::nullopt);

// The health insurance grade table: picks a grade.
class TfmKenhoHyo : public QDialog {
    Q_OBJECT
public:
    TfmKenhoHyo(const std::optional<HealthGradeTable>& table, QWidget* parent = nullptr);

    // The grade shown selected when the form opens (0: the first).
    void setSelectedGrade(int grade) { selected_ = grade; }
    // The 子ども・子育て支援金 rate of the period, shown per grade.
    void setChildSupportRate(double rate) { childSupportRate_ = rate; }
    // The chosen grade, 1-based, after OK.
    int selectedGrade() const { return selected_; }

    QListWidget* ListBox() const { return ListBox_; }
    void bbOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const std::optional<HealthGradeTable>& table_;
    QListWidget* ListBox_;
    QLabel* lbSelToKyu_;
    int selected_ = 0;
    double childSupportRate_ = 0;
    std::optional<double> listedRate_; // the rate the list was filled with
};

// The health insurance rate list of the prefectures: OK gives half the
// chosen total rate, the employee's share.
class TfmKenRitu : public QDialog {
    Q_OBJECT
public:
    TfmKenRitu(const std::vector<HealthRateLine>& lines, MessageBox& messages, QWidget* parent = nullptr);

    double employeeShare() const { return share_; }
    QListWidget* ListBox() const { return ListBox_; }
    void btOkClick();

private:
    std::vector<HealthRateLine> lines_;
    MessageBox& messages_;
    QListWidget* ListBox_;
    class QPushButton* btOk_;
    double share_ = 0;
};

} // namespace paydesk
