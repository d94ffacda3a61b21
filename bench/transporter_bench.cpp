// Post-processing: one tick of a transporter whose 1,000 files wait for their
// outputs in the out-folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "generation/file_transporter.h"

namespace {

void BM_TransporterTick1000Files(benchmark::State& state) {
    QTemporaryDir root;
    const QString ads = root.filePath(QStringLiteral("ads"));
    const QString in = root.filePath(QStringLiteral("in"));
    const QString out = root.filePath(QStringLiteral("out"));
    for (const QString& folder : {ads, in, out}) QDir().mkpath(folder);

    zvFileTransporter transporter(2, false, in, out, QStringLiteral("pdf"), 0, false);
    for (int i = 0; i < 1000; ++i) {
        const QString base = QDir(ads).filePath(QStringLiteral("Ad_%1").arg(i));
        QFile eps(base + QStringLiteral(".eps"));
        eps.open(QIODevice::WriteOnly);
        eps.write("%!PS-Adobe-3.0 EPSF-3.0\n");
        eps.close();
        transporter.appendFile(std::make_shared<zvFile>(base));
    }
    transporter.run();
    transporter.stop();
    for (const auto& file : transporter.inFIles) {
        QFile output(QDir(out).filePath(file->tempName));
        output.open(QIODevice::WriteOnly);
        output.write(QByteArray(4096, 'x'));
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Every file still changing: each tick looks at every output.
        for (const auto& file : transporter.inFIles) {
            file->state = zvFile::InHotFolder;
            file->setFileModificationDate(1);
        }
        state.ResumeTiming();
        transporter.tick();
    }
}
BENCHMARK(BM_TransporterTick1000Files)->Unit(benchmark::kMillisecond);

} // namespace
