#include "Codec.h"
#include "InputHelpers.h"
#include "Payslip.h"
#include "PrintJob.h"
#include "PrinterSettings.h"
#include "QtPageCanvas.h"
#include "support/PayslipFixture.h"
#include "support/TempDir.h"

#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include "support/CommandOutput.h"
#include <gtest/gtest.h>

using namespace paydesk;
using paydesk::test::run;
using paydesk::test::withoutBlanks;
using paydesk::test::PayslipFixture;
using paydesk::test::TempDir;

namespace {

// Blanks, full-width ones too, come out of pdftotext as it likes.
// The text of a PDF without the blanks pdftotext puts between glyphs that
// were drawn one by one.
std::string pdfText(const std::string& path) {
    return withoutBlanks(run("pdftotext -enc UTF-8 '" + path + "' -"));
}

int pdfPages(const std::string& path) {
    const std::string info = run("pdfinfo '" + path + "'");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}


} // namespace

TEST(PrintPdf, ThreePayslipsOnTwoSheets) {
    TempDir dir;
    const char* keep = std::getenv("PAYDESK_KEEP_PDF");
    const std::string path = keep ? std::string(keep) : (dir.path() / "payslips.pdf").string();
    PayslipFixture f;
    const report::PayslipInputs in = f.inputs(3);
    const auto sheets = report::payslipSheets(3, {1, 2, 3});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    ASSERT_TRUE(printSheets(printer, "Paydesk3", static_cast<int>(sheets.size()), {},
                            [&](report::PageCanvas& canvas, int sheet) {
                                const auto [first, second] = sheets[static_cast<std::size_t>(sheet - 1)];
                                report::renderPayslipSheet(canvas, in, first, second);
                            }));
    EXPECT_EQ(pdfPages(path), 2);
    const std::string text = pdfText(path);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_NE(text.find(withoutBlanks(fromCp932(f.period.employee(slot).get(EmployeeRecord::Text::Name)))),
                  std::string::npos)
            << slot;
        EXPECT_NE(text.find(withoutBlanks(formatAmount(10, PayslipFixture::net(slot)))), std::string::npos) << slot;
    }
    EXPECT_NE(text.find("株式会社みどり商会"), std::string::npos);
}

TEST(PrintPdf, APrintToAFileIsPrivateAndReplacesTheOldFileWhole) {
    TempDir dir;
    const std::filesystem::path path = dir.path() / "list.pdf";
    // An older, bigger file of the same name is replaced, not overwritten in place.
    {
        std::FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        const std::string filler(400000, 'x');
        std::fwrite(filler.data(), 1, filler.size(), old);
        std::fclose(old);
    }
    const mode_t umaskBefore = ::umask(022);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    const bool printed = printSheets(printer, "Paydesk3", 1, {}, [](report::PageCanvas& canvas, int) {
        canvas.resetText(report::Face::Gothic, 12);
        canvas.drawString(toCp932("給与一覧表"), 20, 20);
    });
    ::umask(umaskBefore);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printer.outputFileName().toStdString(), path.string()) << "the printer still names the target";
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(pdfPages(path.string()), 1);
    EXPECT_LT(std::filesystem::file_size(path), 400000u);
    EXPECT_NE(pdfText(path.string()).find("給与一覧表"), std::string::npos);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "nothing left beside it";
}

TEST(PrinterSettings, PaperAndSourceInTheSavedForm) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    selectPaper(printer, kPaperB5, kLandscape);
    PrintInfo info = capturePrinter(printer);
    EXPECT_EQ(info.paperSize, 13);
    EXPECT_EQ(info.orientation, 2);
    EXPECT_EQ(info.paperWidth, 1820);
    EXPECT_EQ(info.paperLength, 2570);
    EXPECT_EQ(info.printQuality, 1200);
    selectPaper(printer, kPaperA5, kPortrait);
    EXPECT_EQ(capturePrinter(printer).paperSize, 11);
    selectPaper(printer, kPaperA4, kPortrait);
    info = capturePrinter(printer);
    EXPECT_EQ(info.paperSize, 9);
    EXPECT_EQ(info.orientation, 1);
    EXPECT_EQ(info.paperWidth, 2100);
    EXPECT_EQ(info.paperLength, 2970);

    for (int saved : {1, 2, 7, 11, 14, 15})
        EXPECT_EQ(savedSourceOf(qtPaperSourceOf(saved)), saved) << saved;
    EXPECT_EQ(qtPaperSourceOf(0), -1);
    EXPECT_EQ(qtPaperSourceOf(99), -1);
}

TEST(PrinterSettings, AGonePrinterOrAnOversizedValueGivesA4Portrait) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    selectPaper(printer, kPaperB5, kLandscape);
    PrintInfo gone;
    gone.deviceName = "no-such-printer";
    gone.paperSize = 13;
    gone.orientation = 2;
    EXPECT_FALSE(restorePrinter(printer, gone));
    EXPECT_EQ(paperCodeOf(printer), kPaperA4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    PrintInfo oversized = gone;
    oversized.deviceName.clear();
    oversized.printQuality = 40000;
    selectPaper(printer, kPaperB5, kLandscape);
    EXPECT_FALSE(restorePrinter(printer, oversized));
    EXPECT_EQ(paperCodeOf(printer), kPaperA4);
}

TEST(QtPageCanvas, DrawsOnAnImageWhereTheMillimetresSay) {
    // 254 dpi: ten pixels to the millimetre.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtPageCanvas canvas(painter);
        setUpForImage(canvas.state(), 254);
        canvas.fillRect(10, 10, 20, 15);
        canvas.setPen(report::Pen::Thin);
        canvas.drawLine(30, 10, 30, 40);
        canvas.setCharSize(14);
        canvas.drawString(sj("明A"), 40, 20);
    }
    EXPECT_EQ(image.pixel(150, 120), qRgb(187, 221, 255));
    EXPECT_EQ(image.pixel(99, 120), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(201, 120), qRgb(255, 255, 255));
    EXPECT_LT(qGray(image.pixel(300, 200)), 128);
    // The text's ink lies inside its two cells: 40 mm to 40 + 2 × 2.5 mm, 20 mm down.
    int left = image.width(), right = -1, top = image.height();
    for (int y = 150; y < 300; ++y)
        for (int x = 350; x < 600; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    EXPECT_GE(left, 400);
    EXPECT_LT(left, 400 + 10);
    EXPECT_GT(right, 400 + 50 + 5); // the A is in the second cell
    EXPECT_LE(right, 400 + 75);
    EXPECT_GE(top, 200);
    EXPECT_LT(top, 200 + 15);
}

TEST(QtPageCanvas, ReportFontsAreTheIpaFacesAtTheCellHeight) {
    const QFont mincho = reportFont(report::Face::Mincho, 50);
    const QFont gothic = reportFont(report::Face::Gothic, 50, true);
    EXPECT_EQ(mincho.family(), QStringLiteral("IPAMincho"));
    EXPECT_EQ(gothic.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(mincho.pixelSize(), 50);
    EXPECT_TRUE(gothic.bold());
    // A full-width character is as wide as the font is high.
    EXPECT_NEAR(QFontMetrics(mincho).horizontalAdvance(QStringLiteral("明")), 50, 1);
    EXPECT_LT(reportFont(report::Face::Mincho, 50, false, false, true).stretch(), 100);
}
