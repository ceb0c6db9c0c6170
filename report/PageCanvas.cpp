#include "PageCanvas.h"

#include "Codec.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace paydesk::report {

std::int32_t roundHalfEven(double value) {
    double r = std::nearbyint(value); // the default rounding mode: to nearest, ties to even
    double floorValue = std::floor(value);
    if (value - floorValue == 0.5)
        r = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
    if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() ||
        r > std::numeric_limits<std::int32_t>::max())
        throw std::range_error("page position out of range");
    return static_cast<std::int32_t>(r);
}

int thinLineFor(double dotsPerInch) { return roundHalfEven(dotsPerInch / 360.0 * 2.0); }
int thickLineFor(double dotsPerInch) { return roundHalfEven(dotsPerInch / 360.0 * 5.0); }

void PageCanvas::setCharSize(double points) { state_.charHeight = points / 2.8; }

void PageCanvas::resetText(Face face, double points) {
    state_.face = face;
    state_.bold = state_.underline = state_.italic = state_.narrow = false;
    setCharSize(points);
}

DevicePoint PageCanvas::map(double x, double y) const {
    const DrawingState& s = state_;
    return {roundHalfEven((x + s.correctionX + s.layoutOffsetX - s.printableOffsetX) * s.dotsPerMmX),
            roundHalfEven((y + s.correctionY + s.layoutOffsetY - s.printableOffsetY) * s.dotsPerMmY)};
}

double PageCanvas::pitch() const {
    return state_.narrow ? state_.charHeight / 7.0 * 3.0 : state_.charHeight / 2.0;
}

int PageCanvas::fontPixels() const { return roundHalfEven(state_.charHeight * state_.dotsPerMmY); }

Primitive PageCanvas::shape(Primitive::Kind kind, double x1, double y1, double x2, double y2) const {
    Primitive p;
    p.kind = kind;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.p1 = map(x1, y1);
    p.p2 = map(x2, y2);
    p.penWidth = penWidth();
    return p;
}

void PageCanvas::drawString(std::string_view cp932, double x, double y) {
    Primitive p = shape(Primitive::Kind::Text, x, y, x, y);
    p.text = std::string(cp932);
    p.fontPixels = fontPixels();
    p.charHeight = state_.charHeight;
    p.face = state_.face;
    p.bold = state_.bold;
    p.italic = state_.italic;
    p.narrow = state_.narrow;
    p.penWidth = 0;
    render(p);

    const double step = pitch();
    double pen = x;
    Primitive glyph = p;
    glyph.kind = Primitive::Kind::Glyph;
    for (std::size_t i = 0; i < cp932.size();) {
        const bool wide = isLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size();
        const std::size_t bytes = wide ? 2 : 1;
        glyph.text = std::string(cp932.substr(i, bytes));
        glyph.fullWidth = wide;
        glyph.x1 = glyph.x2 = pen;
        glyph.p1 = glyph.p2 = map(pen, y);
        // Blanks need no drawing but still take their cell.
        if (glyph.text != " ")
            render(glyph);
        pen += step * static_cast<double>(bytes);
        i += bytes;
    }

    if (state_.underline) {
        Primitive line = shape(Primitive::Kind::Line, x, y + state_.charHeight, pen, y + state_.charHeight);
        line.penWidth = roundHalfEven(state_.thinLine * 1.2);
        render(line);
    }
}

void PageCanvas::drawLine(double x1, double y1, double x2, double y2) {
    render(shape(Primitive::Kind::Line, x1, y1, x2, y2));
}

void PageCanvas::drawRect(double left, double top, double right, double bottom) {
    render(shape(Primitive::Kind::Rect, left, top, right, bottom));
}

void PageCanvas::fillRect(double left, double top, double right, double bottom) {
    Primitive p = shape(Primitive::Kind::Fill, left, top, right, bottom);
    p.penWidth = 0;
    render(p);
}

} // namespace paydesk::report
