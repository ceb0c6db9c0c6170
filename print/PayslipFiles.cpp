#include "PayslipFiles.h"

#include "Codec.h"
#include "FileIo.h"
#include "Messages.h"
#include "PrintJob.h"
#include "PrinterSettings.h"
#include "QtPageCanvas.h"
#include "TfmInji.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace paydesk {

namespace fs = std::filesystem;
using report::PayslipFileFormat;

namespace {

// The renderer draws the payslip alone, as the first of its sheet.
report::PayslipInputs alone(const report::PayslipInputs& in) {
    report::PayslipInputs one = in;
    one.options.wholePagePreview = false;
    return one;
}

} // namespace

std::string employeeNameUtf8(const report::PayslipInputs& in, int slot) {
    return fromCp932(in.period.employee(slot).get(EmployeeRecord::Text::Name));
}

QImage renderPayslipPicture(const report::PayslipInputs& in, int slot, const PictureSetup& setup) {
    QImage image(report::kPictureWidth, report::kPictureHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtPageCanvas canvas(painter);
    report::setUpForPicture(canvas.state(), in.options.formType, setup.screenDpi,
                            setup.printableOffsetXMm, setup.printableOffsetYMm);
    report::renderPayslipSheet(canvas, alone(in), slot, 0);
    painter.end();
    return image;
}

std::string payslipJpeg(const report::PayslipInputs& in, int slot, const PictureSetup& setup) {
    const QImage image = renderPayslipPicture(in, slot, setup);
    return report::encodeJpeg(image.width(), image.height(), image.constBits(),
                              static_cast<std::size_t>(image.bytesPerLine()));
}

std::string payslipPdf(const report::PayslipInputs& in, int slot) {
    const bool b5 = report::isB5(in.options.formType);
    const QPageLayout layout(QPageSize(b5 ? QPageSize::JisB5 : QPageSize::A4),
                             b5 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    const std::string period =
        report::payslipPeriodTitle(in.currentPeriod, in.era.eraName, in.era.year, in.settings.tokuSyoyo);
    return sheetsPdf(layout, report::payslipPdfTitle(period, employeeNameUtf8(in, slot)), 1,
                     [&](report::PageCanvas& canvas, int) { report::renderPayslipSheet(canvas, alone(in), slot, 0); });
}

std::vector<report::PayslipFile> payslipFilePlan(const report::PayslipInputs& in,
                                                 const std::vector<int>& slotNumbers,
                                                 const fs::path& folder, PayslipFileFormat format) {
    std::vector<std::string> names;
    names.reserve(slotNumbers.size());
    for (int slot : slotNumbers)
        names.push_back(employeeNameUtf8(in, slot));
    const std::string tag =
        report::payslipPeriodTag(in.currentPeriod, in.era.year, in.settings.tokuSyoyo);
    return report::planPayslipFiles(folder, tag, slotNumbers, names, format);
}

void writePayslipFiles(const report::PayslipInputs& in,
                       const std::vector<report::PayslipFile>& plan, PayslipFileFormat format,
                       const PictureSetup& setup) {
    for (const report::PayslipFile& file : plan) {
        std::string bytes;
        try {
            bytes = format == PayslipFileFormat::Pdf ? payslipPdf(in, file.slot)
                                                     : payslipJpeg(in, file.slot, setup);
        } catch (const IoError&) {
            throw; // the yearly data file of the year-to-date amounts names itself
        } catch (const std::exception& e) {
            throw IoError(file.path, e.what(), 0);
        }
        writeFileAtomically(file.path, bytes);
    }
}

bool exportPayslipFiles(const report::PayslipInputs& in, const std::vector<int>& slotNumbers,
                        const fs::path& folder, PayslipFileFormat format, MessageBox& messages,
                        const PictureSetup& setup) {
    try {
        writePayslipFiles(in, payslipFilePlan(in, slotNumbers, folder, format), format, setup);
    } catch (const std::exception& e) {
        messages.show(MessageKind::Error, fileErrorText(kSaveFailed, e),
                      MessageButtons::Ok);
        return false;
    }
    const std::u8string where = folder.u8string();
    messages.show(MessageKind::Information,
                  report::payslipExportDoneText(format, std::string(where.begin(), where.end())),
                  MessageButtons::Ok);
    return true;
}

void savePayslipFiles(TfmInji& dialog, PayslipFileFormat format, const FolderAsker& askFolder) {
    const std::optional<fs::path> folder = askFolder(report::payslipFolderCaption(format));
    if (!folder)
        return;
    PictureSetup setup;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setup.screenDpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    QPrinter& printer = dialog.printer();
    if (format == PayslipFileFormat::Jpeg) {
        // The picture is the payslip on the paper it would be printed on; the
        // printer keeps that paper until the dialog chooses paper again.
        selectPaper(printer,
                    report::isB5(dialog.payslipInputs().options.formType) ? kPaperB5 : kPaperA5,
                    kLandscape);
    }
    const QPointF margin = printer.pageRect(QPrinter::Millimeter).topLeft() -
                           printer.paperRect(QPrinter::Millimeter).topLeft();
    setup.printableOffsetXMm = report::roundHalfEven(margin.x());
    setup.printableOffsetYMm = report::roundHalfEven(margin.y());
    if (exportPayslipFiles(dialog.payslipInputs(), dialog.selection(), *folder, format,
                           dialog.messages(), setup))
        dialog.accept();
}

} // namespace paydesk
