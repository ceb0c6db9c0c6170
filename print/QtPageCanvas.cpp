#include "QtPageCanvas.h"

#include "Fonts.h"
#include "QtText.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace paydesk {

using report::Primitive;

QFont reportFont(report::Face face, int pixels, bool bold, bool italic, bool narrow) {
    QFont font = japaneseFont(face == report::Face::Gothic ? FontFace::Gothic : FontFace::Mincho, 10, bold);
    font.setPixelSize(std::max(1, pixels));
    font.setItalic(italic);
    if (narrow)
        font.setStretch(86); // 3/7 of the height per byte instead of 1/2
    font.setKerning(false);
    return font;
}

void QtPageCanvas::render(const Primitive& p) {
    switch (p.kind) {
    case Primitive::Kind::Text: {
        // One font per string; its characters follow as glyphs.
        painter_.setPen(ink_);
        const FontKey key{p.face, p.fontPixels, p.bold, p.italic, p.narrow};
        if (!(fontKey_ == key && painter_.font() == font_)) {
            font_ = reportFont(p.face, p.fontPixels, p.bold, p.italic, p.narrow);
            painter_.setFont(font_);
            ascent_ = QFontMetrics(font_, painter_.device()).ascent();
            fontKey_ = key;
        }
        text_ = fromSjis(p.text);
        next_ = 0;
        return;
    }
    case Primitive::Kind::Glyph: {
        // The glyphs come in the string's order, blanks left out.
        while (next_ < text_.size() && text_.at(next_) == QLatin1Char(' '))
            ++next_;
        const qsizetype length = next_ + 1 < text_.size() && text_.at(next_).isHighSurrogate() ? 2 : 1;
        const QString ch = next_ < text_.size() ? text_.mid(next_, length) : fromSjis(p.text);
        next_ += length;
        painter_.drawText(QPoint(p.p1.x, p.p1.y + ascent_), ch);
        return;
    }
    case Primitive::Kind::Line:
        painter_.setPen(QPen(ink_, p.penWidth, Qt::SolidLine, Qt::SquareCap));
        painter_.drawLine(p.p1.x, p.p1.y, p.p2.x, p.p2.y);
        return;
    case Primitive::Kind::Rect:
        painter_.setPen(QPen(ink_, p.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRect(QPoint(p.p1.x, p.p1.y), QPoint(p.p2.x, p.p2.y)).normalized());
        return;
    case Primitive::Kind::Fill:
        painter_.fillRect(QRect(p.p1.x, p.p1.y, p.p2.x - p.p1.x, p.p2.y - p.p1.y).normalized(), fill_);
        return;
    }
}

namespace {

// Top-left corner of the printable area on the sheet, device pixels.
QPointF printableOffset(const QPrinter& printer) {
    return printer.pageRect(QPrinter::DevicePixel).topLeft() - printer.paperRect(QPrinter::DevicePixel).topLeft();
}

} // namespace

void setUpForPrinter(report::DrawingState& state, const QPrinter& printer) {
    state.dotsPerMmX = printer.logicalDpiX() / 25.4;
    state.dotsPerMmY = printer.logicalDpiY() / 25.4;
    const QPointF offset = printableOffset(printer);
    state.printableOffsetX = report::roundHalfEven(offset.x() / state.dotsPerMmX);
    state.printableOffsetY = report::roundHalfEven(offset.y() / state.dotsPerMmY);
    state.thinLine = report::thinLineFor(printer.logicalDpiX());
    state.thickLine = report::thickLineFor(printer.logicalDpiX());
}

void setUpForScreen(report::DrawingState& state, const QPrinter& printer, int screenDpi, int zoomPercent) {
    setUpForPrinter(state, printer);
    // MulDiv rounds.
    const double scaled = std::round(static_cast<double>(screenDpi) * zoomPercent / 100.0);
    state.dotsPerMmX = state.dotsPerMmY = scaled / 25.4;
    state.thinLine = state.thickLine = 1;
}

void setUpForImage(report::DrawingState& state, double dotsPerInch) {
    state.dotsPerMmX = state.dotsPerMmY = dotsPerInch / 25.4;
    state.printableOffsetX = state.printableOffsetY = 0;
    state.thinLine = report::thinLineFor(dotsPerInch);
    state.thickLine = report::thickLineFor(dotsPerInch);
}

} // namespace paydesk
