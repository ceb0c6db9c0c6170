#include "YearEndFiles.h"

#include "Codec.h"
#include "FileIo.h"
#include "PayslipExport.h"
#include "QtPageCanvas.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>

namespace paydesk {

namespace {

// Fine enough that the millimetre grid lands on whole device units.
constexpr int kPdfDpi = 1200;

QPageSize pageSizeOf(YearEndPaper paper) {
    return QPageSize(paper == YearEndPaper::EmployeeSlip ? QPageSize::A6 : QPageSize::A4);
}

std::string paperTitle(YearEndPaper paper) {
    switch (paper) {
    case YearEndPaper::Ledger:
        return "源泉徴収簿";
    case YearEndPaper::SlipSheet:
        return "源泉徴収票";
    case YearEndPaper::EmployeeSlip:
        return "源泉徴収票（受給者交付用）";
    }
    return {};
}

std::string titleOf(YearEndPaper paper, const report::YearEndEmployee& e) {
    return formatEraDate("ggge'年分'", Date{e.taxYear, 12, 31}) + " " + paperTitle(paper) + " " +
           fromCp932(e.pay.name);
}

void render(report::PageCanvas& canvas, YearEndPaper paper, const report::YearEndEmployee& e,
            const report::SlipFamily& family, const EmployerYearEnd& employer) {
    switch (paper) {
    case YearEndPaper::Ledger:
        report::renderWithholdingLedger(canvas, e);
        break;
    case YearEndPaper::SlipSheet:
        report::renderWithholdingSlipSheet(canvas, e, family, employer);
        break;
    case YearEndPaper::EmployeeSlip:
        report::renderWithholdingSlip(canvas, e, family, employer, report::SlipCopy::Employee, 0,
                                      0);
        break;
    }
}

} // namespace

std::string yearEndPdf(YearEndPaper paper, const report::YearEndEmployee& e,
                       const report::SlipFamily& family, const EmployerYearEnd& employer) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(QPageLayout(pageSizeOf(paper), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QString::fromStdString(titleOf(paper, e)));
        writer.setCreator(QStringLiteral("Paydesk3"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("PDF");
        QtPageCanvas canvas(painter);
        setUpForImage(canvas.state(), kPdfDpi);
        render(canvas, paper, e, family, employer);
        painter.end();
    }
    return buffer.data().toStdString();
}

std::string yearEndPdfFileName(YearEndPaper paper, const report::YearEndEmployee& e) {
    return report::safeFileNamePart(titleOf(paper, e)) + ".pdf";
}

void writeYearEndPdf(const std::filesystem::path& path, YearEndPaper paper,
                     const report::YearEndEmployee& e, const report::SlipFamily& family,
                     const EmployerYearEnd& employer) {
    std::string bytes;
    try {
        bytes = yearEndPdf(paper, e, family, employer);
    } catch (const std::exception& error) {
        throw IoError(path, error.what(), 0);
    }
    writeFileAtomically(path, bytes);
}

bool printYearEndPaper(QPrinter& printer, YearEndPaper paper, const report::YearEndEmployee& e,
                       const report::SlipFamily& family, const EmployerYearEnd& employer) {
    printer.setPageLayout(QPageLayout(pageSizeOf(paper), QPageLayout::Portrait, QMarginsF()));
    printer.setDocName(QString::fromStdString(titleOf(paper, e)));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QtPageCanvas canvas(painter);
    setUpForPrinter(canvas.state(), printer);
    render(canvas, paper, e, family, employer);
    painter.end();
    return true;
}

} // namespace paydesk
