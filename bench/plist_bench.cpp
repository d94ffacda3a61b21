// Property lists: a settings file of 10,000 keys in nested dicts and arrays of
// mixed types, read and written; and 100,000 keys in four shapes (flat, in
// dicts of 10 and of 100 keys, and in chains of dicts 100 deep), which
// bench/plist_peer.py builds and times with python's plistlib.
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
            case 0:
                node->SetString(key, QStringLiteral("Text & <%1> åäö").arg(k));
                break;
            case 1:
                node->SetInteger(key, k * 7);
                break;
            case 2:
                node->SetReal(key, k / 3.0);
                break;
            case 3:
                node->SetBoolean(key, k % 2 == 0);
                break;
            default:
                node->SetDate(key, QDateTime(QDate(2011, 3, 5), QTime(9, 7, 2)));
                break;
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
    for (auto _ : state)
        document.Save();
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

// The same file read once, as the program reads its settings at start. Run in a
// process of its own (`make bench` does), it is a read with nothing warm: the
// reader's code, its allocations and the file's pages are met the first time.
BENCHMARK(BM_PlistRead10000Keys)
    ->Name("BM_PlistReadSettingsOnce")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// --- 100,000 keys in four shapes

enum class Shape { Flat, Dicts10, Dicts100, Deep };

// Key i holds a string, integer, real, boolean or date, in turn.
void setValue(plistDict& node, int i) {
    const QString key = QStringLiteral("key%1").arg(i);
    switch (i % 5) {
    case 0:
        node.SetString(key, QStringLiteral("Text & <%1> åäö").arg(i));
        break;
    case 1:
        node.SetInteger(key, i);
        break;
    case 2:
        node.SetReal(key, i / 4.0);
        break;
    case 3:
        node.SetBoolean(key, i % 2 == 0);
        break;
    default:
        node.SetDate(key, QDateTime(QDate(2011, 3, 5), QTime(9, 7, 2), Qt::UTC));
        break;
    }
}

// 100,000 scalar keys: in the root; in 10,000 dicts of 10; in 1,000 dicts of
// 100; or in 100 chains of dicts 100 deep with 10 keys on every level.
void fillShape(plistDict& root, Shape shape) {
    constexpr int kKeys = 100000;
    const auto fillDicts = [&root](int keysPerDict) {
        for (int d = 0; d < kKeys / keysPerDict; ++d) {
            const auto node = root.child(QStringLiteral("dict%1").arg(d));
            for (int k = 0; k < keysPerDict; ++k)
                setValue(*node, k);
        }
    };
    switch (shape) {
    case Shape::Flat:
        for (int i = 0; i < kKeys; ++i)
            setValue(root, i);
        break;
    case Shape::Dicts10:
        fillDicts(10);
        break;
    case Shape::Dicts100:
        fillDicts(100);
        break;
    case Shape::Deep:
        for (int chain = 0; chain < 100; ++chain) {
            plistDict* node = root.child(QStringLiteral("chain%1").arg(chain)).get();
            for (int level = 0; level < 100; ++level) {
                for (int k = 0; k < 10; ++k)
                    setValue(*node, k);
                if (level < 99) node = node->child(QStringLiteral("next")).get();
            }
        }
        break;
    }
}

void BM_PlistWrite100000Keys(benchmark::State& state, Shape shape) {
    QTemporaryDir dir;
    plist document(dir.filePath(QStringLiteral("shape.plist")));
    fillShape(*document.root, shape);
    for (auto _ : state)
        document.Save();
    if (document.error) state.SkipWithError(document.errorMessage.toUtf8().constData());
}
BENCHMARK_CAPTURE(BM_PlistWrite100000Keys, flat, Shape::Flat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlistWrite100000Keys, dicts_of_10, Shape::Dicts10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlistWrite100000Keys, dicts_of_100, Shape::Dicts100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlistWrite100000Keys, deep, Shape::Deep)->Unit(benchmark::kMillisecond);

void BM_PlistRead100000Keys(benchmark::State& state, Shape shape) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shape.plist"));
    {
        plist document(file);
        fillShape(*document.root, shape);
        document.Save();
    }
    for (auto _ : state) {
        plist document(file);
        if (document.error) state.SkipWithError(document.errorMessage.toUtf8().constData());
        benchmark::DoNotOptimize(document.root.get());
    }
}
BENCHMARK_CAPTURE(BM_PlistRead100000Keys, flat, Shape::Flat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlistRead100000Keys, dicts_of_10, Shape::Dicts10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlistRead100000Keys, dicts_of_100, Shape::Dicts100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlistRead100000Keys, deep, Shape::Deep)->Unit(benchmark::kMillisecond);

} // namespace
