// The worker's switches: one switch to the worker and back, resumed directly,
// and one yield that gives the event loop a whole turn in between.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "platform/coop.h"

namespace {

void BM_WorkerSwitch(benchmark::State& state) {
    const auto slice = coop::setTimeSlice(std::chrono::microseconds{0});
    bool done = false;
    coop::startWorker({[&] {
                           while (!done)
                               coopYield();
                       },
                       {},
                       {}});
    for (auto _ : state)
        coop::resumeWorker();
    done = true;
    coop::resumeWorker();
    QCoreApplication::processEvents(); // the turn still posted
    coop::setTimeSlice(slice);
}

void BM_YieldThroughTheEventLoop(benchmark::State& state) {
    const auto slice = coop::setTimeSlice(std::chrono::microseconds{0});
    constexpr int kYields = 10000;
    for (auto _ : state)
        coop::runCooperatively([] {
            for (int i = 0; i < kYields; ++i)
                coopYield();
        });
    state.SetItemsProcessed(state.iterations() * kYields);
    coop::setTimeSlice(slice);
}

BENCHMARK(BM_WorkerSwitch)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_YieldThroughTheEventLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
