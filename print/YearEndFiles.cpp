#include "YearEndFiles.h"

#include "Codec.h"
#include "FileIo.h"
#include "PayslipExport.h"
#include "PrintJob.h"
#include "QtPageCanvas.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <functional>
#include <stdexcept>

namespace paydesk {

namespace {

// Fine enough that the millimetre grid lands on whole device units.
constexpr int kPdfDpi = 1200;

std::string yearTitle(int taxYear) {
    return formatEraDate("ggge'年分'", Date{taxYear, 12, 31});
}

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
    return yearTitle(e.taxYear) + " " + paperTitle(paper) + " " + fromCp932(e.pay.name);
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

std::string pagesPdf(const QPageSize& size, const std::string& title, int pages,
                     const std::function<void(report::PageCanvas&, int page)>& draw) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("Paydesk3"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("PDF");
        QtPageCanvas canvas(painter);
        setUpForImage(canvas.state(), kPdfDpi);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            draw(canvas, page);
        }
        painter.end();
    }
    return buffer.data().toStdString();
}

std::string yearEndPdf(YearEndPaper paper, const report::YearEndEmployee& e,
                       const report::SlipFamily& family, const EmployerYearEnd& employer) {
    return pagesPdf(pageSizeOf(paper), titleOf(paper, e), 1, [&](report::PageCanvas& canvas, int) {
        render(canvas, paper, e, family, employer);
    });
}

std::string municipalReportPdf(const std::vector<report::YearEndEmployee>& all,
                               const std::string& municipalityCode, const EmployerYearEnd& employer,
                               const report::IncomeOf& incomeOf, int taxYear) {
    std::vector<std::size_t> people;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].declarations.municipalityCode == municipalityCode)
            people.push_back(i);
    const report::MunicipalSummary summary =
        report::municipalSummary(all, municipalityCode, employer);
    return pagesPdf(
        QPageSize(QPageSize::A4), yearTitle(taxYear) + " 給与支払報告書 " + municipalityCode,
        static_cast<int>(people.size()) + 1, [&](report::PageCanvas& canvas, int page) {
            if (page == 0) {
                report::renderMunicipalSummary(canvas, summary, employer, taxYear);
                return;
            }
            const report::YearEndEmployee& e = all[people[static_cast<std::size_t>(page - 1)]];
            report::renderMunicipalStatements(canvas, e, report::slipFamily(e, incomeOf), employer);
        });
}

std::string municipalReportFileName(const std::string& municipalityCode, int taxYear) {
    return report::safeFileNamePart(yearTitle(taxYear) + " 給与支払報告書 " + municipalityCode) +
           ".pdf";
}

std::string statutoryTotalsPdf(const std::vector<report::YearEndEmployee>& all,
                               const EmployerYearEnd& employer, int taxYear) {
    return pagesPdf(QPageSize(QPageSize::A4), yearTitle(taxYear) + " 法定調書合計表", 1,
                    [&](report::PageCanvas& canvas, int) {
                        report::renderStatutoryTotals(canvas, all, employer, taxYear);
                    });
}

std::string statutoryTotalsFileName(int taxYear) {
    return report::safeFileNamePart(yearTitle(taxYear) + " 法定調書合計表") + ".pdf";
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
    return printSheets(printer, titleOf(paper, e), 1, Corrections{},
                       [&](report::PageCanvas& canvas, int) { render(canvas, paper, e, family, employer); });
}

} // namespace paydesk
