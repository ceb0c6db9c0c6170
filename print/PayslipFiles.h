#pragma once

#include "Payslip.h"
#include "PayslipExport.h"

#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Payslips written as files: each selected employee's payslip alone, drawn
// by the payslip renderer into a JPEG picture or a one-page PDF.
namespace paydesk {

class MessageBox;
class TfmInji;

// Where a picture's geometry comes from: the screen's resolution and the
// printer's unprintable margin in whole mm (as for printing).
struct PictureSetup {
    int screenDpi = 96;
    int printableOffsetXMm = 0;
    int printableOffsetYMm = 0;
};

// The 840 × 592 white picture of one employee's payslip.
QImage renderPayslipPicture(const report::PayslipInputs& in, int slot,
                            const PictureSetup& setup = {});
// The picture as JPEG bytes, compressed by libjpeg.
std::string payslipJpeg(const report::PayslipInputs& in, int slot, const PictureSetup& setup = {});
// One employee's payslip as a PDF of one page: A4 portrait, B5 landscape for
// form types 1 and 5; vector drawing with the fonts embedded; titled
// "<period> 明細書 <name>".
std::string payslipPdf(const report::PayslipInputs& in, int slot);

// The employee's name (UTF-8) as his files are named.
std::string employeeNameUtf8(const report::PayslipInputs& in, int slot);

// The files of the slotNumbers in the folder, one per employee.
std::vector<report::PayslipFile> payslipFilePlan(const report::PayslipInputs& in,
                                                 const std::vector<int>& slotNumbers,
                                                 const std::filesystem::path& folder,
                                                 report::PayslipFileFormat format);

// Writes every file of the plan in order, each atomically and private. The
// first file that cannot be encoded or written stops the export with an
// IoError naming it; the files written before it stay.
void writePayslipFiles(const report::PayslipInputs& in,
                       const std::vector<report::PayslipFile>& plan,
                       report::PayslipFileFormat format, const PictureSetup& setup = {});

// The export as the operator sees it: the files written, then the closing
// message naming the folder; or the error (保存できませんでした。, the file,
// the reason) and no closing message. True when every file was written.
bool exportPayslipFiles(const report::PayslipInputs& in, const std::vector<int>& slotNumbers,
                        const std::filesystem::path& folder, report::PayslipFileFormat format,
                        MessageBox& messages, const PictureSetup& setup = {});

// Asks the operator for a folder under the caption (UTF-8); none when the
// window was not confirmed.
using FolderAsker = std::function<std::optional<std::filesystem::path>(const std::string& caption)>;

// The print dialog's "画像に保存" and "PDFに保存" of the payslip job: the
// folder window, then the selected employees' files with the dialog's form
// type, pay date and comment; the dialog closes with OK when all were
// written. Pictures take their margins from the dialog's printer and their
// scale from the screen.
void savePayslipFiles(TfmInji& dialog, report::PayslipFileFormat format,
                      const FolderAsker& askFolder);

} // namespace paydesk
