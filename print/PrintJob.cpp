#include "PrintJob.h"

#include "QtPageCanvas.h"

#include <QPainter>
#include <QPrinter>

namespace paydesk {

bool printSheets(QPrinter& printer, const std::string& title, int sheets, Corrections corrections,
                 const SheetRenderer& render) {
    printer.setDocName(QString::fromStdString(title));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QtPageCanvas canvas(painter);
    setUpForPrinter(canvas.state(), printer);
    canvas.state().correctionX = corrections.horizontalMm;
    canvas.state().correctionY = corrections.verticalMm;
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        if (sheet > 1)
            printer.newPage();
        render(canvas, sheet);
    }
    return painter.end();
}

} // namespace paydesk
