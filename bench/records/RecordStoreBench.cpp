// What one logged reading costs. AppendReading commits every reading on its
// own; next to it stand the same insert done with SQLite's C API directly,
// committed per row in WAL mode (the most per-reading durability can give)
// and in one transaction (what durability costs). Then opening a record and
// reading its label, which every record list does ten times.
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A fresh folder for one benchmark, removed afterwards.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rvbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void appendReadings(benchmark::State& state, db::Durability durability) {
    Scratch dir;
    desk::RecordWriter writer;
    desk::RecordWriterOptions options;
    options.durability = durability;
    if (auto opened = desk::OpenRecordForWriting(writer, dir.path(), 1, desk::SystemNow, options); !opened.ok()) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    double value = 1.0;
    for (auto _ : state) {
        if (!desk::AppendReading(writer, value, std::nullopt, {14, 3, 9}).ok()) {
            state.SkipWithError("append failed");
            break;
        }
        value += 1e-6;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AppendReading(benchmark::State& state) { appendReadings(state, db::Durability::Normal); }
void BM_AppendReadingPowerSafe(benchmark::State& state) { appendReadings(state, db::Durability::PowerSafe); }

// The plain C API: a prepared insert of the same three values into the same table.
void plainInsert(benchmark::State& state, bool oneTransaction) {
    Scratch dir;
    sqlite3* db = nullptr;
    const std::string path = dir.path() + "/plain.db";
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                         "CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO read VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    if (oneTransaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    double value = 1.0;
    for (auto _ : state) {
        sqlite3_bind_double(insert, 1, value);
        sqlite3_bind_double(insert, 2, 9.9e21);
        sqlite3_bind_text(insert, 3, "1899-12-30 14:03:09", -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(insert);
        value += 1e-6;
    }
    if (oneTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainInsertCommitPerRow(benchmark::State& state) { plainInsert(state, false); }
void BM_PlainInsertOneTransaction(benchmark::State& state) { plainInsert(state, true); }

// A record of 10,000 readings, closed; each iteration opens it, reads the
// date row, formats the label and closes it again.
void BM_OpenRecordAndReadLabel(benchmark::State& state) {
    Scratch dir;
    {
        desk::RecordWriter writer;
        if (!desk::OpenRecordForWriting(writer, dir.path(), 3).ok()) {
            state.SkipWithError("cannot make the record");
            return;
        }
        for (int i = 0; i < 10000; ++i) desk::AppendReading(writer, i, std::nullopt, {1, 2, 3});
    }
    for (auto _ : state) {
        auto label = desk::ReadRecordLabel(dir.path(), 3);
        if (!label.value) {
            state.SkipWithError("no label");
            break;
        }
        benchmark::DoNotOptimize(label);
    }
}

BENCHMARK(BM_AppendReading)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainInsertCommitPerRow)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainInsertOneTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AppendReadingPowerSafe)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OpenRecordAndReadLabel)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
