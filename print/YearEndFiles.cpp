#include "YearEndFiles.h"

#include "Codec.h"
#include "FileIo.h"
#include "PayslipExport.h"
#include "PrintJob.h"
#include "QtPageCanvas.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <functional>
#include <stdexcept>

namespace paydesk {

namespace {


std::string yearTitle(int taxYear) {
    return formatEraDate("ggge'年分'", Date{taxYear, 12, 31});
}

QPageLayout portrait(const QPageSize& size) {
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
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
    return yearEndPaperTitle(paper, e.taxYear) + " " + fromCp932(e.pay.name);
}

} // namespace

QPageSize yearEndPaperSize(YearEndPaper paper) {
    return QPageSize(paper == YearEndPaper::EmployeeSlip ? QPageSize::A6 : QPageSize::A4);
}

std::string yearEndPaperTitle(YearEndPaper paper, int taxYear) {
    return yearTitle(taxYear) + " " + paperTitle(paper);
}

void renderYearEndPaper(report::PageCanvas& canvas, YearEndPaper paper, const report::YearEndEmployee& e,
                        const report::SlipFamily& family, const EmployerYearEnd& employer) {
    switch (paper) {
    case YearEndPaper::Ledger:
        report::renderWithholdingLedger(canvas, e);
        break;
    case YearEndPaper::SlipSheet:
        report::renderWithholdingSlipSheet(canvas, e, family, employer);
        break;
    case YearEndPaper::EmployeeSlip:
        report::renderWithholdingSlip(canvas, e, family, employer, report::SlipCopy::Employee, 0, 0);
        break;
    }
}


std::string yearEndPdf(YearEndPaper paper, const report::YearEndEmployee& e,
                       const report::SlipFamily& family, const EmployerYearEnd& employer) {
    return sheetsPdf(portrait(yearEndPaperSize(paper)), titleOf(paper, e), 1,
                     [&](report::PageCanvas& canvas, int) { renderYearEndPaper(canvas, paper, e, family, employer); });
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
    return sheetsPdf(
        portrait(QPageSize(QPageSize::A4)), yearTitle(taxYear) + " 給与支払報告書 " + municipalityCode,
        static_cast<int>(people.size()) + 1, [&](report::PageCanvas& canvas, int sheet) {
            if (sheet == 1) {
                report::renderMunicipalSummary(canvas, summary, employer, taxYear);
                return;
            }
            const report::YearEndEmployee& e = all[people[static_cast<std::size_t>(sheet - 2)]];
            report::renderMunicipalStatements(canvas, e, report::slipFamily(e, incomeOf), employer);
        });
}

std::string municipalReportFileName(const std::string& municipalityCode, int taxYear) {
    return report::safeFileNamePart(yearTitle(taxYear) + " 給与支払報告書 " + municipalityCode) +
           ".pdf";
}

std::string statutoryTotalsPdf(const std::vector<report::YearEndEmployee>& all,
                               const EmployerYearEnd& employer, int taxYear) {
    return sheetsPdf(portrait(QPageSize(QPageSize::A4)), yearTitle(taxYear) + " 法定調書合計表", 1,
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
    printer.setPageLayout(portrait(yearEndPaperSize(paper)));
    return printSheets(printer, titleOf(paper, e), 1, Corrections{},
                       [&](report::PageCanvas& canvas, int) { renderYearEndPaper(canvas, paper, e, family, employer); });
}

} // namespace paydesk
