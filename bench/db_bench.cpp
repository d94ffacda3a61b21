// The database: a new set with 200 text boxes saved and loaded back, and the
// floor of the save: the same rows written by a plain loop of the SQLite C API.
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <string>
#include <vector>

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
        box->setText(
            QStringLiteral("Text %1 med åäö och en längre mening som fyller rutan.").arg(b));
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

// Rows of a table as the program stored them: an INSERT of their columns (all
// but id) and each row's values as SQLite holds them.
struct StoredRows {
    std::string insert;
    std::vector<std::string> columns;
    std::vector<std::vector<sqlite3_value*>> rows;

    StoredRows() = default;
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;
    ~StoredRows() {
        for (auto& row : rows)
            for (sqlite3_value* value : row)
                sqlite3_value_free(value);
    }
};

void readRows(sqlite3* db, const std::string& table, int32_t id, const char* idColumn,
              StoredRows* stored) {
    sqlite3_stmt* select = nullptr;
    const std::string sql = "SELECT * FROM " + table + " WHERE " + idColumn + " = ? ORDER BY id";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
    sqlite3_bind_int(select, 1, id);
    std::string names;
    std::string marks;
    for (int c = 0; c < sqlite3_column_count(select); ++c) {
        const std::string name = sqlite3_column_name(select, c);
        if (name == "id") continue;
        stored->columns.push_back(name);
        names += (names.empty() ? "" : ", ") + name;
        marks += marks.empty() ? "?" : ", ?";
    }
    stored->insert = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    while (sqlite3_step(select) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        for (int c = 0; c < sqlite3_column_count(select); ++c)
            if (std::string(sqlite3_column_name(select, c)) != "id")
                row.push_back(sqlite3_value_dup(sqlite3_column_value(select, c)));
        stored->rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
}

// The program's rows of a saved set, read back for the floor.
struct FloorRows {
    StoredRows set;
    StoredRows boxes;
    size_t setIdColumn = 0;
};

bool readFloorRows(FloorRows* rows) {
    auto model = setWithBoxes(200);
    if (!model->saveNew()) return false;
    sqlite3* db = Db::Dbase()->handle();
    readRows(db, "ad_object_sets", model->getId(), "id", &rows->set);
    readRows(db, "ad_objects", model->getId(), "ad_object_set_id", &rows->boxes);
    while (rows->setIdColumn < rows->boxes.columns.size() &&
           rows->boxes.columns[rows->setIdColumn] != "ad_object_set_id")
        ++rows->setIdColumn;
    return rows->set.rows.size() == 1 && rows->boxes.rows.size() == 200 &&
           rows->setIdColumn < rows->boxes.columns.size();
}

// The floor of a set's save: the set's row and its 200 boxes' rows, as the
// program stores them, inserted in one transaction by one prepared statement
// per table, the boxes by a plain loop.
bool saveFloor(sqlite3* db, const FloorRows& rows) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insertSet = nullptr;
    sqlite3_prepare_v2(db, rows.set.insert.c_str(), -1, &insertSet, nullptr);
    for (size_t c = 0; c < rows.set.rows[0].size(); ++c)
        sqlite3_bind_value(insertSet, static_cast<int>(c) + 1, rows.set.rows[0][c]);
    sqlite3_step(insertSet);
    sqlite3_finalize(insertSet);
    const sqlite3_int64 setId = sqlite3_last_insert_rowid(db);

    sqlite3_stmt* insertBox = nullptr;
    sqlite3_prepare_v2(db, rows.boxes.insert.c_str(), -1, &insertBox, nullptr);
    for (const auto& row : rows.boxes.rows) {
        for (size_t c = 0; c < row.size(); ++c)
            sqlite3_bind_value(insertBox, static_cast<int>(c) + 1, row[c]);
        sqlite3_bind_int64(insertBox, static_cast<int>(rows.setIdColumn) + 1, setId);
        sqlite3_step(insertBox);
        sqlite3_reset(insertBox);
    }
    sqlite3_finalize(insertBox);
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void BM_SaveFloorSqliteApi(benchmark::State& state) {
    FloorRows rows;
    if (!openDatabase() || !readFloorRows(&rows)) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        if (!saveFloor(Db::Dbase()->handle(), rows)) {
            state.SkipWithError(sqlite3_errmsg(Db::Dbase()->handle()));
            return;
        }
    }
}
BENCHMARK(BM_SaveFloorSqliteApi)->Unit(benchmark::kMillisecond);

// The program's save and the floor taken in turns, so that both meet the same
// load of the machine (the commit waits for the disk); the counters give the
// mean time of each and their ratio.
void BM_SaveAgainstFloorInTurns(benchmark::State& state) {
    FloorRows rows;
    if (!openDatabase() || !readFloorRows(&rows)) {
        state.SkipWithError("no database");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration program{};
    Clock::duration floor{};
    for (auto _ : state) {
        state.PauseTiming();
        auto set = setWithBoxes(200);
        state.ResumeTiming();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(set->saveNew());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(saveFloor(Db::Dbase()->handle(), rows));
        const auto end = Clock::now();
        program += middle - start;
        floor += end - middle;
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    state.counters["program_ms"] = ms(program);
    state.counters["floor_ms"] = ms(floor);
    state.counters["ratio"] = ms(program) / ms(floor);
}
BENCHMARK(BM_SaveAgainstFloorInTurns)->Unit(benchmark::kMillisecond);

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
