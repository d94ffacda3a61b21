// A run of one set: 100 heights × 10 widths with five text boxes, made through the
// layout-application stand-in, which writes its EPS files into a temporary
// folder; without a converter, and with one: every EPS file then sent into the
// converter's in-folder, with the journal written; also inside the worker.
// Beside it the peer: a plain program that writes the same files with stdio, and
// the memory of one stand-in over ten runs.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "generation/indesign_editor.h"
#include "generation/quark_page_editor.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "platform/coop.h"
#include "platform/layout_standin.h"
#include "platform/script_host.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"

namespace {

// The set of the run benchmarks, writing into the folder.
void fillSet(zvAdObjectSet& set, const QString& folder, bool quark) {
    set.name = "Kampanj";
    set.nameMask = "<N>_<W#>x<H#>";
    set.path = folder;
    set.createAd = true;
    set.minHeight = 100;
    set.maxHeight = 199;
    for (int w = 0; w < 10; ++w)
        set.appendWidth(40 + 10 * w);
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
    set.editorType = quark ? QStringLiteral("QuarkXPress 8.xx") : QStringLiteral("Indesign 6.xx");
    if (quark)
        set.editor = std::make_shared<zvQuarkPageEditor>();
    else
        set.editor = std::make_shared<zvIndesignEditor>();
}

int adsOf(const zvAdObjectSet& set) {
    return (set.maxHeight - set.minHeight + 1) * static_cast<int>(set.adWidths.size());
}

enum class Where { Direct, Worker, WorkerEveryYield };

void runSet(benchmark::State& state, bool quark, Where where = Where::Direct,
            bool postProcessing = false) {
    QTemporaryDir target;
    QTemporaryDir hot;
    const QString in = hot.filePath(QStringLiteral("in"));
    const QString out = hot.filePath(QStringLiteral("out"));
    QDir().mkpath(in);
    QDir().mkpath(out);
    HotFolderJournal journal(HotFolderJournal::fileIn(hot.path()));
    journal.open();
    HotFolderJournal* previousJournal = HotFolderJournal::install(&journal);
    LayoutStandIn standIn;
    scripthost::ScriptHost* before = scripthost::install(&standIn);

    zvAdObjectSet set;
    fillSet(set, target.path(), quark);

    if (postProcessing) {
        set.converter = 2;
        set.converterFileEnding = QStringLiteral("pdf");
        set.proscriptInFolder = in;
        set.proscriptOutFolder = out;
    }

    // In the worker the run goes through the event loop as the program's does:
    // with the worker's own time slice, or with a turn at every yield.
    const auto slice = coop::setTimeSlice(std::chrono::microseconds{0});
    if (where != Where::WorkerEveryYield) coop::setTimeSlice(slice);
    for (auto _ : state) {
        std::shared_ptr<zvFileTransporter> transporter;
        if (where == Where::Direct)
            transporter = set.generateAds(0);
        else
            coop::runCooperatively([&] { transporter = set.generateAds(0); });
        transporter->run();
        state.PauseTiming();
        // The next run starts from empty folders, as a converter leaves them.
        transporter->stop();
        transporter.reset();
        set.FileTransporter.reset();
        if (postProcessing)
            for (const QString& folder : {target.path(), in})
                for (const QString& name : QDir(folder).entryList(QDir::Files))
                    QFile::remove(QDir(folder).filePath(name));
        state.ResumeTiming();
    }
    coop::setTimeSlice(slice);
    // One iteration is 1,000 ads: its time in ms is the time of one ad in µs.
    state.SetItemsProcessed(state.iterations() * adsOf(set));
    scripthost::install(before);
    HotFolderJournal::install(previousJournal);
}

void BM_RunQuark(benchmark::State& state) {
    runSet(state, true);
}
void BM_RunInDesign(benchmark::State& state) {
    runSet(state, false);
}
void BM_RunQuarkWithPostProcessing(benchmark::State& state) {
    runSet(state, true, Where::Direct, true);
}
void BM_RunQuarkInWorker(benchmark::State& state) {
    runSet(state, true, Where::Worker);
}
void BM_RunQuarkInWorkerEveryYield(benchmark::State& state) {
    runSet(state, true, Where::WorkerEveryYield);
}

BENCHMARK(BM_RunQuark)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RunInDesign)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RunQuarkWithPostProcessing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_RunQuarkInWorker)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RunQuarkInWorkerEveryYield)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The peer: the EPS files of one QuarkXPress run (names and bytes, read once
// before the timing) written again into a folder of their own with plain stdio.
void BM_PeerWritesTheSameFiles(benchmark::State& state) {
    QTemporaryDir made;
    LayoutStandIn standIn;
    scripthost::ScriptHost* before = scripthost::install(&standIn);
    zvAdObjectSet set;
    fillSet(set, made.path(), true);
    set.generateAds(0);
    scripthost::install(before);
    std::vector<std::pair<QByteArray, QByteArray>> files;
    for (const QString& name : QDir(made.path()).entryList(QDir::Files)) {
        QFile file(made.filePath(name));
        if (file.open(QIODevice::ReadOnly)) files.emplace_back(name.toUtf8(), file.readAll());
    }
    QTemporaryDir target;
    const QByteArray folder = QFile::encodeName(target.path()) + '/';
    for (auto _ : state) {
        for (const auto& [name, bytes] : files) {
            std::FILE* file = std::fopen((folder + name).constData(), "wb");
            if (!file) continue;
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file);
            std::fclose(file);
        }
    }
    state.SetItemsProcessed(state.iterations() * qsizetype(files.size()));
}

BENCHMARK(BM_PeerWritesTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Megabytes of the heap in use and of resident memory (0 where the system
// does not tell).
double heapMegabytes() {
#ifdef __GLIBC__
    return double(mallinfo2().uordblks) / (1024 * 1024);
#else
    return 0;
#endif
}

double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * 4096 / (1024 * 1024);
}

// Ten runs of 1,000 ads through one stand-in, as the program keeps one for its
// life: the heap in use and the resident memory after the first and the tenth.
void memoryOverTenRuns(benchmark::State& state, bool quark) {
    for (auto _ : state) {
        QTemporaryDir target;
        LayoutStandIn standIn;
        scripthost::ScriptHost* before = scripthost::install(&standIn);
        zvAdObjectSet set;
        fillSet(set, target.path(), quark);
        for (int run = 1; run <= 10; ++run) {
            set.generateAds(0);
            if (run == 1) {
                state.counters["heap_1st_MB"] = heapMegabytes();
                state.counters["rss_1st_MB"] = residentMegabytes();
            }
        }
        state.counters["heap_10th_MB"] = heapMegabytes();
        state.counters["rss_10th_MB"] = residentMegabytes();
        scripthost::install(before);
    }
}

void BM_MemoryTenRunsQuark(benchmark::State& state) {
    memoryOverTenRuns(state, true);
}
void BM_MemoryTenRunsInDesign(benchmark::State& state) {
    memoryOverTenRuns(state, false);
}

BENCHMARK(BM_MemoryTenRunsQuark)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_MemoryTenRunsInDesign)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
