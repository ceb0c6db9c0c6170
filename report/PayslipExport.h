#pragma once

#include "PageCanvas.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Payslips saved as files instead of printed: the period's tag and the
// employees' names give the file names, one picture or PDF per employee.
namespace paydesk::report {

enum class PayslipFileFormat { Jpeg, Pdf };

// The period's part of a file name (UTF-8): "給与%.2d-%.2d" with the era
// year and the month, "夏期賞与", "冬期賞与", or the extra bonus's name
// (tokuSyoyo, code page 932).
std::string payslipPeriodTag(int period, int eraYear, std::string_view tokuSyoyo);

// The period as a reader names it (UTF-8), for a PDF's title: "令和8年3月分給与",
// "令和8年夏期賞与", "令和8年冬期賞与" or the era year and the extra bonus's name.
std::string payslipPeriodTitle(int period, const std::string& eraName, int eraYear,
                               std::string_view tokuSyoyo);

// The title of an employee's PDF payslip: "<period> 明細書 <name>".
std::string payslipPdfTitle(std::string_view periodTitle, std::string_view nameUtf8);

// An employee's name made safe as a part of a file name (UTF-8): "/" and
// NUL would create or leave folders, so they become "＿".
std::string safeFileNamePart(std::string_view utf8);

// One file of an export: the employee and where his payslip goes.
struct PayslipFile {
    int slot = 0;
    std::filesystem::path path;
};

// The files of one export, in the order of the slotNumbers: "<tag>[<name>].jpg"
// (or ".pdf") in the folder. A name that occurs again in the same export
// gets " (2)", " (3)" before the extension so that no payslip of this run
// overwrites another; a file left by an earlier run is replaced.
// names[i] is the UTF-8 name of slotNumbers[i].
std::vector<PayslipFile> planPayslipFiles(const std::filesystem::path& folder,
                                          std::string_view periodTag,
                                          const std::vector<int>& slotNumbers,
                                          const std::vector<std::string>& names,
                                          PayslipFileFormat format);

// The size of a payslip picture, pixels.
inline constexpr int kPictureWidth = 840;
inline constexpr int kPictureHeight = 592;

// The drawing state of a payslip picture: the paper the payslip would be
// printed on (B5 landscape for form types 1 and 5, otherwise A5 landscape)
// scaled to the picture's width at the screen's resolution. The zoom is
// Round(840 / paper width in screen pixels × 100) percent, the dots per
// millimetre MulDiv(screen dpi, zoom, 100) / 25.4; pens of one and two
// pixels; the printer's unprintable margin in whole mm as for printing.
struct PictureGeometry {
    int zoomPercent = 100;
    double dotsPerMm = 1.0;
};
PictureGeometry payslipPictureGeometry(int formType, int screenDpi);
void setUpForPicture(DrawingState& state, int formType, int screenDpi, int printableOffsetXMm = 0,
                     int printableOffsetYMm = 0);

// Paper of a payslip file, mm, portrait width first: B5 landscape for form
// types 1 and 5, A4 portrait otherwise.
struct PaperMm {
    double width = 0;
    double height = 0;
};
PaperMm payslipPdfPaper(int formType);
// The paper the picture's geometry is taken from: B5 or A5, landscape.
PaperMm payslipPicturePaper(int formType);

// The closing message of an export, with the folder (UTF-8).
std::string payslipExportDoneText(PayslipFileFormat format, std::string_view folder);
// The folder window's caption.
std::string payslipFolderCaption(PayslipFileFormat format);

// JPEG of a picture in 8-bit RGB rows (width × 3 bytes each, no padding),
// compressed by libjpeg with its default settings. Throws std::runtime_error
// with libjpeg's message when the encoder fails.
std::string encodeJpeg(int width, int height, const std::uint8_t* rgb, std::size_t bytesPerLine);

// The size libjpeg reads from a JPEG's header, for checks; {0, 0} when it
// is not a JPEG.
struct JpegSize {
    int width = 0;
    int height = 0;
};
JpegSize decodeJpegSize(std::string_view jpeg);

} // namespace paydesk::report
