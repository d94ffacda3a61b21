// The main window's list of 10,000 ad sets: the query and the rows, offscreen.
#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "model/db.h"

namespace {

// Opens the database file if it exists, or creates it, unless a connection is already open. It
// then replaces every row of ad_object_sets with count numbered sets and answers false when
// opening, creating or committing fails.
bool databaseWithSets(int count) {
    if (!(Db::Dbase() && Db::Dbase()->isOpen()) &&
        !(Db::dbFIleExists() ? Db::InitDatabase(Db::databaseFilePath()) : Db::createDbFile()))
        return false;
    Db::sqlExecute(QStringLiteral("DELETE FROM ad_object_sets"));
    // The inserts share one transaction, so the answer rests on the commit alone.
    Db::Transaction transaction;
    for (int i = 0; i < count; ++i)
        Db::sqlExecute(QStringLiteral("INSERT INTO ad_object_sets (name) VALUES (?)"),
                       {QStringLiteral("Annonsuppsättning %1").arg(i)});
    return transaction.commit();
}

void BM_MainWindowList10000Sets(benchmark::State& state) {
    if (!databaseWithSets(10000)) {
        state.SkipWithError("no database");
        return;
    }
    // The window is built once, outside the timed loop, so each iteration times only getAdSets:
    // the query and the list rows.
    frmMain window;
    for (auto _ : state) {
        window.getAdSets();
        benchmark::DoNotOptimize(window.listAd()->topLevelItemCount());
    }
}
BENCHMARK(BM_MainWindowList10000Sets)->Unit(benchmark::kMillisecond);

} // namespace
