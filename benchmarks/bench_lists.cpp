// Speed of the list reports: the ledger of 80 employees (80 pages, each
// reading the 15 stored periods of the yearly file) rendered to a PDF file
// through the real print path, and the same onto a recording canvas.
// Run build/bin/paydesk-bench-lists (QT_QPA_PLATFORM=offscreen).
#include "Codec.h"
#include "ListReports.h"
#include "PrintJob.h"
#include "RecordingCanvas.h"
#include "YearlyDataFile.h"

#include <QApplication>
#include <QPrinter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace paydesk;
using Emp = EmployeeRecord;

namespace {

struct YearOf80 {
    std::filesystem::path dir;
    std::filesystem::path file;
    std::unique_ptr<PeriodBlock> period = std::make_unique<PeriodBlock>();
    SettingsRecord settings = SettingsRecord::defaults();

    YearOf80() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "paydesk-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        dir = tmpl;
        file = dir / "令和8年給与･賞与.dat";
        createYearlyFile(file);
        period->basicInfo().setCompanyName(sj("株式会社ベンチ"));
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            Emp e = period->employee(slot);
            e.set(Emp::Text::RecordId, "260101_" + std::to_string(100000 + slot));
            e.set(Emp::Text::Name, sj("社員") + std::to_string(slot));
            e.set(Emp::Byte::Status, 1);
            period->payment(slot).set(Payment::BasicPay, 200000 + slot);
            period->payment(slot).set(Payment::Total, 230000 + slot);
            period->deduction(slot).set(Deduction::Total, 40000 + slot);
        }
        FileHeader h;
        for (int p = 1; p <= kPeriodCount; ++p)
            savePeriod(file, h, p, *period);
    }
    ~YearOf80() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    report::ListInputs inputs() const {
        report::ListInputs in(*period, settings);
        in.currentPeriod = 12;
        in.era = EraYear{"令和", 8};
        in.today = Date{2026, 12, 25};
        return in;
    }
    report::StoredPeriodReader reader() const {
        return [f = file](int p, PeriodBlock& b) { loadPeriod(f, p, b); };
    }
};

void BM_LedgerOf80ToPdf(benchmark::State& state) {
    YearOf80 year;
    const std::string pdf = (year.dir / "ledger.pdf").string();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageOrientation(QPageLayout::Landscape);
        const bool ok =
            printSheets(printer, "Paydesk3", kSlotCount, Corrections{},
                        [&](report::PageCanvas& canvas, int sheet) {
                            report::renderLedger(canvas, year.inputs(), sheet, year.reader());
                        });
        if (!ok)
            state.SkipWithError("the PDF could not be written");
    }
    state.counters["pages"] = kSlotCount;
}
BENCHMARK(BM_LedgerOf80ToPdf)->Unit(benchmark::kMillisecond);

void BM_LedgerOf80Recorded(benchmark::State& state) {
    YearOf80 year;
    for (auto _ : state) {
        report::RecordingCanvas canvas;
        for (int slot = 1; slot <= kSlotCount; ++slot)
            report::renderLedger(canvas, year.inputs(), slot, year.reader());
        benchmark::DoNotOptimize(canvas.primitives().size());
    }
}
BENCHMARK(BM_LedgerOf80Recorded)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
