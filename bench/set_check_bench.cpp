// The check of a set before its run and at the editor's OK, for sets of up to a
// million ads (200 widths, up to 5,000 heights: QuarkXPress's largest page is
// 5,689.6 mm, and the check refuses higher ads at once): a mask whose paths the check
// tells apart without making them, one whose ads of a shared length are all
// made, and a converter ending that is removed across the numbers, so that
// every output is named as the transporter names it.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "generation/ad_set_check.h"
#include "model/ad_object_set.h"

namespace {

enum class Shape { Apart, SharedLengths, OutputsOneByOne };

void BM_SetCheck(benchmark::State& state, Shape shape) {
    QTemporaryDir root;
    zvAdObjectSet set;
    set.name = QStringLiteral("Kampanj");
    set.path = root.path();
    set.editorType = QStringLiteral("QuarkXPress 8.xx");
    set.createAd = true;
    set.minHeight = 1;
    set.maxHeight = static_cast<int32_t>(state.range(0) / 200);
    for (int w = 1; w <= 200; ++w)
        set.adWidths << w;
    set.converter = 1;
    set.proscriptInFolder = root.path() + QStringLiteral("/in");
    set.proscriptOutFolder = root.path() + QStringLiteral("/ut");
    set.converterFileEnding = QStringLiteral("pdf");
    set.nameMask = QStringLiteral("<N>_<W#>x<H#>");
    if (shape == Shape::SharedLengths) set.nameMask = QStringLiteral("<W#>00<H#>");
    if (shape == Shape::OutputsOneByOne) {
        set.nameMask = QStringLiteral("<N>.<W#>x<H#>");
        set.converterFileEnding = QStringLiteral("1");
        set.removeFileEnding = true;
    }
    for (auto _ : state)
        if (adsetcheck::check(set).failed()) state.SkipWithError("the set did not pass");
    state.SetComplexityN(state.range(0));
}
// From an eighth of a million ads to a million: the cost in proportion.
void millionAds(benchmark::internal::Benchmark* benchmark) {
    for (const int ads : {125000, 250000, 500000, 1000000})
        benchmark->Arg(ads);
    benchmark->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}
BENCHMARK_CAPTURE(BM_SetCheck, apart, Shape::Apart)->Apply(millionAds);
BENCHMARK_CAPTURE(BM_SetCheck, shared_lengths, Shape::SharedLengths)->Apply(millionAds);
BENCHMARK_CAPTURE(BM_SetCheck, outputs_one_by_one, Shape::OutputsOneByOne)->Apply(millionAds);

} // namespace
