// Post-processing: one tick of a transporter whose 1,000 files wait for their
// outputs in the out-folder; and every finished output of a transporter fetched
// through the shared clock and the event loop, the file work on the fetches'
// thread, beside a plain C loop that makes the same copies, renames and
// removals (the floor).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/file_stamp.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// The time per file, from the time of an iteration that handles count files.
benchmark::Counter perFile(int count) {
    return benchmark::Counter(static_cast<double>(count),
                              benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// EPS files sent into the in-folder, each with an output of 4 KiB in the
// out-folder.
struct SentFiles {
    QTemporaryDir root;
    QString ads = root.filePath(QStringLiteral("ads"));
    QString in = root.filePath(QStringLiteral("in"));
    QString out = root.filePath(QStringLiteral("out"));
    HotFolderJournal journal{HotFolderJournal::fileIn(root.path())};
    HotFolderJournal* previous = nullptr;
    std::unique_ptr<zvFileTransporter> made;

    explicit SentFiles(int count) {
        for (const QString& folder : {ads, in, out})
            QDir().mkpath(folder);
        made =
            std::make_unique<zvFileTransporter>(2, false, in, out, QStringLiteral("pdf"), 0, false);
        zvFileTransporter& transporter = *made;
        journal.open();
        previous = HotFolderJournal::install(&journal);
        for (int i = 0; i < count; ++i) {
            const QString base = QDir(ads).filePath(QStringLiteral("Ad_%1").arg(i));
            writeFile(base + QStringLiteral(".eps"), "%!PS-Adobe-3.0 EPSF-3.0\n");
            transporter.appendFile(std::make_shared<zvFile>(base));
        }
        transporter.run();
        transporter.stop();
        for (const auto& file : transporter.inFIles)
            writeFile(QDir(out).filePath(file->tempName), QByteArray(4096, 'x'));
    }
    ~SentFiles() { HotFolderJournal::install(previous); }
    zvFileTransporter& transporter() { return *made; }

    // Every output seen still, its length and time as they are: the next look
    // at each file fetches it.
    void markStill() {
        for (const auto& file : transporter().inFIles) {
            const FileStamp stamp = fileStamp(QDir(out).filePath(file->tempName));
            file->setFileModificationDate(stamp.modifiedMsecs / 1000.0);
            file->setFIleSize(stamp.size);
            file->state = zvFile::Stable;
            file->lastLookMs = -1;
        }
    }
};

void BM_TransporterTick1000Files(benchmark::State& state) {
    SentFiles sent(1000);
    for (auto _ : state) {
        state.PauseTiming();
        // Every file still changing: each tick looks at every output.
        for (const auto& file : sent.transporter().inFIles) {
            file->state = zvFile::InHotFolder;
            file->setFileModificationDate(1);
        }
        state.ResumeTiming();
        sent.transporter().tick();
    }
}
BENCHMARK(BM_TransporterTick1000Files)->Unit(benchmark::kMillisecond);

// Every output fetched by the shared clock in its turns, the event loop running
// and the fetches' file work on its own thread as in the program, from the
// transporter's start until it has finished.
void BM_FetchAllOutputs(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int interval = zvFileTransporter::pollInterval();
    zvFileTransporter::setPollInterval(1);
    HotFolderIo io;
    HotFolderIo* const previousIo = HotFolderIo::install(&io);
    bool allFetched = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto sent = std::make_unique<SentFiles>(count);
        sent->markStill();
        QEventLoop loop;
        QObject::connect(&sent->transporter(), &zvFileTransporter::finished, &loop,
                         &QEventLoop::quit);
        state.ResumeTiming();
        sent->transporter().run(); // nothing left to send: starts the clock
        loop.exec();
        state.PauseTiming();
        allFetched = allFetched && sent->transporter().inFIles.isEmpty() &&
                     QDir(sent->ads).entryList({QStringLiteral("*.pdf")}).size() == count;
        sent.reset();
        state.ResumeTiming();
    }
    HotFolderIo::install(previousIo);
    zvFileTransporter::setPollInterval(interval);
    if (!allFetched) state.SkipWithError("not every output was fetched");
    state.counters["per file, us"] = perFile(count);
}
BENCHMARK(BM_FetchAllOutputs)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The floor: the same files, each output copied with open, read, write and close
// into a file beside the EPS file, renamed to its final name, and the EPS file
// and the output removed.
void BM_FetchFloor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto sent = std::make_unique<SentFiles>(count);
        std::vector<std::array<QByteArray, 4>> paths; // output, part, final, EPS file
        paths.reserve(count);
        for (const auto& file : sent->transporter().inFIles) {
            const QDir ads(sent->ads);
            paths.push_back(
                {QFile::encodeName(QDir(sent->out).filePath(file->tempName)),
                 QFile::encodeName(ads.filePath("." + file->tempName + ".part")),
                 QFile::encodeName(ads.filePath(sent->transporter().finalName(file->name))),
                 QFile::encodeName(ads.filePath(file->tempName))});
        }
        state.ResumeTiming();
        char buffer[65536];
        for (const auto& [output, part, final, eps] : paths) {
            const int from = ::open(output.constData(), O_RDONLY);
            const int to = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            for (ssize_t n; (n = ::read(from, buffer, sizeof buffer)) > 0;)
                if (::write(to, buffer, static_cast<size_t>(n)) != n) break;
            ::close(to);
            ::close(from);
            std::rename(part.constData(), final.constData());
            ::unlink(eps.constData());
            ::unlink(output.constData());
        }
        state.PauseTiming();
        sent.reset();
        state.ResumeTiming();
    }
    state.counters["per file, us"] = perFile(count);
}
BENCHMARK(BM_FetchFloor)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
