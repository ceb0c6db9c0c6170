/*
 * Checks that RecordingCanvas turns millimetre drawing calls into device-pixel primitives it keeps
 * for inspection instead of printing them. Each position passes through the layout offset, the
 * correction and the printable offset, is multiplied by dots per mm and is rounded half to even.
 * Text is laid out at a fixed pitch: a character height of points/2.8 mm, a full-width cell as
 * wide as that height and a half-width cell half of it, narrower again when the narrow flag is
 * set. Pen widths come from the device resolution, and the canvas state carries the style flags
 * between calls.
 */
#include "Codec.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace paydesk;
using namespace paydesk::report;

namespace {

// A 600 dpi device whose printable area starts at the sheet's corner.
RecordingCanvas deviceCanvas(double dpi = 600.0) {
    // Dots per mm is dpi/25.4, so 600 dpi gives about 23.62 dots per mm; both pen widths are
    // derived from the same dpi, so a test that changes dpi gets matching pens.
    RecordingCanvas c;
    c.state().dotsPerMmX = c.state().dotsPerMmY = dpi / 25.4;
    c.state().thinLine = thinLineFor(dpi);
    c.state().thickLine = thickLineFor(dpi);
    return c;
}

// Where a device pixel lies on the paper, mm from the sheet's edge.
double paperX(const RecordingCanvas& c, int deviceX) {
    // Undoes only the printable offset and the pixel scale, so the layout offset and the
    // correction stay in the result and show up when two canvases are compared.
    return c.state().printableOffsetX + deviceX / c.state().dotsPerMmX;
}

std::vector<double> glyphXs(const RecordingCanvas& c) {
    std::vector<double> xs;
    for (const Primitive& p : c.ofKind(Primitive::Kind::Glyph))
        xs.push_back(p.x1);
    return xs;
}

} // namespace

// Ties go to the even neighbour (2.5 gives 2 and 1.5 gives 2), and a value outside int range
// throws; map throws too, because 1e9 mm at about 23.6 dots per mm is far beyond int.
TEST(PageCanvas, RoundingIsHalfToEven) {
    struct Case {
        double value;
        int rounded;
    };
    for (Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {7.0, 7}})
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_THROW(roundHalfEven(3e9), std::range_error);
    RecordingCanvas c = deviceCanvas();
    EXPECT_THROW(c.map(1e9, 0), std::range_error);
}

TEST(PageCanvas, FullWidthThenHalfWidthLetterAtFixedPitch) {
    RecordingCanvas c = deviceCanvas();
    c.setCharSize(10);
    c.drawString(sj("給A"), 10, 20);
    const std::vector<Primitive> glyphs = c.ofKind(Primitive::Kind::Glyph);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].text, sj("給"));
    EXPECT_TRUE(glyphs[0].fullWidth);
    EXPECT_DOUBLE_EQ(glyphs[0].x1, 10.0);
    EXPECT_EQ(glyphs[1].text, "A");
    EXPECT_FALSE(glyphs[1].fullWidth);
    // 10 points gives a character height of 10/2.8 ≈ 3.571 mm and a byte cell of half that; the
    // full-width character takes two cells, so "A" starts at 10 + 3.571 ≈ 13.57.
    EXPECT_NEAR(glyphs[1].x1, 10 + 2 * (10 / 2.8 / 2), 1e-9);
    EXPECT_NEAR(glyphs[1].x1, 13.57, 0.005);
    // A full-width cell is as wide as the font is high.
    EXPECT_EQ(glyphs[0].fontPixels, roundHalfEven(10 / 2.8 * 600 / 25.4));
    for (const Primitive& g : glyphs)
        EXPECT_DOUBLE_EQ(g.y1, 20.0);
}

