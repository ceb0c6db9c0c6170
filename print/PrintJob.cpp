#include "PrintJob.h"

#include "FileIo.h"
#include "QtPageCanvas.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace paydesk {
namespace {

// A PDF's resolution: the renderers' millimetre grid lands on whole device
// units without visible rounding.
constexpr int kPdfDpi = 1200;

// A PDF that QPrinter writes itself would get the umask's permissions and be
// left half-written by a failure. The printer writes into a private folder
// instead; the finished file then goes into place by the one atomic write,
// private like every file the program writes.
class PrivatePrintFile {
public:
    explicit PrivatePrintFile(QPrinter& printer) : printer_(printer) {
        if (printer_.outputFileName().isEmpty())
            return;
        target_ = printer_.outputFileName().toStdString();
        std::string pattern = (std::filesystem::temp_directory_path() / "paydesk-print-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw IoError(pattern, {}, errno);
        folder_ = pattern;
        printer_.setOutputFileName(QString::fromStdString((folder_ / "print.pdf").string()));
    }
    ~PrivatePrintFile() {
        if (folder_.empty())
            return;
        printer_.setOutputFileName(QString::fromStdString(target_));
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivatePrintFile(const PrivatePrintFile&) = delete;
    PrivatePrintFile& operator=(const PrivatePrintFile&) = delete;

    // Puts the printed file into place; throws IoError naming the target.
    void commit() {
        if (folder_.empty())
            return;
        const std::optional<std::string> bytes = readWholeFile(folder_ / "print.pdf");
        if (!bytes)
            throw IoError(target_, {}, ENOENT);
        writeFileAtomically(target_, *bytes);
    }

private:
    QPrinter& printer_;
    std::filesystem::path target_;
    std::filesystem::path folder_;
};

} // namespace

bool printSheets(QPrinter& printer, const std::string& title, int sheets, Corrections corrections,
                 const SheetRenderer& render) {
    printer.setDocName(QString::fromStdString(title));
    PrivatePrintFile file(printer);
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
    if (!painter.end())
        return false;
    file.commit();
    return true;
}

std::string sheetsPdf(const QPageLayout& layout, const std::string& title, int sheets,
                      const SheetRenderer& render) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(layout);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("Paydesk3"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("PDF");
        QtPageCanvas canvas(painter);
        setUpForImage(canvas.state(), kPdfDpi);
        for (int sheet = 1; sheet <= sheets; ++sheet) {
            if (sheet > 1)
                writer.newPage();
            render(canvas, sheet);
        }
        painter.end();
    }
    return buffer.data().toStdString();
}

} // namespace paydesk
