#pragma once

#include "CsvSaveDialog.h"
#include "JobCount.h"
#include "ListReports.h"
#include "Payslip.h"
#include "PayslipLayout.h"
#include "PrintJob.h"
#include "Records.h"
#include "SettingsStore.h"
#include "YearlyDataFile.h"

#include <QDialog>
#include <QPrinter>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace paydesk {

class MessageBox;

// What the print dialog reads of the open period. The references live as
// long as the program.
struct PrintSource {
    const PeriodBlock& period;
    const FileHeader& header;
    const SettingsRecord& settings;
    const PayslipLayout& layout;
    const SettingsStore& store;
    const int& currentPeriod;                  // 1..15
    const std::filesystem::path& yearlyFile;   // of the open period
    std::function<Date()> today = &paydesk::today;
    // The employee list's chosen slots in list order (kinds 2 and 4).
    std::function<std::vector<int>()> selectedSlots;
};

// The print dialog of every report (帳票の印刷). The caller sets the caption
// and the Tag (report kind * 100 + argument) and shows it modally. It counts
// the job's sheets, keeps the printer, form type, pay date, comment and
// position correction, and prints or previews through the render entry.
class TfmInji : public QDialog {
    Q_OBJECT
public:
    TfmInji(PrintSource source, MessageBox& messages, QWidget* parent = nullptr);
    ~TfmInji() override;

    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    report::ReportKind kind() const { return static_cast<report::ReportKind>(report::reportKindOf(tag_)); }
    int sheets() const { return sheets_; }
    int persons() const { return persons_; }
    QPrinter& printer() { return printer_; }
    // The chosen slots in list order (kinds 2 and 4) and the monthly list's
    // pages by group, for the renderers.
    const std::vector<int>& selection() const { return selected_; }
    const std::vector<report::GroupPage>& groupPages() const { return pages_; }
    MessageBox& messages() { return messages_; }

    // Renderers of the other report kinds; a kind without one cannot be
    // printed or previewed yet.
    void setRenderer(report::ReportKind kind, SheetRenderer renderer);
    // The CSV / image button of a kind (image export for payslips, CSV for
    // the ledger and the monthly list).
    void setExportAction(report::ReportKind kind, std::function<void(TfmInji&)> action);
    // The file dialog of the CSV exports; tests put a scripted one here.
    void setCsvFileChooser(CsvFileChooser chooser) { chooseCsv_ = std::move(chooser); }
    // The list reports' inputs and the monthly list's mode and page table.
    report::ListInputs listInputs() const;
    report::ListMode listMode() const;
    // The payslips' "PDFに保存" button.
    void setPdfExportAction(std::function<void(TfmInji&)> action) { pdfExport_ = std::move(action); }
    // The preview; it gets the dialog and returns true when it printed.
    void setPreviewAction(std::function<bool(TfmInji&)> action) { preview_ = std::move(action); }
    // Prints into a PDF file instead of a printer, leaving the saved printer
    // alone (tests, and the same as choosing a file in the printer setup).
    void printToFile(const QString& path);

    // The render entry: one sheet of the job onto a canvas.
    void renderSheet(report::PageCanvas& canvas, int sheet, bool wholePagePreview = false);
    bool canRender() const;
    // The payslip inputs as the dialog's controls give them now.
    report::PayslipInputs payslipInputs() const;

    void FormShow();
    void recount();
    void cbFormTypeChange();
    void sbPosClick(int horizontalTenths, int verticalTenths);
    void sbPosResetClick();
    void mmEditMemoChange();
    void btPrintClick();
    // Saves the printer settings and prints every sheet; the preview's
    // print button runs this too.
    bool printWholeJob();
    void btPreViewClick();
    void btPrnSetupClick();
    void btCsvFileClick();
    void btPdfFileClick();
    // Reads both corrections from the edits; false after the conversion
    // error was shown.
    bool readCorrections();
    Corrections corrections() const { return corrections_; }
    report::PrintDate printDate() const;

    QComboBox* cbFormType;
    QLineEdit* edPrAdjustV;
    QLineEdit* edPrAdjustH;
    QLineEdit* edPrnDateYY;
    QLineEdit* edPrnDateMM;
    QLineEdit* edPrnDateDD;
    QLabel* lbNengappi1;
    QLabel* lbDate;
    QLabel* lbMemo;
    QPlainTextEdit* mmEditMemo;
    QCheckBox* cbBikoPrn;
    QCheckBox* cbAllPrint;
    QWidget* pnPrnMethod;
    QRadioButton* rbNormal;
    QRadioButton* rbSyaKbn;
    QRadioButton* rbBusyo;
    QLabel* pnPrinter;
    QLabel* pnLType;
    QLabel* pnPrnInfo;
    QPushButton* btPrnSetup;
    QPushButton* btPreView;
    QPushButton* btPrint;
    QPushButton* btCsvFile;
    QPushButton* btPdfFile;
    QPushButton* btCancel;
    QToolButton* sbPosUp;
    QToolButton* sbPosDown;
    QToolButton* sbPosLeft;
    QToolButton* sbPosRight;
    QToolButton* sbPosReset;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refreshPrinterPanel();
    void placeDateEdits();
    void selectPaper(int code, int orientation);
    bool correctionOf(QLineEdit* edit, double& mm);
    void renderList(report::PageCanvas& canvas, int sheet);
    void exportCsv();
    void saveSettings();

    PrintSource src_;
    MessageBox& messages_;
    QPrinter printer_{QPrinter::HighResolution};
    QString pdfPath_;
    int tag_ = 299;
    int sheets_ = 1;
    int persons_ = 0;
    int formType_ = 3;
    Corrections corrections_;
    std::vector<int> selected_;
    std::vector<report::GroupPage> pages_;
    std::map<report::ReportKind, SheetRenderer> renderers_;
    std::map<report::ReportKind, std::function<void(TfmInji&)>> exports_;
    std::function<bool(TfmInji&)> preview_;
    CsvFileChooser chooseCsv_ = &chooseCsvFile;
    std::function<void(TfmInji&)> pdfExport_;
    bool limitingMemo_ = false;
};

} // namespace paydesk
