#pragma once

#include "PageCanvas.h"

#include <functional>
#include <string>

class QPageLayout;
class QPrinter;

// One print job: sheets 1..n drawn by a render entry through the page
// canvas onto the printer (or the PDF file the printer writes).
namespace paydesk {

using SheetRenderer = std::function<void(report::PageCanvas& canvas, int sheet)>;

struct Corrections {
    double horizontalMm = 0.0; // positive: to the right
    double verticalMm = 0.0;   // positive: down
};

// Begins the document titled by the application, starts a new page between
// sheets (not after the last) and ends it. False when the printer could not
// be opened.
bool printSheets(QPrinter& printer, const std::string& title, int sheets, Corrections corrections,
                 const SheetRenderer& render);

// The same sheets as the bytes of a PDF, each sheet a page of the layout:
// vector drawing, fonts embedded, fine enough that the millimetre grid lands
// on whole device units. Throws std::runtime_error when the PDF cannot be
// begun.
std::string sheetsPdf(const QPageLayout& layout, const std::string& title, int sheets,
                      const SheetRenderer& render);

} // namespace paydesk
