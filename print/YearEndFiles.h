#pragma once

#include "YearEndReports.h"

#include <QPageSize>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QPrinter;

// The year-end papers of one employee printed or written as PDF through the
// same QPainter canvas as the payslips.
namespace paydesk {

enum class YearEndPaper {
    Ledger,       // 源泉徴収簿, A4 portrait
    SlipSheet,    // the four copies of the 源泉徴収票 on A4 with cutting lines
    EmployeeSlip, // the 受給者交付用 copy alone on A6
};

// The paper's page (portrait), its title for a year ("令和8年分 源泉徴収簿")
// and one employee's paper drawn on a canvas.
QPageSize yearEndPaperSize(YearEndPaper paper);
std::string yearEndPaperTitle(YearEndPaper paper, int taxYear);
void renderYearEndPaper(report::PageCanvas& canvas, YearEndPaper paper, const report::YearEndEmployee& e,
                        const report::SlipFamily& family, const EmployerYearEnd& employer);

// One page as a PDF: vector drawing, fonts embedded, titled like its file.
std::string yearEndPdf(YearEndPaper paper, const report::YearEndEmployee& e,
                       const report::SlipFamily& family, const EmployerYearEnd& employer);

// "令和8年分 源泉徴収票 山田　太郎.pdf" and the like (UTF-8): the paper, the
// year and the employee's name made safe for a file name.
std::string yearEndPdfFileName(YearEndPaper paper, const report::YearEndEmployee& e);

// Writes the PDF atomically and private. Throws IoError naming the file.
void writeYearEndPdf(const std::filesystem::path& path, YearEndPaper paper,
                     const report::YearEndEmployee& e, const report::SlipFamily& family,
                     const EmployerYearEnd& employer);

// The 給与支払報告書 of one municipality: its 総括表, then a page of the
// 個人別明細書 (two copies) per employee whose address on 1 January lies there.
std::string municipalReportPdf(const std::vector<report::YearEndEmployee>& all,
                               const std::string& municipalityCode, const EmployerYearEnd& employer,
                               const report::IncomeOf& incomeOf, int taxYear);
// "令和8年分 給与支払報告書 131016.pdf".
std::string municipalReportFileName(const std::string& municipalityCode, int taxYear);

// The 法定調書合計表's 給与 figures and the list of the slips that go to the
// tax office, one page.
std::string statutoryTotalsPdf(const std::vector<report::YearEndEmployee>& all,
                               const EmployerYearEnd& employer, int taxYear);
// "令和8年分 法定調書合計表.pdf".
std::string statutoryTotalsFileName(int taxYear);

// The paper on a printer, on the paper size it needs. False when the printer
// could not be opened.
bool printYearEndPaper(QPrinter& printer, YearEndPaper paper, const report::YearEndEmployee& e,
                       const report::SlipFamily& family, const EmployerYearEnd& employer);

} // namespace paydesk
