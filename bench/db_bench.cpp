// The database: a new set with 200 text boxes saved and loaded back.
#include <benchmark/benchmark.h>

#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/db.h"

namespace {

bool openDatabase() {
    if (Db::Dbase() && Db::Dbase()->isOpen()) return true;
    return Db::dbFIleExists() ? Db::InitDatabase(Db::databaseFilePath()) : Db::createDbFile();
}

std::shared_ptr<zvAdObjectSet> setWithBoxes(int boxes) {
    auto set = std::make_shared<zvAdObjectSet>();
    set->name = QStringLiteral("Kampanj");
    set->nameMask = QStringLiteral("<N>_<W#>x<H#>");
    set->path = QStringLiteral("/Users/anna/Annonser/Vår kampanj");
    set->appendWidth(45.5);
    set->appendWidth(90);
    set->minHeight = 50;
    set->maxHeight = 300;
    for (int b = 0; b < boxes; ++b) {
        auto box = std::make_shared<zvAdObjectTextData>();
        box->setText(QStringLiteral("Text %1 med åäö och en längre mening som fyller rutan.").arg(b));
        box->setX(QStringLiteral("12.500"));
        box->setY(QStringLiteral("10%"));
        box->setWidth(QStringLiteral("80%"));
        box->setHeight(QStringLiteral("20"));
        box->setTextFont(QStringLiteral("Helvetica Neue"));
        box->setTextSize(11.5);
        set->appendTextObject(box);
    }
    return set;
}

void BM_SaveNewSetWith200Boxes(benchmark::State& state) {
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto set = setWithBoxes(200);
        state.ResumeTiming();
        benchmark::DoNotOptimize(set->saveNew());
    }
}
BENCHMARK(BM_SaveNewSetWith200Boxes)->Unit(benchmark::kMillisecond);

void BM_LoadSetWith200Boxes(benchmark::State& state) {
    if (!openDatabase()) {
        state.SkipWithError("no database");
        return;
    }
    auto stored = setWithBoxes(200);
    stored->saveNew();
    const int32_t id = stored->getId();
    for (auto _ : state) {
        zvAdObjectSet set(id);
        benchmark::DoNotOptimize(set.adObjects.size());
    }
}
BENCHMARK(BM_LoadSetWith200Boxes)->Unit(benchmark::kMillisecond);

} // namespace
