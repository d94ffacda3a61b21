// Ten runs in a row of 10,000 sets of one ad each, every set with
// post-processing, through the main window. A converter works in a thread of
// its own, as the other program it is: it moves each file of the in-folder into
// the out-folder whole. After each run the benchmark waits until every output
// is fetched and the window has let its transporters go, and records the
// longest pause of the event loop while the transporters worked and the
// program's resident memory.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "app/main_window.h"
#include "app/opener.h"
#include "bench/pause_probe.h"
#include "model/ad_object_set.h"
#include "model/db.h"
#include "model/dialogs.h"
#include "platform/allocator.h"
#include "platform/layout_standin.h"
#include "platform/script_host.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"

namespace {

constexpr int kSets = 10000;
constexpr int kRuns = 10;

class SilentOpener : public opener::Opener {
public:
    void openFolder(const QString&) override {}
    void openUrl(const QUrl&) override {}
};

class CountingDialogs : public dialogs::DialogService {
public:
    void showMessage(const QString&, const QString&) override { ++shown; }
    void showMessage(const QString&, const QString&, const dialogs::MessageDetails&) override {
        ++shown;
    }
    int32_t askQuestion(const QString&, const QString&, const QString&, const QString&,
                        const QString&) override {
        ++shown;
        return 1;
    }
    int shown = 0;
};

class ConverterThread {
public:
    ConverterThread(const QString& in, const QString& out)
        : m_thread([this, in, out] {
              while (!m_stop) {
                  // A file whose name begins with "." is still being written.
                  for (const QString& name : QDir(in).entryList(QDir::Files))
                      std::rename(QFile::encodeName(in + "/" + name).constData(),
                                  QFile::encodeName(out + "/" + name).constData());
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~ConverterThread() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

double residentMegabytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<double>(resident) * ::sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0)
                     : 0;
}

// Sets of one ad each with post-processing, all copies of the first; answers the
// first one's id, 0 when they could not be stored.
int32_t storeSets(const QString& target, const QString& in, const QString& out, int sets = kSets) {
    if (!(Db::Dbase() && Db::Dbase()->isOpen()) &&
        !(Db::dbFIleExists() ? Db::InitDatabase(Db::databaseFilePath()) : Db::createDbFile()))
        return 0;
    Db::sqlExecute(QStringLiteral("DELETE FROM ad_objects"));
    Db::sqlExecute(QStringLiteral("DELETE FROM ad_object_sets"));
    zvAdObjectSet set;
    set.name = QStringLiteral("Uppsättning 0");
    set.nameMask = QStringLiteral("<N>");
    set.path = target;
    set.editorType = QStringLiteral("QuarkXPress 8.xx");
    set.createAd = true;
    set.minHeight = 100;
    set.maxHeight = 100;
    set.stepInterval = 1;
    set.appendWidth(50);
    set.converter = 2;
    set.converterFileEnding = QStringLiteral("pdf");
    set.proscriptInFolder = in;
    set.proscriptOutFolder = out;
    if (!set.saveNew()) return 0;
    if (sets == 1) return set.getId();
    // The other sets are copies of the first, each with a name of its own.
    Db::Transaction transaction;
    Db::sqlExecute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO ad_object_sets (name, ad_widths, folder_mask, max_height, min_height, "
            "name_mask, path, proscript_in_folder, proscript_out_folder, step_interval, "
            "template_path, unit_type, create_ad, create_document, use_folders, "
            "converter_file_ending, editor_type, remove_file_ending, converter) "
            "SELECT 'Uppsättning ' || n.i, ad_widths, folder_mask, max_height, min_height, "
            "name_mask, path, proscript_in_folder, proscript_out_folder, step_interval, "
            "template_path, unit_type, create_ad, create_document, use_folders, "
            "converter_file_ending, editor_type, remove_file_ending, converter "
            "FROM ad_object_sets, n WHERE ad_object_sets.id = ?"),
        {sets - 1, set.getId()});
    return transaction.commit() ? set.getId() : 0;
}

// The Mac's part for a benchmark through the main window, in a temporary folder
// with the ad folder and the hot folders: the stand-in of the layout
// applications, a silent file browser, counted messages, the journal of files
// in flight, and a converter at work; undone when it goes.
struct MacStandIns {
    MacStandIns() {
        for (const QString& folder : {target, in, out})
            QDir().mkpath(folder);
        previousHost = scripthost::install(&standIn);
        previousOpener = opener::setOpener(&silentOpener);
        previousDialogs = dialogs::setService(&countingDialogs);
        journal.open();
        previousJournal = HotFolderJournal::install(&journal);
        previousIo = HotFolderIo::install(&io);
    }
    ~MacStandIns() {
        HotFolderIo::install(previousIo);
        HotFolderJournal::install(previousJournal);
        dialogs::setService(previousDialogs);
        opener::setOpener(previousOpener);
        scripthost::install(previousHost);
    }
    QTemporaryDir root;
    QString target = root.filePath(QStringLiteral("ads"));
    QString in = root.filePath(QStringLiteral("in"));
    QString out = root.filePath(QStringLiteral("out"));
    LayoutStandIn standIn;
    SilentOpener silentOpener;
    CountingDialogs countingDialogs;
    HotFolderJournal journal{HotFolderJournal::fileIn(root.path())};
    ConverterThread converter{in, out};
    scripthost::ScriptHost* previousHost = nullptr;
    opener::Opener* previousOpener = nullptr;
    dialogs::DialogService* previousDialogs = nullptr;
    HotFolderJournal* previousJournal = nullptr;
    HotFolderIo io;
    HotFolderIo* previousIo = nullptr;
};

// The longest pause of the event loop in a stretch of a benchmark, and the most
// of the main thread's own work between two turns, in ms.
struct Pauses {
    double longestMs = 0;
    double mostWorkMs = 0;
    void take(PauseProbe& probe) {
        longestMs = std::max(longestMs, probe.takeLongestMs());
        mostWorkMs = std::max(mostWorkMs, probe.takeMostWorkMs());
    }
};

// Runs the selected sets by the Run button and waits for the run's end, then
// for every transporter to let go; answers the times of both, in ms.
std::pair<qint64, qint64> runAndFetch(frmMain& window, PauseProbe& probe, Pauses& run,
                                      Pauses& fetch, qint64 fetchLimitMs,
                                      const std::function<void()>& atRunEnd = {}) {
    // The window has shown and been painted before its Run button is pressed, as
    // a user's has.
    QCoreApplication::processEvents();
    window.repaint();
    QElapsedTimer clock;
    clock.start();
    probe.start();
    // Run starts the worker and returns; the event loop runs the sets.
    window.btnRun()->click();
    while (window.worker()->isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run.take(probe);
    const qint64 runMs = clock.restart();
    if (atRunEnd) atRunEnd();
    while (!window.fileTransporters.isEmpty() && clock.elapsed() < fetchLimitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    fetch.take(probe);
    probe.stop();
    return {runMs, clock.elapsed()};
}

void BM_TenRunsOf10000OneAdSets(benchmark::State& state) {
    MacStandIns mac;
    const QString &target = mac.target, &in = mac.in, &out = mac.out;
    if (!storeSets(target, in, out)) {
        state.SkipWithError("no database");
        return;
    }
    PauseProbe probe;

    Pauses runPauses, fetchPauses;
    double firstMemory = 0, lastMemory = 0;
    double longestRunMs = 0, longestFetchMs = 0;
    bool allFetched = true;
    for (auto _ : state) {
        frmMain window;
        window.show();
        for (int run = 0; run < kRuns; ++run) {
            window.listAd()->selectAll();
            const auto [runMs, fetchMs] =
                runAndFetch(window, probe, runPauses, fetchPauses, 120000);
            longestRunMs = std::max(longestRunMs, static_cast<double>(runMs));
            longestFetchMs = std::max(longestFetchMs, static_cast<double>(runMs + fetchMs));
            // Every ad under its own name: a run that made nothing fetches nothing.
            allFetched = allFetched && window.fileTransporters.isEmpty() &&
                         QDir(target).entryList(QDir::Files).size() == kSets;
            (run == 0 ? firstMemory : lastMemory) = residentMegabytes();
        }
    }
    if (!allFetched || mac.countingDialogs.shown > 0 || mac.journal.size() != 0)
        state.SkipWithError("not every ad was fetched");
    state.counters["longest pause while fetching, ms"] = fetchPauses.longestMs;
    state.counters["longest pause during a run, ms"] = runPauses.longestMs;
    state.counters["longest run, ms"] = longestRunMs;
    state.counters["longest fetch, ms"] = longestFetchMs;
    state.counters["memory after run 1, MB"] = firstMemory;
    state.counters["memory after run 10, MB"] = lastMemory;
}
BENCHMARK(BM_TenRunsOf10000OneAdSets)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Sets of 100,000 ads each (1,000 heights × 100 widths) with post-processing,
// made and fetched through the main window in one run: the window is never
// held up for long, neither while the ads are made and sent nor while their
// outputs come back; and the memory that the files in flight took is given
// back once nothing is in flight.
void BM_SetsOf100000Ads(benchmark::State& state) {
    const int sets = static_cast<int>(state.range(0));
    MacStandIns mac;
    const QString &target = mac.target, &in = mac.in, &out = mac.out;
    const int32_t id = storeSets(target, in, out, sets);
    if (id == 0) {
        state.SkipWithError("no database");
        return;
    }
    for (int n = 0; n < sets; ++n) {
        zvAdObjectSet set(id + n);
        set.name = QStringLiteral("Stor%1").arg(n);
        set.nameMask = QStringLiteral("<N>_<W#>x<H#>");
        set.minHeight = 100;
        set.maxHeight = 1099;
        set.adWidths.clear();
        for (int width = 30; width < 130; ++width)
            set.appendWidth(width);
        if (!set.saveData()) {
            state.SkipWithError("set not saved");
            return;
        }
    }
    PauseProbe probe;
    Pauses runPauses, fetchPauses, idlePauses;
    qint64 runMs = 0, fetchMs = 0;
    qsizetype fetched = 0;
    double memoryBefore = 0, memoryMade = 0, memoryFetched = 0, memoryGivenBack = 0;
    for (auto _ : state) {
        frmMain window;
        window.show();
        window.listAd()->selectAll();
        // What the benchmarks before this one freed is not counted.
        allocator::giveBackFree();
        memoryBefore = residentMegabytes();
        std::tie(runMs, fetchMs) = runAndFetch(window, probe, runPauses, fetchPauses, 600000,
                                               [&] { memoryMade = residentMegabytes(); });
        memoryFetched = residentMegabytes();
        // The window has let its last transporter go: nothing is in flight, and
        // the fetches' thread gives the free memory back while the window goes on.
        probe.start();
        QElapsedTimer idle;
        idle.start();
        while (mac.io.waiting() > 0 && idle.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        idlePauses.take(probe);
        probe.stop();
        memoryGivenBack = residentMegabytes();
        fetched = QDir(target).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
    }
    if (fetched != 100000 * sets || mac.countingDialogs.shown > 0 || mac.journal.size() != 0)
        state.SkipWithError("not every ad was fetched");
    state.counters["longest pause during the run, ms"] = runPauses.longestMs;
    state.counters["most own work in one pause during the run, ms"] = runPauses.mostWorkMs;
    state.counters["longest pause while fetching, ms"] = fetchPauses.longestMs;
    state.counters["most own work in one pause while fetching, ms"] = fetchPauses.mostWorkMs;
    state.counters["longest pause while memory is given back, ms"] = idlePauses.longestMs;
    state.counters["resident before the run, MB"] = memoryBefore;
    state.counters["resident with every ad made, MB"] = memoryMade;
    state.counters["resident with every ad fetched, MB"] = memoryFetched;
    state.counters["resident once given back, MB"] = memoryGivenBack;
    state.counters["run, s"] = runMs / 1000.0;
    state.counters["fetch after the run, s"] = fetchMs / 1000.0;
}
BENCHMARK(BM_SetsOf100000Ads)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
