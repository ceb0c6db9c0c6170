#pragma once

#include "PageCanvas.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QPainter;
class QPrinter;

// The page canvas on a QPainter: a printer or PDF file, the preview's paint
// box, or an image. The painter's origin is the device's printable area.
namespace paydesk {

class QtPageCanvas : public report::PageCanvas {
public:
    explicit QtPageCanvas(QPainter& painter) : painter_(painter) {}

    // Draws in one pale colour, for the picture of a pre-printed form.
    void setPale(const QColor& ink, const QColor& fill) {
        ink_ = ink;
        fill_ = fill;
    }

protected:
    void render(const report::Primitive& p) override;

private:
    QPainter& painter_;
    QColor ink_ = Qt::black;
    QColor fill_ = QColor(report::kFillRed, report::kFillGreen, report::kFillBlue);
    int ascent_ = 0; // of the current string's font, device pixels
    QString text_;   // the current string, converted once
    qsizetype next_ = 0; // its next character to draw (blanks are not drawn)
    // The font of the last string: a list page sets the same font for
    // hundreds of strings, and building its metrics each time dominated the
    // time of a long job.
    struct FontKey {
        report::Face face;
        int pixels;
        bool bold, italic, narrow;
        bool operator==(const FontKey&) const = default;
    };
    std::optional<FontKey> fontKey_;
    QFont font_;
};

// "ＭＳ 明朝" is IPA明朝 and "ＭＳ ゴシック" IPAゴシック; the font's pixel size
// is the cell height, so a full-width character is as wide as it is high.
// Narrow text is three sevenths of the height per byte instead of a half.
QFont reportFont(report::Face face, int pixels, bool bold = false, bool italic = false, bool narrow = false);

// The drawing state of a printer or PDF device: its resolution, its
// unprintable margin in whole mm, pens of two and five 360ths of an inch.
void setUpForPrinter(report::DrawingState& state, const QPrinter& printer);

// The preview at a zoom of the printer's page: the printer's margins, the
// screen's resolution scaled by the zoom, pens of one pixel.
void setUpForScreen(report::DrawingState& state, const QPrinter& printer, int screenDpi, int zoomPercent);

// An image of the whole sheet at a resolution.
void setUpForImage(report::DrawingState& state, double dotsPerInch);

} // namespace paydesk
