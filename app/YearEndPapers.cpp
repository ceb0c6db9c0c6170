#include "YearEndPapers.h"

#include "Codec.h"
#include "FileIo.h"
#include "Messages.h"
#include "PayslipExport.h"
#include "PrintJob.h"
#include "QtPageCanvas.h"
#include "QtText.h"
#include "YearEnd.h"
#include "YearEndCommand.h"
#include "YearEndFiles.h"
#include "YearEndSession.h"

#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

namespace paydesk {
namespace {

std::string jobTitle(const YearEndJob& job, int taxYear) {
    return yearEndPaperTitle(job.printedPaper(), taxYear);
}

} // namespace

YearEndPaper YearEndJob::printedPaper() const {
    if (paper == NenchoPaper::Ledger)
        return YearEndPaper::Ledger;
    return layout == SlipLayout::EmployeeCopy ? YearEndPaper::EmployeeSlip : YearEndPaper::SlipSheet;
}

QPageSize YearEndJob::pageSize() const {
    return yearEndPaperSize(printedPaper());
}

void YearEndJob::render(report::PageCanvas& canvas, int sheet) const {
    if (sheet < 1 || sheet > sheets())
        return;
    const report::YearEndEmployee& e = employees[static_cast<std::size_t>(sheet - 1)];
    renderYearEndPaper(canvas, printedPaper(), e, familyOf(e), employer);
}

YearEndJob yearEndJob(YearEndSession& session, NenchoPaper paper,
                      const std::vector<std::string>& recordIds, SlipLayout layout) {
    YearEndJob job;
    job.paper = paper;
    job.layout = layout;
    job.employer = session.data().employer;
    for (const EmployeeYearEnd& e : session.employees())
        if (std::find(recordIds.begin(), recordIds.end(), e.pay.recordId) != recordIds.end())
            job.employees.push_back(yearEndEmployeeOf(session, e));
    return job;
}

std::string yearEndJobPdf(const YearEndJob& job, const std::string& title) {
    return sheetsPdf(QPageLayout(job.pageSize(), QPageLayout::Portrait, QMarginsF()), title, job.sheets(),
                     [&job](report::PageCanvas& canvas, int sheet) { job.render(canvas, sheet); });
}

bool saveYearEndPdf(const YearEndJob& job, const std::filesystem::path& target,
                    MessageBox& messages) {
    const int taxYear = job.employees.empty() ? 0 : job.employees.front().taxYear;
    try {
        if (job.paper == NenchoPaper::Slip && job.layout == SlipLayout::EmployeeCopy) {
            std::vector<const report::YearEndEmployee*> chosen;
            for (const report::YearEndEmployee& e : job.employees)
                chosen.push_back(&e);
            refuseSharedFileNames(chosen);
            createPrivateFolder(target);
            for (const report::YearEndEmployee& e : job.employees)
                writeYearEndPdf(target / std::filesystem::u8path(
                                             yearEndPdfFileName(YearEndPaper::EmployeeSlip, e)),
                                YearEndPaper::EmployeeSlip, e, familyOf(e), job.employer);
        } else {
            writeFileAtomically(target, yearEndJobPdf(job, jobTitle(job, taxYear)));
        }
    } catch (const std::exception& error) {
        messages.error(fileErrorText(kSaveFailed, error));
        return false;
    }
    return true;
}

bool saveMunicipalReports(const YearEndSession& session, const std::filesystem::path& folder,
                          MessageBox& messages) {
    MunicipalReportFiles written;
    try {
        written = writeMunicipalReports(yearEndEmployeesOf(session), session.data().employer,
                                        session.taxYear(), folder);
    } catch (const std::exception& error) {
        messages.error(fileErrorText(kSaveFailed, error));
        return false;
    }
    if (!written.files.empty())
        messages.information("給与支払報告書を" + std::to_string(written.files.size()) +
                             "市区町村分、PDFファイルに保存しました。");
    if (!written.withoutCode.empty()) {
        std::string names;
        for (const std::string& name : written.withoutCode)
            names += "\n" + name;
        messages.warning("次の社員は地方公共団体コードがないため、給与支払報告書に含めていません。"
                         "申告書入力の「住所・精算」で入力してください。" +
                         names);
    }
    return !written.files.empty();
}

bool saveStatutoryTotals(const YearEndSession& session, const std::filesystem::path& file,
                         MessageBox& messages) {
    try {
        writeStatutoryTotals(yearEndEmployeesOf(session), session.data().employer,
                             session.taxYear(), file);
    } catch (const std::exception& error) {
        messages.error(fileErrorText(kSaveFailed, error));
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> choosePaperTarget(QWidget* parent, const PaperTarget& target) {
    const QString path =
        target.folder ? QFileDialog::getExistingDirectory(parent, target.caption)
                      : QFileDialog::getSaveFileName(parent, target.caption, target.suggestedName,
                                                     QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return std::nullopt;
    return std::filesystem::path(path.toStdU16String());
}

namespace {

// The papers of the whole year: no menu, straight to where they go.
void saveYearPaper(TfmNencho& window, MessageBox& messages, NenchoPaper paper,
                   const PaperTargetChooser& choose) {
    const YearEndSession& session = *window.session();
    if (paper == NenchoPaper::MunicipalReport) {
        if (const auto folder =
                choose(&window, {QStringLiteral("給与支払報告書の保存先"), QString(), true}))
            saveMunicipalReports(session, *folder, messages);
        return;
    }
    const auto file =
        choose(&window, {QStringLiteral("PDFに保存"),
                         fromUtf8(statutoryTotalsFileName(session.taxYear())), false});
    if (file && saveStatutoryTotals(session, *file, messages))
        messages.information("PDFファイルに保存しました。");
}

} // namespace

void yearEndPaperMenu(TfmNencho& window, MessageBox& messages, NenchoPaper paper,
                      const std::vector<std::string>& recordIds, const PaperTargetChooser& choose) {
    YearEndSession* session = window.session();
    if (!session || recordIds.empty())
        return;
    if (paper == NenchoPaper::MunicipalReport || paper == NenchoPaper::StatutoryTotals) {
        saveYearPaper(window, messages, paper, choose);
        return;
    }
    QMenu menu(&window);
    QAction* print = menu.addAction(QStringLiteral("印刷…"));
    QAction* pdf = menu.addAction(QStringLiteral("PDFに保存…"));
    QAction* copies = paper == NenchoPaper::Slip
                          ? menu.addAction(QStringLiteral("受給者交付用を1人ずつPDFに保存…"))
                          : nullptr;
    QPushButton* from = paper == NenchoPaper::Ledger ? window.btLedger : window.btSlip;
    QAction* chosen = menu.exec(from->mapToGlobal(QPoint(0, from->height())));
    if (!chosen)
        return;
    const YearEndJob job =
        yearEndJob(*session, paper, recordIds,
                   chosen == copies ? SlipLayout::EmployeeCopy : SlipLayout::FourCopies);
    const std::string title = jobTitle(job, session->taxYear());
    if (chosen == print) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(job.pageSize());
        printer.setPageOrientation(QPageLayout::Portrait);
        QPrintDialog dialog(&printer, &window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        try {
            if (!printSheets(
                    printer, title, job.sheets(), Corrections{},
                    [&job](report::PageCanvas& canvas, int sheet) { job.render(canvas, sheet); }))
                messages.error("印刷できませんでした。");
        } catch (const std::exception& error) {
            messages.error(fileErrorText("印刷できませんでした。", error));
        }
        return;
    }
    if (chosen == pdf) {
        const auto path =
            choose(&window, {QStringLiteral("PDFに保存"),
                             fromUtf8(report::safeFileNamePart(title) + ".pdf"), false});
        if (path && saveYearEndPdf(job, *path, messages))
            messages.information("PDFファイルに保存しました。");
        return;
    }
    const auto folder = choose(&window, {QStringLiteral("受給者交付用の保存先"), QString(), true});
    if (folder && saveYearEndPdf(job, *folder, messages))
        messages.information(std::to_string(job.sheets()) +
                             "人分の源泉徴収票をPDFファイルに保存しました。");
}

} // namespace paydesk
