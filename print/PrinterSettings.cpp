#include "PrinterSettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <limits>

namespace paydesk {
namespace {

bool fitsShort(int v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

QPageSize pageSizeOf(int code) {
    switch (code) {
    case kPaperA5:
        return QPageSize(QPageSize::A5);
    case kPaperB5:
        return QPageSize(QPageSize::JisB5); // the Japanese B5 of 182 x 257 mm
    default:
        return QPageSize(QPageSize::A4);
    }
}

void defaultPrinter(QPrinter& printer) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
    selectPaper(printer, kPaperA4, kPortrait);
}

} // namespace

int qtPaperSourceOf(int saved) {
    if (saved >= 1 && saved <= 11)
        return saved - 1; // Upper (OnlyOne), Lower, ... LargeCapacity follow the same order
    if (saved == 14)
        return QPrinter::Cassette;
    if (saved == 15)
        return QPrinter::FormSource;
    return -1;
}

int savedSourceOf(int qt) {
    if (qt >= QPrinter::OnlyOne && qt <= QPrinter::LargeCapacity)
        return qt + 1;
    if (qt == QPrinter::Cassette)
        return 14;
    if (qt == QPrinter::FormSource)
        return 15;
    return 0;
}

void selectPaper(QPrinter& printer, int paperCode, int orientation) {
    printer.setPageSize(pageSizeOf(paperCode));
    printer.setPageOrientation(orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setColorMode(QPrinter::Color);
}

int paperCodeOf(const QPrinter& printer) {
    switch (printer.pageLayout().pageSize().id()) {
    case QPageSize::A4:
        return kPaperA4;
    case QPageSize::A5:
        return kPaperA5;
    case QPageSize::JisB5:
        return kPaperB5;
    default:
        return 0;
    }
}

bool restorePrinter(QPrinter& printer, const PrintInfo& saved) {
    const QString name = QString::fromStdString(saved.deviceName);
    const bool installed = !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name);
    const bool fits = fitsShort(saved.paperSize) && fitsShort(saved.paperWidth) && fitsShort(saved.paperLength) &&
                      fitsShort(saved.orientation) && fitsShort(saved.defaultSource) && fitsShort(saved.printQuality);
    if (!installed || !fits) {
        defaultPrinter(printer);
        return false;
    }
    printer.setPrinterName(name);
    if (saved.paperSize == kPaperA4 || saved.paperSize == kPaperA5 || saved.paperSize == kPaperB5)
        printer.setPageSize(pageSizeOf(saved.paperSize));
    else if (saved.paperWidth > 0 && saved.paperLength > 0)
        printer.setPageSize(
            QPageSize(QSizeF(saved.paperWidth / 10.0, saved.paperLength / 10.0), QPageSize::Millimeter));
    printer.setPageOrientation(saved.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (const int source = qtPaperSourceOf(saved.defaultSource); source >= 0)
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(source));
    if (saved.printQuality > 0)
        printer.setResolution(saved.printQuality);
    printer.setColorMode(QPrinter::Color);
    return true;
}

PrintInfo capturePrinter(const QPrinter& printer) {
    PrintInfo info;
    info.deviceName = printer.printerName().toStdString();
    info.paperSize = paperCodeOf(printer);
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    info.paperWidth = static_cast<int>(std::lround(mm.width() * 10));
    info.paperLength = static_cast<int>(std::lround(mm.height() * 10));
    info.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    info.defaultSource = savedSourceOf(static_cast<int>(printer.paperSource()));
    info.printQuality = printer.resolution();
    return info;
}

} // namespace paydesk
