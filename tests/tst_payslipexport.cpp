/*
 * Checks the pure helpers behind payslip files without writing any file. These are the period tag
 * and PDF title built from the period number and era year, the escaping of employee names, and the
 * planning of distinct file names in one folder. They also cover the picture geometry per form
 * type, the closing messages, and the JPEG encoder with its size decoder. The last test draws one
 * payslip into a RecordingCanvas set up for a picture. It compares the recorded device points with
 * the layout's millimetres, shifted for form type 5.
 */
#include "Codec.h"
#include "PayslipExport.h"
#include "RecordingCanvas.h"
#include "support/PayslipFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace paydesk;
using namespace paydesk::report;
using paydesk::test::PayslipFixture;

namespace {

// Byte-for-byte copy of the UTF-8 file name, for comparison with UTF-8 literals.
std::string u8name(const std::filesystem::path& p) {
    const std::u8string s = p.filename().u8string();
    return std::string(s.begin(), s.end());
}

TEST(PayslipExport, PeriodTags) {
    struct Row {
        int period;
        int eraYear;
        const char* expected;
    } rows[] = {
        {3, 8, "給与08-03"}, {12, 22, "給与22-12"}, {1, 1, "給与01-01"},
        {13, 8, "夏期賞与"}, {14, 8, "冬期賞与"},   {15, 8, "決算賞与"},
    };
    // Periods 1 to 12 give 給与, the two-digit era year and the two-digit month, so period 3 of era
    // year 8 gives 給与08-03; 13 and 14 have fixed names and 15 takes the extra bonus name passed
    // in.
    for (const Row& r : rows)
        EXPECT_EQ(payslipPeriodTag(r.period, r.eraYear, sj("決算賞与")), r.expected) << r.period;
}

TEST(PayslipExport, PdfTitles) {
    // The title is the period title, a space, 明細書, a space and the name; a salary month's period
    // title ends in 月分給与, while bonus titles put the bonus name right after the year.
    EXPECT_EQ(payslipPdfTitle(payslipPeriodTitle(3, "令和", 8, ""), "山田　太郎"),
              "令和8年3月分給与 明細書 山田　太郎");
    EXPECT_EQ(payslipPeriodTitle(13, "令和", 8, ""), "令和8年夏期賞与");
    EXPECT_EQ(payslipPeriodTitle(14, "令和", 8, ""), "令和8年冬期賞与");
    EXPECT_EQ(payslipPeriodTitle(15, "令和", 8, sj("決算賞与")), "令和8年決算賞与");
}

TEST(PayslipExport, NamesThatWouldLeaveTheFolder) {
    struct Row {
        std::string name;
        std::string expected;
    } rows[] = {
        {"山田　太郎", "山田　太郎"},
        {"../etc/passwd", "..＿etc＿passwd"},
        {"/", "＿"},
        {std::string("a\0b", 3), "a＿b"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(safeFileNamePart(r.name), r.expected);
}

TEST(PayslipExport, FileNamesOneRunNeverOverwritesItself) {
    const std::filesystem::path folder = "/out";
    // Names keep the order of the slots given. A repeated name gets (2) after the closing bracket,
    // so it cannot clash with a name that itself ends in (2) inside the brackets. The third entry
    // becomes [山田] (2), while the fourth keeps [山田 (2)].
    const auto files =
        planPayslipFiles(folder, "給与08-03", {1, 2, 3, 4, 5},
                         {"山田", "鈴木", "山田", "山田 (2)", "a/b"}, PayslipFileFormat::Jpeg);
    std::vector<std::string> names;
    for (const auto& f : files) {
        EXPECT_EQ(f.path.parent_path(), folder);
        names.push_back(u8name(f.path));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"給与08-03[山田].jpg", "給与08-03[鈴木].jpg",
                                               "給与08-03[山田] (2).jpg", "給与08-03[山田 (2)].jpg",
                                               "給与08-03[a＿b].jpg"}));
    // Each planned entry keeps its slot, so the renamed third entry still belongs to slot 3.
    EXPECT_EQ(files[2].slot, 3);

    const auto pdfs =
        planPayslipFiles(folder, "夏期賞与", {7, 8}, {"x", "x"}, PayslipFileFormat::Pdf);
    EXPECT_EQ(u8name(pdfs[0].path), "夏期賞与[x].pdf");
    EXPECT_EQ(u8name(pdfs[1].path), "夏期賞与[x] (2).pdf");
    // An extra bonus named with a slash stays in the folder as well.
    EXPECT_EQ(
        planPayslipFiles(folder, "A/B", {1}, {"x"}, PayslipFileFormat::Pdf)[0].path.parent_path(),
        folder);
}

TEST(PayslipExport, PictureGeometryFillsTheWidth) {
    struct Row {
        int formType;
        int screenDpi;
        int zoom;
        int dotsPerInch; // MulDiv(screen dpi, zoom, 100)
    } rows[] = {
        {5, 96, 86, 83}, // B5 landscape, 257 mm
        {1, 96, 86, 83},
        {3, 96, 106, 102}, // A5 landscape, 210 mm
        {4, 120, 85, 102},
    };
    for (const Row& r : rows) {
        // For type 5 at 96 dpi, 96 × 86 / 100 = 82.56, which rounds to 83 dpi. That gives 83 /
        // 25.4 ≈ 3.268 dots per mm, so 257 mm is about 839.9 dots. Type 3 gives 210 × 102 / 25.4 ≈
        // 843.3. Type 4 reaches the same 102 dpi from a 120-dpi screen with zoom 85.
        const PictureGeometry g = payslipPictureGeometry(r.formType, r.screenDpi);
        EXPECT_EQ(g.zoomPercent, r.zoom) << r.formType;
        EXPECT_DOUBLE_EQ(g.dotsPerMm, r.dotsPerInch / 25.4) << r.formType;
        // The paper's width maps to about the picture's width.
        EXPECT_NEAR(payslipPicturePaper(r.formType).width * g.dotsPerMm, kPictureWidth, 8)
            << r.formType;
    }
}

TEST(PayslipExport, ClosingMessagesAndCaptions) {
    // The message's two lines are joined by a bare carriage return, and the folder sits in 【】
    // brackets.
    EXPECT_EQ(payslipExportDoneText(PayslipFileFormat::Jpeg, "/home/a"),
              "下記の場所に明細書をJPEG画像として保存しました。\r【/home/a】");
    EXPECT_EQ(payslipExportDoneText(PayslipFileFormat::Pdf, "/home/a"),
              "下記の場所に明細書をPDFとして保存しました。\r【/home/a】");
    EXPECT_EQ(payslipFolderCaption(PayslipFileFormat::Jpeg),
              "明細書を画像として保存する場所を指定");
}

TEST(PayslipExport, JpegOfRawRowsDecodesToItsSize) {
    // The buffer is white RGB with a stride of exactly three bytes per pixel, plus one black row
    // at y 100.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 3,
                                  255);
    for (int x = 0; x < kPictureWidth; ++x) // a black line across
        rgb[(100 * kPictureWidth + x) * 3] = rgb[(100 * kPictureWidth + x) * 3 + 1] =
            rgb[(100 * kPictureWidth + x) * 3 + 2] = 0;
    const std::string jpeg =
        encodeJpeg(kPictureWidth, kPictureHeight, rgb.data(), kPictureWidth * 3);
    ASSERT_GT(jpeg.size(), 4u);
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    const JpegSize size = decodeJpegSize(jpeg);
    EXPECT_EQ(size.width, kPictureWidth);
    EXPECT_EQ(size.height, kPictureHeight);
    // Input that is not a JPEG decodes to width 0 rather than throwing.
    EXPECT_EQ(decodeJpegSize("not a picture").width, 0);
}

