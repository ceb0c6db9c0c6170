#pragma once

#include "TfmNencho.h"
#include "YearEndReports.h"

#include <QPageSize>
#include <filesystem>
#include <string>
#include <vector>

class QPrinter;

// The year-end window's papers: the 源泉徴収簿 and the 源泉徴収票 of the
// chosen employees, printed, saved as one PDF, or the employee's copies
// saved one PDF per employee.
namespace paydesk {

class MessageBox;
class YearEndSession;
struct EmployeeYearEnd;

// What the renderers read of one computed employee.
report::YearEndEmployee yearEndEmployeeOf(const YearEndSession& session, const EmployeeYearEnd& e);

enum class SlipLayout { FourCopies, EmployeeCopy };

// One sheet per employee: the ledger on A4, the slip's four copies on A4, or
// the employee's copy alone on A6.
struct YearEndJob {
    std::vector<report::YearEndEmployee> employees;
    EmployerYearEnd employer;
    NenchoPaper paper = NenchoPaper::Ledger;
    SlipLayout layout = SlipLayout::FourCopies;

    int sheets() const { return static_cast<int>(employees.size()); }
    QPageSize pageSize() const;
    void render(report::PageCanvas& canvas, int sheet) const;
};
YearEndJob yearEndJob(YearEndSession& session, NenchoPaper paper,
                      const std::vector<std::string>& recordIds,
                      SlipLayout layout = SlipLayout::FourCopies);

// The job as PDF bytes, every sheet a page (vector drawing, fonts embedded).
std::string yearEndJobPdf(const YearEndJob& job, const std::string& title);

// Writes the job as one PDF, or (the employee's copies) one PDF per
// employee into the folder, named and drawn by the reports' own PDF writer;
// each file atomically and private. Errors reach
// the operator as "保存できませんでした。" with the file and the reason.
bool saveYearEndPdf(const YearEndJob& job, const std::filesystem::path& target,
                    MessageBox& messages);

// The window's paper buttons: a menu of 印刷 / PDFに保存 (and, for the slip,
// the employee's copies), then the printer or file window.
void yearEndPaperMenu(TfmNencho& window, MessageBox& messages, NenchoPaper paper,
                      const std::vector<std::string>& recordIds);

} // namespace paydesk
