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
#include <thread>
#include <unistd.h>

#include "app/main_window.h"
#include "app/opener.h"
#include "generation/file_transporter.h"
#include "generation/hot_folder_journal.h"
#include "model/ad_object_set.h"
#include "model/db.h"
#include "model/dialogs.h"
#include "platform/layout_standin.h"
#include "platform/script_host.h"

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

bool storeSets(const QString& target, const QString& in, const QString& out) {
    if (!(Db::Dbase() && Db::Dbase()->isOpen()) &&
        !(Db::dbFIleExists() ? Db::InitDatabase(Db::databaseFilePath()) : Db::createDbFile()))
        return false;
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
    if (!set.saveNew()) return false;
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
        {kSets - 1, set.getId()});
    return transaction.commit();
}

void BM_TenRunsOf10000OneAdSets(benchmark::State& state) {
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("ads"));
    const QString in = root.filePath(QStringLiteral("in"));
    const QString out = root.filePath(QStringLiteral("out"));
    for (const QString& folder : {target, in, out})
        QDir().mkpath(folder);
    if (!storeSets(target, in, out)) {
        state.SkipWithError("no database");
        return;
    }
    LayoutStandIn standIn;
    scripthost::ScriptHost* previousHost = scripthost::install(&standIn);
    SilentOpener silentOpener;
    opener::Opener* previousOpener = opener::setOpener(&silentOpener);
    CountingDialogs countingDialogs;
    dialogs::DialogService* previousDialogs = dialogs::setService(&countingDialogs);
    HotFolderJournal journal(HotFolderJournal::fileIn(root.path()));
    journal.open();
    HotFolderJournal* previousJournal = HotFolderJournal::install(&journal);
    ConverterThread converter(in, out);

    // The longest pause of the event loop, seen by a timer that asks for a turn
    // every millisecond.
    QElapsedTimer sinceProbe;
    qint64 longestPause = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, sinceProbe.nsecsElapsed());
        sinceProbe.restart();
    });

    double worstPauseMs = 0, worstRunPauseMs = 0, firstMemory = 0, lastMemory = 0;
    double longestRunMs = 0, longestFetchMs = 0;
    bool allFetched = true;
    for (auto _ : state) {
        frmMain window;
        window.show();
        for (int run = 0; run < kRuns; ++run) {
            window.listAd()->selectAll();
            QElapsedTimer clock;
            clock.start();
            sinceProbe.start();
            longestPause = 0;
            probe.start();
            // Run starts the worker and returns; the event loop runs the sets.
            window.btnRun()->click();
            while (window.worker()->isRunning())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            worstRunPauseMs = std::max(worstRunPauseMs, longestPause / 1e6);
            longestRunMs = std::max(longestRunMs, static_cast<double>(clock.restart()));

            sinceProbe.restart();
            longestPause = 0;
            while (!window.fileTransporters.isEmpty() && clock.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            probe.stop();
            // Every ad under its own name: a run that made nothing fetches nothing.
            allFetched = allFetched && window.fileTransporters.isEmpty() &&
                         QDir(target).entryList(QDir::Files).size() == kSets;
            worstPauseMs = std::max(worstPauseMs, longestPause / 1e6);
            longestFetchMs = std::max(longestFetchMs, static_cast<double>(clock.elapsed()));
            (run == 0 ? firstMemory : lastMemory) = residentMegabytes();
        }
    }
    if (!allFetched || countingDialogs.shown > 0 || journal.size() != 0)
        state.SkipWithError("not every ad was fetched");
    state.counters["longest pause while fetching, ms"] = worstPauseMs;
    state.counters["longest pause during a run, ms"] = worstRunPauseMs;
    state.counters["longest run, ms"] = longestRunMs;
    state.counters["longest fetch, ms"] = longestFetchMs;
    state.counters["memory after run 1, MB"] = firstMemory;
    state.counters["memory after run 10, MB"] = lastMemory;

    HotFolderJournal::install(previousJournal);
    dialogs::setService(previousDialogs);
    opener::setOpener(previousOpener);
    scripthost::install(previousHost);
}
BENCHMARK(BM_TenRunsOf10000OneAdSets)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
