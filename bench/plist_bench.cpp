// Property lists: a settings file of 10,000 keys in nested dicts and arrays of
// mixed types, read and written.
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "plist/plist.h"

namespace {

// 100 dicts of 98 scalars and one array of two entries: 10,000 keys.
void fill(plistDict& root) {
    for (int d = 0; d < 100; ++d) {
        const QString name = QStringLiteral("window%1").arg(d);
        root.AddChild(name);
        auto node = root.child(name);
        for (int k = 0; k < 98; ++k) {
            const QString key = QStringLiteral("key%1").arg(k);
            switch (k % 5) {
            case 0: node->SetString(key, QStringLiteral("Text & <%1> åäö").arg(k)); break;
            case 1: node->SetInteger(key, k * 7); break;
            case 2: node->SetReal(key, k / 3.0); break;
            case 3: node->SetBoolean(key, k % 2 == 0); break;
            default: node->SetDate(key, QDateTime(QDate(2011, 3, 5), QTime(9, 7, 2))); break;
            }
        }
        node->SetList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")}, 0, 1);
    }
}

void BM_PlistWrite10000Keys(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.plist"));
    plist document(file);
    fill(*document.root);
    for (auto _ : state) document.Save();
    if (document.error) state.SkipWithError(document.errorMessage.toUtf8().constData());
}
BENCHMARK(BM_PlistWrite10000Keys)->Unit(benchmark::kMillisecond);

void BM_PlistRead10000Keys(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.plist"));
    {
        plist document(file);
        fill(*document.root);
        document.Save();
    }
    for (auto _ : state) {
        plist document(file);
        benchmark::DoNotOptimize(document.root.get());
    }
}
BENCHMARK(BM_PlistRead10000Keys)->Unit(benchmark::kMillisecond);

} // namespace
