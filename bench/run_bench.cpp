// A run of one set: 100 heights × 10 widths with five text boxes, made through the
// layout-application stand-in, which writes its EPS files into a temporary
// folder; no converter.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "generation/file_transporter.h"
#include "generation/indesign_editor.h"
#include "generation/quark_page_editor.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "platform/coop.h"
#include "platform/layout_standin.h"
#include "platform/script_host.h"

namespace {

enum class Where { Direct, Worker, WorkerEveryYield };

void runSet(benchmark::State& state, bool quark, Where where = Where::Direct) {
    QTemporaryDir target;
    LayoutStandIn standIn;
    scripthost::ScriptHost* before = scripthost::install(&standIn);

    zvAdObjectSet set;
    set.name = "Kampanj";
    set.nameMask = "<N>_<W#>x<H#>";
    set.path = target.path();
    set.createAd = true;
    set.minHeight = 100;
    set.maxHeight = 199;
    for (int w = 0; w < 10; ++w) set.appendWidth(40 + 10 * w);
    for (int b = 0; b < 5; ++b) {
        auto box = std::make_shared<zvAdObjectTextData>();
        box->setText(QStringLiteral("Rubrik %1 med åäö").arg(b));
        box->setX(QStringLiteral("%1").arg(5 + b));
        box->setY(QStringLiteral("%1%").arg(10 * b));
        box->setWidth(QStringLiteral("80%"));
        box->setHeight(QStringLiteral("12"));
        box->setTextFont(QStringLiteral("Helvetica"));
        box->setTextSize(10 + b);
        box->setTextColorK(100);
        set.appendTextObject(box);
    }
    if (quark)
        set.editor = std::make_shared<zvQuarkPageEditor>();
    else
        set.editor = std::make_shared<zvIndesignEditor>();

    const int ads = (set.maxHeight - set.minHeight + 1) * static_cast<int>(set.adWidths.size());
    // In the worker the run goes through the event loop as the program's does:
    // with the worker's own time slice, or with a turn at every yield.
    const auto slice = coop::setTimeSlice(std::chrono::microseconds{0});
    if (where != Where::WorkerEveryYield) coop::setTimeSlice(slice);
    for (auto _ : state) {
        if (where == Where::Direct)
            benchmark::DoNotOptimize(set.generateAds(0));
        else
            coop::runCooperatively([&] { benchmark::DoNotOptimize(set.generateAds(0)); });
    }
    coop::setTimeSlice(slice);
    // One iteration is 1,000 ads: its time in ms is the time of one ad in µs.
    state.SetItemsProcessed(state.iterations() * ads);
    scripthost::install(before);
}

void BM_RunQuark(benchmark::State& state) { runSet(state, true); }
void BM_RunInDesign(benchmark::State& state) { runSet(state, false); }
void BM_RunQuarkInWorker(benchmark::State& state) {
    runSet(state, true, Where::Worker);
}
void BM_RunQuarkInWorkerEveryYield(benchmark::State& state) {
    runSet(state, true, Where::WorkerEveryYield);
}

BENCHMARK(BM_RunQuark)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RunInDesign)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RunQuarkInWorker)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RunQuarkInWorkerEveryYield)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace
