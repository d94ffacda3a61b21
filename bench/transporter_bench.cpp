// Post-processing: one tick of a transporter whose 1,000 files wait for their
// outputs in the out-folder, and one whose 1,000 outputs are finished.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "generation/file_transporter.h"
#include "generation/hot_folder_journal.h"

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// 1,000 EPS files sent into the in-folder, each with an output of 4 KiB in the
// out-folder.
struct SentFiles {
    QTemporaryDir root;
    QString ads = root.filePath(QStringLiteral("ads"));
    QString in = root.filePath(QStringLiteral("in"));
    QString out = root.filePath(QStringLiteral("out"));
    HotFolderJournal journal{HotFolderJournal::fileIn(root.path())};
    HotFolderJournal* previous = nullptr;
    std::unique_ptr<zvFileTransporter> made;

    SentFiles() {
        for (const QString& folder : {ads, in, out})
            QDir().mkpath(folder);
        made =
            std::make_unique<zvFileTransporter>(2, false, in, out, QStringLiteral("pdf"), 0, false);
        zvFileTransporter& transporter = *made;
        journal.open();
        previous = HotFolderJournal::install(&journal);
        for (int i = 0; i < 1000; ++i) {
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
};

void BM_TransporterTick1000Files(benchmark::State& state) {
    SentFiles sent;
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

// Every output has been seen still: the tick fetches what fits into its time
// and leaves the rest to the next tick.
void BM_TransporterTick1000FinishedOutputs(benchmark::State& state) {
    qint64 fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sent = std::make_unique<SentFiles>();
        for (const auto& file : sent->transporter().inFIles)
            file->state = zvFile::Stable;
        state.ResumeTiming();
        sent->transporter().tick();
        state.PauseTiming();
        fetched += 1000 - sent->transporter().inFIles.size();
        sent.reset();
        state.ResumeTiming();
    }
    state.counters["fetched per tick"] =
        benchmark::Counter(static_cast<double>(fetched) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TransporterTick1000FinishedOutputs)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
