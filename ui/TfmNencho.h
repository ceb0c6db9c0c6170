#pragma once

#include "YearEndList.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace paydesk {

class MessageBox;
class TfmNenchoCompany;
class TfmNenchoInput;
class YearEndSession;

// 源泉徴収簿, 源泉徴収票 (of the chosen employees); 給与支払報告書 and
// 法定調書合計表 (of the whole year).
enum class NenchoPaper { Ledger, Slip, MunicipalReport, StatutoryTotals };

// The year-end window of one tax year: the employees of the year with the
// computed figures, the declarations entry, 再計算, 確定, the settlement
// written into the pay periods and the papers.
class TfmNencho : public QDialog {
    Q_OBJECT
public:
    TfmNencho(MessageBox& messages, QWidget* parent = nullptr);
    ~TfmNencho() override;

    // Reads the year's pay and declarations of the data folder and computes.
    void open(const std::filesystem::path& dataFolder, int taxYear);
    // How the papers are printed or saved; the window itself draws nothing.
    using PaperAction =
        std::function<void(TfmNencho&, NenchoPaper, const std::vector<std::string>& recordIds)>;
    void setPaperAction(PaperAction action) { paperAction_ = std::move(action); }
    // Called after settlements were written into the yearly files.
    void setSettlementsWritten(std::function<void()> done) {
        settlementsWritten_ = std::move(done);
    }

    YearEndSession* session() const { return session_.get(); }
    const std::vector<YearEndLine>& lines() const { return lines_; }
    QTableWidget* table() const { return table_; }
    QSpinBox* year() const { return year_; }
    TfmNenchoInput* inputForm() const { return input_; }
    TfmNenchoCompany* companyForm() const { return company_; }
    // The record IDs of the selected lines, all when none is selected.
    std::vector<std::string> chosenRecordIds() const;

    void btInputClick();
    void btCompanyClick();
    void btRecalcClick();
    void btFixClick();
    void btSettleClick();
    void paperClick(NenchoPaper paper);

    QPushButton* btInput;
    QPushButton* btCompany;
    QPushButton* btRecalc;
    QPushButton* btFix;
    QPushButton* btSettle;
    QPushButton* btLedger;
    QPushButton* btSlip;
    QPushButton* btMunicipal;
    QPushButton* btTotals;
    QPushButton* btClose;

private:
    void reload();
    void fill();

    MessageBox& messages_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<YearEndSession> session_;
    std::vector<YearEndLine> lines_;
    QSpinBox* year_;
    QTableWidget* table_;
    QLabel* warnings_;
    TfmNenchoInput* input_;
    TfmNenchoCompany* company_;
    PaperAction paperAction_;
    std::function<void()> settlementsWritten_;
    bool opening_ = false;
};

} // namespace paydesk
