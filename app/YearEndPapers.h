#pragma once

#include "TfmNencho.h"
#include "YearEndCommand.h"
#include "YearEndFiles.h"
#include "YearEndReports.h"

#include <QPageSize>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

// The year-end window's papers: the 源泉徴収簿 and the 源泉徴収票 of the
// chosen employees, printed, saved as one PDF, or the employee's copies
// saved one PDF per employee; the 給与支払報告書 and the 法定調書合計表 of
// the whole year saved as PDF.
namespace paydesk {

class MessageBox;
class YearEndSession;
struct EmployeeYearEnd;

enum class SlipLayout { FourCopies, EmployeeCopy };

// One sheet per employee: the ledger on A4, the slip's four copies on A4, or
// the employee's copy alone on A6.
struct YearEndJob {
    std::vector<report::YearEndEmployee> employees;
    EmployerYearEnd employer;
    NenchoPaper paper = NenchoPaper::Ledger;
    SlipLayout layout = SlipLayout::FourCopies;

    int sheets() const { return static_cast<int>(employees.size()); }
    // The paper each sheet is, as the print layer draws and names it.
    YearEndPaper printedPaper() const;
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

// The 給与支払報告書 of the whole year, one PDF per municipality into the
// folder; the employees without a 地方公共団体コード named in one warning.
// False when nothing could be saved; errors reach the operator as
// "保存できませんでした。" with the file and the reason.
bool saveMunicipalReports(const YearEndSession& session, const std::filesystem::path& folder,
                          MessageBox& messages);
// The 法定調書合計表 of the whole year as one PDF; errors as above.
bool saveStatutoryTotals(const YearEndSession& session, const std::filesystem::path& file,
                         MessageBox& messages);

// Where a paper goes: a file to save, or a folder to save into. None when
// the operator cancels.
struct PaperTarget {
    QString caption;
    QString suggestedName; // for a file
    bool folder = false;
};
using PaperTargetChooser =
    std::function<std::optional<std::filesystem::path>(QWidget* parent, const PaperTarget&)>;
// The standard file and folder windows.
std::optional<std::filesystem::path> choosePaperTarget(QWidget* parent, const PaperTarget& target);

// The window's paper buttons: for the 源泉徴収簿 and 源泉徴収票 a menu of
// 印刷 / PDFに保存 (and, for the slip, the employee's copies), then the
// printer or file window; for the 給与支払報告書 a folder, for the
// 法定調書合計表 a file, both of the whole year.
void yearEndPaperMenu(TfmNencho& window, MessageBox& messages, NenchoPaper paper,
                      const std::vector<std::string>& recordIds,
                      const PaperTargetChooser& choose = choosePaperTarget);

} // namespace paydesk