TEST(PageCanvas, PitchPerByteNormalAndNarrow) {
    struct Case {
        double points;
        bool narrow;
        double pitch;
    };
    // In both narrow cases the pitch is six sevenths of the normal one: 7 points gives 3/2.8 ≈
    // 1.071 mm instead of 1.25 mm.
    for (Case k : {Case{7, true, 3 / 2.8}, {10, false, 10 / 2.8 / 2}, {7, false, 7 / 2.8 / 2}, {14, true, 6 / 2.8}}) {
        RecordingCanvas c = deviceCanvas();
        c.setCharSize(k.points);
        c.state().narrow = k.narrow;
        c.drawString("1234", 5, 5);
        const std::vector<double> xs = glyphXs(c);
        ASSERT_EQ(xs.size(), 4u);
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], 5 + k.pitch * static_cast<double>(i), 1e-9) << k.points << " " << k.narrow;
    }
}

TEST(PageCanvas, BlanksTakeTheirCellWithoutDrawing) {
    RecordingCanvas c = deviceCanvas();
    c.setCharSize(10);
    // The two leading blanks each take a 10/5.6 ≈ 1.786 mm cell, so "1" starts at 3.571 mm; only
    // the five visible characters become glyphs, while the single Text primitive keeps the whole
    // string, blanks included.
    c.drawString(sj("  1,234"), 0, 0);
    const std::vector<double> xs = glyphXs(c);
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_NEAR(xs[0], 2 * 10 / 5.6, 1e-9);
    const std::vector<Primitive> texts = c.ofKind(Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "  1,234");
}

// With correctionX at 1 mm, every recorded corner of every primitive kind must move right by 1 mm
// to within one pixel (about 0.042 mm at 600 dpi), and its y must stay the same.
TEST(PageCanvas, CorrectionMovesEveryPrimitiveOneMillimetre) {
    auto drawAll = [](RecordingCanvas& c) {
        c.setCharSize(10);
        c.drawString(sj("氏名 A"), 30, 40);
        c.drawLine(20, 10, 120, 10);
        c.setPen(Pen::Thick);
        c.drawRect(17.5, 46.5, 55, 123.5);
        c.fillRect(17.5, 46.5, 40.5, 52);
    };
    RecordingCanvas plain = deviceCanvas();
    drawAll(plain);
    RecordingCanvas moved = deviceCanvas();
    moved.state().correctionX = 1.0;
    drawAll(moved);
    ASSERT_EQ(plain.primitives().size(), moved.primitives().size());
    const double onePixelPerMm = 600 / 25.4;
    for (std::size_t i = 0; i < plain.primitives().size(); ++i) {
        const Primitive& a = plain.primitives()[i];
        const Primitive& b = moved.primitives()[i];
        EXPECT_NEAR(paperX(moved, b.p1.x) - paperX(plain, a.p1.x), 1.0, 1.0 / onePixelPerMm) << i;
        EXPECT_NEAR(paperX(moved, b.p2.x) - paperX(plain, a.p2.x), 1.0, 1.0 / onePixelPerMm) << i;
        EXPECT_EQ(a.p1.y, b.p1.y) << i;
        EXPECT_EQ(a.p2.y, b.p2.y) << i;
    }
}

TEST(PageCanvas, PrintableOffsetKeepsPositionsFromTheSheetEdge) {
    RecordingCanvas c = deviceCanvas();
    c.state().printableOffsetX = 4;
    c.state().printableOffsetY = 4;
    c.drawLine(20, 30, 20, 60);
    const Primitive line = c.ofKind(Primitive::Kind::Line).at(0);
    // A 4 mm printable offset is subtracted before scaling: 16 mm × 23.622 ≈ 377.95, which rounds
    // to 378 pixels.
    EXPECT_EQ(line.p1.x, roundHalfEven(16 * 600 / 25.4));
    EXPECT_NEAR(paperX(c, line.p1.x), 20.0, 0.5 * 25.4 / 600);
    EXPECT_NEAR(c.state().printableOffsetY + line.p1.y / c.state().dotsPerMmY, 30.0, 0.5 * 25.4 / 600);
}

