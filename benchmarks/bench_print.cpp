// Speed of printing: 80 payslips (40 sheets of form type 3) through the
// page canvas into a PDF file, against the same strings, lines and fills
// drawn straight with QPdfWriter; and 80 payslip files, one per employee. Run build/bin/paydesk-print-bench.
#include "Codec.h"
#include "Payslip.h"
#include "PayslipFiles.h"
#include "PrintJob.h"
#include "QtPageCanvas.h"
#include "RecordingCanvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace paydesk;
using Emp = EmployeeRecord;

namespace {

struct FullPeriod {
    PeriodBlock period;
    FileHeader header;
    SettingsRecord settings = SettingsRecord::defaults();
    PayslipLayout layout;
    std::vector<int> employees;

    FullPeriod() {
        period.basicInfo().setCompanyName(sj("株式会社みどり商会"));
        settings.prnRuikei = false;
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            Emp e = period.employee(slot);
            e.set(Emp::Text::RecordId, "260401_" + std::to_string(100000 + slot));
            e.set(Emp::Text::Name, sj("従業員　") + std::to_string(slot));
            e.set(Emp::Text::Department, sj("製造部"));
            e.set(Emp::Byte::Category, 2);
            e.set(Emp::Byte::PayForm, static_cast<std::uint8_t>(1 + slot % 3));
            e.set(Emp::Byte::Status, 1);
            AttendanceRecord a = period.attendance(slot);
            a.set(Attendance::WorkedDays, 20);
            a.set(Attendance::WorkedHours, 160 + slot / 4.0);
            PaymentRecord p = period.payment(slot);
            p.set(Payment::BasicPay, 200000 + 1000 * slot);
            p.set(Payment::TaxableTotal, 200000 + 1000 * slot);
            p.set(Payment::Total, 210000 + 1000 * slot);
            DeductionRecord d = period.deduction(slot);
            d.set(Deduction::HealthInsurance, 10000 + slot);
            d.set(Deduction::IncomeTax, 5000 + slot);
            d.set(Deduction::Total, 15000 + 2 * slot);
            employees.push_back(slot);
        }
    }

    report::PayslipInputs inputs() const {
        report::PayslipInputs in(period, header, settings, layout);
        in.currentPeriod = 4;
        in.era = EraYear{"令和", 8};
        in.options.formType = 3;
        in.options.date = {sj("令和 8"), " 4", "25"};
        in.options.comment = {sj("４月分の明細です。")};
        return in;
    }
};

const FullPeriod& fullPeriod() {
    static const FullPeriod p;
    return p;
}

QString pdfPath(const char* name) {
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

void BM_PayslipsThroughTheCanvas(benchmark::State& state) {
    const FullPeriod& f = fullPeriod();
    const report::PayslipInputs in = f.inputs();
    const auto sheets = report::payslipSheets(3, f.employees);
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setFullPage(true);
        printer.setOutputFileName(pdfPath("canvas.pdf"));
        printSheets(printer, "bench", static_cast<int>(sheets.size()), {}, [&](report::PageCanvas& c, int sheet) {
            const auto [a, b] = sheets[static_cast<std::size_t>(sheet - 1)];
            report::renderPayslipSheet(c, in, a, b);
        });
    }
    state.counters["sheets"] = static_cast<double>(sheets.size());
}
BENCHMARK(BM_PayslipsThroughTheCanvas)->Unit(benchmark::kMillisecond);

// The same drawing as recorded from the renderer, each string drawn whole.
void BM_SameStringsStraightToQPdfWriter(benchmark::State& state) {
    const FullPeriod& f = fullPeriod();
    const report::PayslipInputs in = f.inputs();
    const auto sheets = report::payslipSheets(3, f.employees);
    std::vector<std::vector<report::Primitive>> pages;
    for (const auto& [a, b] : sheets) {
        report::RecordingCanvas rec;
        setUpForImage(rec.state(), 1200);
        report::renderPayslipSheet(rec, in, a, b);
        std::vector<report::Primitive> kept;
        for (const report::Primitive& p : rec.primitives())
            if (p.kind != report::Primitive::Kind::Glyph)
                kept.push_back(p);
        pages.push_back(std::move(kept));
    }
    for (auto _ : state) {
        QPdfWriter writer(pdfPath("direct.pdf"));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const QColor fill(report::kFillRed, report::kFillGreen, report::kFillBlue);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            for (const report::Primitive& p : pages[i]) {
                switch (p.kind) {
                case report::Primitive::Kind::Text: {
                    const QFont font = reportFont(p.face, p.fontPixels);
                    painter.setFont(font);
                    painter.drawText(QPoint(p.p1.x, p.p1.y + QFontMetrics(font, &writer).ascent()),
                                     QString::fromStdString(fromCp932(p.text)));
                    break;
                }
                case report::Primitive::Kind::Line:
                    painter.setPen(QPen(Qt::black, p.penWidth));
                    painter.drawLine(p.p1.x, p.p1.y, p.p2.x, p.p2.y);
                    break;
                case report::Primitive::Kind::Rect:
                    painter.setPen(QPen(Qt::black, p.penWidth));
                    painter.drawRect(QRect(QPoint(p.p1.x, p.p1.y), QPoint(p.p2.x, p.p2.y)));
                    break;
                case report::Primitive::Kind::Fill:
                    painter.fillRect(QRect(p.p1.x, p.p1.y, p.p2.x - p.p1.x, p.p2.y - p.p1.y), fill);
                    break;
                case report::Primitive::Kind::Glyph:
                    break;
                }
            }
        }
    }
    state.counters["sheets"] = static_cast<double>(pages.size());
}
BENCHMARK(BM_SameStringsStraightToQPdfWriter)->Unit(benchmark::kMillisecond);

// 80 payslip files, one PDF (or JPEG picture) per employee, written to a
// folder as the print dialog's save buttons and the command line do.
void BM_EightyPayslipFiles(benchmark::State& state, report::PayslipFileFormat format) {
    const FullPeriod& f = fullPeriod();
    const report::PayslipInputs in = f.inputs();
    static QTemporaryDir dir;
    const auto plan = payslipFilePlan(in, f.employees, dir.path().toStdString(), format);
    for (auto _ : state)
        writePayslipFiles(in, plan, format);
    state.counters["files"] = static_cast<double>(plan.size());
}
BENCHMARK_CAPTURE(BM_EightyPayslipFiles, pdf, report::PayslipFileFormat::Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EightyPayslipFiles, jpeg, report::PayslipFileFormat::Jpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
