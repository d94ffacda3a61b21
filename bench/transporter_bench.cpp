// Post-processing: one tick of a transporter whose 1,000 files wait for their
// outputs in the out-folder; and every finished output of a transporter fetched
// through the shared clock and the event loop, the file work on the fetches'
// thread, beside a plain C loop that makes the same file operations (the
// floor).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/held_folder.h"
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

// The floor: the same files, each fetched by a plain C loop that makes the same
// file operations as the fetch, in the same order, without the program's
// clock, thread or journal: the ad's folder looked at through a descriptor of
// it, the EPS file under its temporary name looked at, the output opened and
// looked at, copied with read and write into a new file beside the EPS file,
// looked at again (its descriptor and its name), the copy renamed to its final
// name, the output looked at once more, and the output and the EPS file
// removed.
void BM_FetchFloor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto sent = std::make_unique<SentFiles>(count);
        std::vector<std::array<QByteArray, 4>> names; // output, part, final, EPS file
        names.reserve(count);
        for (const auto& file : sent->transporter().inFIles)
            names.push_back({QFile::encodeName(QDir(sent->out).filePath(file->tempName)),
                             QFile::encodeName("." + file->tempName + ".part"),
                             QFile::encodeName(sent->transporter().finalName(file->name)),
                             QFile::encodeName(file->tempName)});
        const int dir = ::open(QFile::encodeName(sent->ads).constData(), O_RDONLY | O_DIRECTORY);
        state.ResumeTiming();
        char buffer[65536];
        struct stat info {};
        for (const auto& [output, part, final, eps] : names) {
            ::fstat(dir, &info);
            ::fstatat(dir, eps.constData(), &info, AT_SYMLINK_NOFOLLOW);
            const int from = ::open(output.constData(), O_RDONLY | O_NOFOLLOW);
            ::fstat(from, &info);
            const int to = ::openat(dir, part.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            off_t at = 0;
            for (ssize_t n; (n = ::pread(from, buffer, sizeof buffer, at)) > 0; at += n)
                if (::write(to, buffer, static_cast<size_t>(n)) != n) break;
            ::close(to);
            ::fstat(from, &info);
            ::lstat(output.constData(), &info);
            ::renameat(dir, part.constData(), dir, final.constData());
            ::lstat(output.constData(), &info);
            ::fstat(from, &info);
            ::unlink(output.constData());
            ::unlinkat(dir, eps.constData(), 0);
            ::close(from);
        }
        state.PauseTiming();
        ::close(dir);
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

namespace {

// One more folder held and let go again, with as many others held already as
// the argument says: the cost is the same however many are held.
void BM_HoldOneMoreFolder(benchmark::State& state) {
    const int others = static_cast<int>(state.range(0));
    QTemporaryDir root;
    HeldFolder::setLimit(others + 16);
    std::vector<std::shared_ptr<HeldFolder>> held;
    for (int i = 0; i < others; ++i) {
        const QString folder = root.filePath(QStringLiteral("held%1").arg(i));
        QDir().mkpath(folder);
        held.push_back(HeldFolder::hold(folder));
        if (!held.back()) {
            state.SkipWithError("the process may not hold that many folders open");
            HeldFolder::setLimit(-1);
            return;
        }
    }
    const QString one = root.filePath(QStringLiteral("one"));
    QDir().mkpath(one);
    for (auto _ : state) {
        auto folder = HeldFolder::hold(one);
        benchmark::DoNotOptimize(folder);
    }
    held.clear();
    HeldFolder::setLimit(-1);
}
BENCHMARK(BM_HoldOneMoreFolder)->Arg(0)->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond);

} // namespace