TEST(PageCanvas, LayoutOffsetAndCorrectionAddUp) {
    RecordingCanvas c = deviceCanvas(254); // 10 dots per mm
    c.state().layoutOffsetY = 148.5;
    c.state().correctionY = -0.3;
    c.state().layoutOffsetX = 23;
    c.fillRect(1, 2, 3, 4);
    const Primitive f = c.primitives().at(0);
    // At 10 dots per mm, x is (1 + 23) × 10 = 240 and y is (2 + 148.5 − 0.3) × 10 = 1502; the far
    // corner gives 260 and 1522, and a filled rectangle records pen width 0.
    EXPECT_EQ(f.p1, (DevicePoint{240, 1502}));
    EXPECT_EQ(f.p2, (DevicePoint{260, 1522}));
    EXPECT_EQ(f.penWidth, 0);
}

TEST(PageCanvas, PenWidthsAreTwoAndFive360thsOfAnInch) {
    struct Case {
        double dpi;
        int thin, thick;
    };
    // These are 2/360 and 5/360 inch in pixels: 600 dpi gives 3.33 and 8.33, so 3 and 8; 300 dpi
    // gives 1.67 and 4.17, so 2 and 4; 1200 dpi gives 6.67 and 16.67, so 7 and 17.
    for (Case k : {Case{600, 3, 8}, {300, 2, 4}, {360, 2, 5}, {1200, 7, 17}}) {
        EXPECT_EQ(thinLineFor(k.dpi), k.thin) << k.dpi;
        EXPECT_EQ(thickLineFor(k.dpi), k.thick) << k.dpi;
    }
    RecordingCanvas c = deviceCanvas();
    c.drawLine(0, 0, 1, 0);
    c.setPen(Pen::Thick);
    c.drawRect(0, 0, 1, 1);
    // The line is drawn before any setPen call and records the thin width; the rectangle after
    // setPen(Pen::Thick) records the thick one.
    EXPECT_EQ(c.primitives().at(0).penWidth, 3);
    EXPECT_EQ(c.primitives().at(1).penWidth, 8);
}

TEST(PageCanvas, UnderlineRunsUnderTheWholeText) {
    RecordingCanvas c = deviceCanvas();
    c.setCharSize(14);
    c.state().underline = true;
    // At 14 points a cell is 2.5 mm and the text takes six cells, so the underline ends 15 mm from
    // the start; it lies 5 mm (the character height) below y, and its pen is 1.2 times the thin
    // pen, 3.6, which rounds to 4.
    c.drawString(sj("明細AB"), 10, 10);
    const std::vector<Primitive> lines = c.ofKind(Primitive::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].y1, 10 + 5.0);
    EXPECT_DOUBLE_EQ(lines[0].x1, 10);
    EXPECT_NEAR(lines[0].x2, 10 + 6 * 2.5, 1e-9);
    EXPECT_EQ(lines[0].penWidth, roundHalfEven(3 * 1.2));
}

TEST(PageCanvas, ResetClearsTheStyleFlags) {
    RecordingCanvas c = deviceCanvas();
    c.state().bold = c.state().narrow = c.state().italic = c.state().underline = true;
    // resetText must clear all four style flags as well as setting the face and the size.
    c.resetText(Face::Gothic, 16);
    EXPECT_FALSE(c.state().bold || c.state().narrow || c.state().italic || c.state().underline);
    EXPECT_EQ(c.state().face, Face::Gothic);
    EXPECT_NEAR(c.state().charHeight, 16 / 2.8, 1e-12);
}

TEST(PageCanvas, ListingShowsPositionsAfterTheLayoutOffset) {
    RecordingCanvas c = deviceCanvas();
    c.resetText(Face::Mincho, 10);
    c.state().layoutOffsetY = 148.5;
    c.drawString(sj("様"), 40, 25);
    c.drawRect(1, 2, 3, 4);
    // A text entry lists y before x, then the point size, face and string; a rectangle lists x1 y1
    // x2 y2 and its pen. Both y values include the 148.5 mm layout offset (25 + 148.5 = 173.5 and
    // 2 + 148.5 = 150.5).
    EXPECT_EQ(c.listing(), "text 173.50 40.00 10.00 mincho \"様\"\nrect 1.00 150.50 3.00 152.50 pen 3\n");
}
