#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The millimetre page every report draws on. Renderers call the five
// primitives with positions measured from the sheet's top-left corner; the
// canvas maps them to device pixels of its target (printer, PDF, preview,
// image or a recording for tests) and lays text out at a fixed pitch, one
// character at a time, so that columns line up whatever the font's own
// advance widths are. Text is code page 932.
namespace paydesk::report {

enum class Face { Mincho, Gothic }; // ＭＳ 明朝, ＭＳ ゴシック
enum class Pen { Thin, Thick };

// Where a canvas maps to and how it writes; set up per target by its owner.
struct DrawingState {
    double dotsPerMmX = 1.0; // device pixels per millimetre
    double dotsPerMmY = 1.0;
    int printableOffsetX = 0; // unprintable margin of the device, whole mm
    int printableOffsetY = 0;
    double correctionX = 0.0; // the operator's print-position correction, mm
    double correctionY = 0.0;
    double layoutOffsetX = 0.0; // a renderer's shift of its whole layout, mm
    double layoutOffsetY = 0.0;
    int thinLine = 1; // pen widths, device pixels
    int thickLine = 1;

    Face face = Face::Mincho;
    double charHeight = 10.0 / 2.8; // mm
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool narrow = false;
    Pen pen = Pen::Thin;
};

// The thin and thick pens of a device of that many dots per inch: two and
// five 360ths of an inch.
int thinLineFor(double dotsPerInch);
int thickLineFor(double dotsPerInch);

struct DevicePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const DevicePoint&, const DevicePoint&) = default;
};

// One thing the canvas asks its target to draw. Positions are given twice:
// as the renderer wrote them (millimetres before any offset) and mapped to
// the device.
struct Primitive {
    enum class Kind {
        Text,  // a whole string as the renderer asked for it (not drawn by itself)
        Glyph, // one character of a string at its pen position
        Line,
        Rect,  // outline only
        Fill,  // light blue, no outline
    };
    Kind kind = Kind::Text;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // mm; a text's or glyph's top-left in x1, y1
    std::string text;                      // code page 932: the string or the one character
    DevicePoint p1, p2;
    int penWidth = 0;   // device pixels, for lines and outlines
    int fontPixels = 0; // cell height of the font, device pixels
    double charHeight = 0; // mm
    Face face = Face::Mincho;
    bool bold = false, italic = false, narrow = false;
    bool fullWidth = false; // a glyph of a lead byte and its trail byte
};

// The light blue of the shaded fills (red 187, green 221, blue 255).
inline constexpr std::uint8_t kFillRed = 187, kFillGreen = 221, kFillBlue = 255;

class PageCanvas {
public:
    virtual ~PageCanvas() = default;

    DrawingState& state() { return state_; }
    const DrawingState& state() const { return state_; }

    // Character height := points / 2.8 mm.
    void setCharSize(double points);
    void setFace(Face face) { state_.face = face; }
    void setPen(Pen pen) { state_.pen = pen; }
    // Black text, the face, no style flags: what every renderer starts with.
    void resetText(Face face, double points);

    // The text's top-left corner at (x, y) mm.
    void drawString(std::string_view cp932, double x, double y);
    void drawLine(double x1, double y1, double x2, double y2);
    void drawRect(double left, double top, double right, double bottom);
    void fillRect(double left, double top, double right, double bottom);

    // Device pixel of a point in millimetres: the offsets added, the
    // printable margin taken away, rounded half to even. Throws
    // std::range_error beyond 32-bit integers.
    DevicePoint map(double x, double y) const;
    // Pen advance of one byte of text at the current size, mm.
    double pitch() const;
    // Cell height of the current font, device pixels.
    int fontPixels() const;

protected:
    virtual void render(const Primitive& primitive) = 0;

private:
    int penWidth() const { return state_.pen == Pen::Thick ? state_.thickLine : state_.thinLine; }
    Primitive shape(Primitive::Kind kind, double x1, double y1, double x2, double y2) const;

    DrawingState state_;
};

// Rounds half to even, as the device mapping does. Throws std::range_error
// beyond 32-bit integers.
std::int32_t roundHalfEven(double value);

} // namespace paydesk::report