TEST(PayslipExport, JpegEncoderErrorsThrow) {
    std::vector<std::uint8_t> rgb(3, 0);
    EXPECT_THROW(encodeJpeg(0, 0, rgb.data(), 3),
                 std::runtime_error); // libjpeg refuses an empty picture
}

// Form type 5 draws the GB1172 layout 23 mm right and 17 mm down, as on B5
// paper, at the picture's scale and with its one- and two-pixel pens.
TEST(PayslipExport, FormType5DrawsGb1172WithTheB5ShiftIntoThePicture) {
    PayslipFixture f;
    RecordingCanvas canvas;
    // Form type 5 at 96 dpi gives the 83-dpi scale of the geometry table, hence dpmm below.
    setUpForPicture(canvas.state(), 5, 96);
    const double dpmm = 83 / 25.4;
    renderPayslipSheet(canvas, f.inputs(5), 1, 0);

    const auto rects = canvas.ofKind(Primitive::Kind::Rect);
    // Recorded rectangles keep layout millimetres in x1 to y2 next to the device point p1. The box
    // at 12,13 mm shifted by 23 and 17 mm is 35,30 mm. That maps to 35 × 3.268 ≈ 114.4 → 114 and
    // 30 × 3.268 ≈ 98.0 → 98.
    const auto nameBox = std::find_if(rects.begin(), rects.end(), [](const Primitive& p) {
        return p.x1 == 12 && p.y1 == 13 && p.x2 == 95 && p.y2 == 34; // GB1172 name box
    });
    ASSERT_NE(nameBox, rects.end());
    EXPECT_EQ(nameBox->p1, (DevicePoint{roundHalfEven(35 * dpmm), roundHalfEven(30 * dpmm)}));
    EXPECT_EQ(nameBox->penWidth, 1);
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(),
                            [](const Primitive& p) { return p.penWidth == 2; }));

    const auto texts = canvas.ofKind(Primitive::Kind::Text);
    const auto name = std::find_if(texts.begin(), texts.end(), [](const Primitive& p) {
        return p.text == sj("山田　太郎  様");
    });
    ASSERT_NE(name, texts.end());
    // 48 × 3.268 ≈ 156.9 rounds to 157 and 41 × 3.268 ≈ 134.0 rounds to 134.
    EXPECT_EQ(name->p1,
              (DevicePoint{roundHalfEven((25 + 23) * dpmm), roundHalfEven((24 + 17) * dpmm)}));

    // Everything lands inside the picture.
    for (const Primitive& p : canvas.primitives()) {
        // Both points of every primitive are checked, with the picture's edges themselves allowed.
        for (const DevicePoint& d : {p.p1, p.p2}) {
            EXPECT_GE(d.x, 0);
            EXPECT_LE(d.x, kPictureWidth);
            EXPECT_GE(d.y, 0);
            EXPECT_LE(d.y, kPictureHeight);
        }
    }
}

} // namespace
