// The journal of files in flight at scale: changes with 600,000 files in flight
// beside a plain append of the same records (the floor), the journal's memory
// beside its file, a start that opens and takes up 100,000 waiting files
// beside a plain read of the journal and one look at each file, and the same
// start as the program makes it, its window answering from the moment it shows.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app_shell.h"
#include "app/main_window.h"
#include "bench/pause_probe.h"
#include "model/app_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_take_up.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A file as a large set records it: a long folder, the set's masked name.
HotFolderRecord recordOf(const QString& folder, int i) {
    HotFolderRecord record;
    record.state = 1;
    record.name = QStringLiteral("Kampanj_höst_%1x%2.eps").arg(i % 100).arg(100 + i / 100);
    record.tempName = QStringLiteral("tmp-0-03151407-%1.pdf").arg(i, 6, 10, QLatin1Char('0'));
    record.startPath = folder;
    record.inFolder = QStringLiteral("/Volumes/Server/Hot folders/Distiller/In");
    record.outFolder = QStringLiteral("/Volumes/Server/Hot folders/Distiller/Out");
    record.exportExtension = QStringLiteral(".pdf");
    return record;
}

size_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// 600,000 files in flight, then changes as a run and the converter make them:
// the oldest file leaves, a new one is added and sent. Every change is timed.
void BM_JournalChangesWith600000InFlight(benchmark::State& state) {
    constexpr int kInFlight = 600000;
    constexpr int kCycles = 800000; // three changes each
    double worstUs = 0, lastMeanUs = 0, allMeanUs = 0, memoryRatio = 0;
    int compactions = 0;
    double largestMb = 0, lastMb = 0, liveMb = 0;
    bool failed = false;
    for (auto _ : state) {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Annonser/Kampanj höst"));
        const size_t heapBefore = heapInUse();
        HotFolderJournal journal(HotFolderJournal::fileIn(root.path()));
        journal.open();
        std::deque<qint64> live;
        for (int i = 0; i < kInFlight; ++i)
            live.push_back(journal.add(recordOf(folder, i)));
        liveMb = QFileInfo(journal.filePath()).size() / 1e6;
        memoryRatio = double(heapInUse() - heapBefore) / (liveMb * 1e6);
        std::vector<double> times;
        times.reserve(3 * kCycles);
        bool wasCompacting = false;
        for (int i = 0; i < kCycles && !failed; ++i) {
            auto begin = Clock::now();
            failed = !journal.remove(live.front());
            auto end = Clock::now();
            times.push_back(microseconds(end - begin));
            live.pop_front();
            begin = Clock::now();
            live.push_back(journal.add(recordOf(folder, kInFlight + i)));
            end = Clock::now();
            times.push_back(microseconds(end - begin));
            begin = Clock::now();
            failed = failed || live.back() == 0 || !journal.setState(live.back(), 2);
            end = Clock::now();
            times.push_back(microseconds(end - begin));
            if (!journal.compacting() && wasCompacting) ++compactions;
            wasCompacting = journal.compacting();
            if (i % 10000 == 0)
                largestMb = std::max(largestMb, QFileInfo(journal.filePath()).size() / 1e6);
        }
        lastMb = QFileInfo(journal.filePath()).size() / 1e6;
        worstUs = *std::max_element(times.begin(), times.end());
        double sum = 0;
        for (double t : times)
            sum += t;
        allMeanUs = sum / double(times.size());
        double last = 0;
        for (size_t i = times.size() - 10000; i < times.size(); ++i)
            last += times[i];
        lastMeanUs = last / 10000;
    }
    if (failed) state.SkipWithError("a change was not written");
    state.counters["worst change, ms"] = worstUs / 1000;
    state.counters["mean of the last 10,000, us"] = lastMeanUs;
    state.counters["mean of all, us"] = allMeanUs;
    state.counters["compactions done"] = compactions;
    state.counters["file with 600,000 in flight, MB"] = liveMb;
    state.counters["largest file, MB"] = largestMb;
    state.counters["file at the end, MB"] = lastMb;
    state.counters["heap / file"] = memoryRatio;
}
BENCHMARK(BM_JournalChangesWith600000InFlight)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The floor: the same records, each appended with one write to a file opened for
// appending, as any journal must at least do.
void BM_JournalChangeFloor(benchmark::State& state) {
    constexpr int kChanges = 300000;
    double meanUs = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        const int fd = ::open(QFile::encodeName(root.filePath(QStringLiteral("floor"))).constData(),
                              O_WRONLY | O_APPEND | O_CREAT, 0644);
        const QString folder = root.filePath(QStringLiteral("Annonser/Kampanj höst"));
        std::vector<QByteArray> lines;
        lines.reserve(kChanges);
        for (int i = 0; i < kChanges; ++i) {
            const HotFolderRecord r = recordOf(folder, i);
            lines.push_back(("0000\tA\t" + QString::number(i + 1) + "\t1\t0\t" + r.name + "\t" +
                             r.tempName + "\t" + r.startPath + "\t" + r.inFolder + "\t" +
                             r.outFolder + "\t.pdf\t\n")
                                .toUtf8());
        }
        const auto begin = Clock::now();
        for (const QByteArray& line : lines)
            if (::write(fd, line.constData(), size_t(line.size())) != line.size()) break;
        meanUs = microseconds(Clock::now() - begin) / kChanges;
        ::close(fd);
    }
    state.counters["per change, us"] = meanUs;
}
BENCHMARK(BM_JournalChangeFloor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// 100,000 files that an earlier session left in flight, every one with its EPS
// file under its temporary name and its copy in the in-folder, half of them
// with their output in the out-folder.
struct WaitingFiles {
    static constexpr int kFiles = 100000;
    QTemporaryDir root;
    QString ads = root.filePath(QStringLiteral("ads"));
    QString in = root.filePath(QStringLiteral("in"));
    QString out = root.filePath(QStringLiteral("out"));
    QString journalPath = HotFolderJournal::fileIn(root.path());
    std::vector<QByteArray> epsPaths;

    WaitingFiles() {
        for (const QString& folder : {ads, in, out})
            QDir().mkpath(folder);
        HotFolderJournal journal(journalPath);
        journal.open();
        epsPaths.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            HotFolderRecord record = recordOf(ads, i);
            record.inFolder = in;
            record.outFolder = out;
            record.state = 2;
            journal.add(record);
            epsPaths.push_back(QFile::encodeName(ads + QLatin1Char('/') + record.tempName));
            touch(epsPaths.back());
            touch(QFile::encodeName(in + QLatin1Char('/') + record.tempName));
            if (i % 2 == 0) touch(QFile::encodeName(out + QLatin1Char('/') + record.tempName));
        }
    }
    static void touch(const QByteArray& path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) ::close(fd);
    }
};

// Opening the journal and taking up every file, all at once, beside the floor:
// the journal file read whole and one look at each file; the floor taken in
// turns with the program's work, so that both see the same caches.
void BM_TakeUp100000WaitingFiles(benchmark::State& state) {
    WaitingFiles waiting;
    double floorMs = 1e300, takeUpMs = 1e300, openMs = 1e300;
    bool allTaken = true;
    for (auto _ : state) {
        // The floor.
        auto begin = Clock::now();
        {
            QFile file(waiting.journalPath);
            file.open(QIODevice::ReadOnly);
            const QByteArray text = file.readAll();
            benchmark::DoNotOptimize(text.size());
            struct stat info {};
            for (const QByteArray& path : waiting.epsPaths)
                benchmark::DoNotOptimize(::stat(path.constData(), &info));
        }
        floorMs = std::min(floorMs, microseconds(Clock::now() - begin) / 1000);

        // The program's own: open, then take up.
        begin = Clock::now();
        HotFolderJournal journal(waiting.journalPath);
        journal.open();
        openMs = std::min(openMs, microseconds(Clock::now() - begin) / 1000);
        HotFolderJournal* previous = HotFolderJournal::install(&journal);
        {
            JournalTakeUp takeUp;
            takeUp.finish();
            takeUpMs = std::min(takeUpMs, microseconds(Clock::now() - begin) / 1000);
            int files = 0;
            for (const auto& transporter : takeUp.transporters())
                files += transporter->filesInFlight();
            allTaken = allTaken && files == WaitingFiles::kFiles;
            for (const auto& transporter : takeUp.transporters())
                transporter->stop();
        }
        HotFolderJournal::install(previous);
    }
    if (!allTaken) state.SkipWithError("not every file was taken up");
    state.counters["floor, ms"] = floorMs;
    state.counters["open, ms"] = openMs;
    state.counters["open and take-up, ms"] = takeUpMs;
    state.counters["ratio to the floor"] = takeUpMs / floorMs;
}
BENCHMARK(BM_TakeUp100000WaitingFiles)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// The same take-up in steps through the event loop, as the program takes it up
// after its window has opened: the longest pause of the event loop.
void BM_TakeUp100000InSteps(benchmark::State& state) {
    WaitingFiles waiting;
    double longestMs = 0, totalMs = 0;
    for (auto _ : state) {
        HotFolderJournal journal(waiting.journalPath);
        journal.open();
        HotFolderJournal* previous = HotFolderJournal::install(&journal);
        QElapsedTimer total;
        PauseProbe probe;
        {
            JournalTakeUp takeUp;
            total.start();
            probe.start();
            takeUp.start();
            while (!takeUp.done())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            totalMs = total.nsecsElapsed() / 1e6;
            longestMs = probe.takeLongestMs();
            probe.stop();
            for (const auto& transporter : takeUp.transporters())
                transporter->stop();
        }
        HotFolderJournal::install(previous);
    }
    state.counters["longest pause, ms"] = longestMs;
    state.counters["take-up, ms"] = totalMs;
}
BENCHMARK(BM_TakeUp100000InSteps)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The start as the program makes it with those 100,000 waiting files: the Open
// event shows the window, then the journal is opened and every file taken up
// in steps through the event loop. The longest pause of the event loop from the
// window's show until every file is taken up.
void BM_StartWith100000WaitingFilesFromTheWindowsShow(benchmark::State& state) {
    WaitingFiles waiting;
    double longestMs = 0, openingLongestMs = 0, openedMs = 0, takenUpMs = 0, eventOpenMs = 0;
    bool allTaken = true;
    for (auto _ : state) {
        const QString journalPath = HotFolderJournal::fileIn(preferences::applicationDataFolder());
        QFile::remove(journalPath);
        if (!QFile::copy(waiting.journalPath, journalPath)) {
            state.SkipWithError("the journal could not be put in the data folder");
            return;
        }
        HotFolderJournal* previous = HotFolderJournal::install(nullptr);
        {
            AppShell shell([](int) {});
            QElapsedTimer timer;
            timer.start();
            shell.Event_Open();
            eventOpenMs = timer.nsecsElapsed() / 1e6;
            PauseProbe probe;
            probe.start();
            timer.restart();
            while (HotFolderJournal::anyOpening())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            openedMs = timer.nsecsElapsed() / 1e6;
            openingLongestMs = probe.takeLongestMs();
            while (zvFileTransporter::filesBeingTakenUp() > 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            takenUpMs = timer.nsecsElapsed() / 1e6;
            longestMs = std::max(openingLongestMs, probe.takeLongestMs());
            probe.stop();
            frmMain* window = frmMain::current();
            allTaken = allTaken && window && window->filesInFlight() == WaitingFiles::kFiles;
            if (window)
                for (const auto& transporter : window->fileTransporters)
                    transporter->stop();
            shell.quit(0);
        }
        HotFolderJournal::install(previous);
        QFile::remove(journalPath);
    }
    if (!allTaken) state.SkipWithError("not every file was taken up");
    state.counters["longest pause from the show, ms"] = longestMs;
    state.counters["longest pause while the journal opened, ms"] = openingLongestMs;
    state.counters["Open event, ms"] = eventOpenMs;
    state.counters["journal open, ms"] = openedMs;
    state.counters["open and take-up, ms"] = takenUpMs;
}
BENCHMARK(BM_StartWith100000WaitingFilesFromTheWindowsShow)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
