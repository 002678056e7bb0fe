// Reading a record of 10,000,000 readings back, each beside the raw SQLite
// work it stands on:
//   statistics          vs the plain aggregate query
//   a page (last/mid)   vs stepping the same rowid range with the C API
//   range search        vs the same bound query with the C API
//   text export         vs a full scan of the three columns
//   "rvctl chart", all readings vs a full scan of the one column drawn
// The record is made once (in one transaction) and kept between runs in
// $RV_BENCH_RECORDS (default /tmp/rvbench-records); $RV_BENCH_READINGS sets
// its size. Run: build/bin/bench_record_view (see run_view_bench.sh).
#include "desk/cli/Rvctl.h"
#include "desk/records/views/ChartPicture.h"
#include "desk/records/views/CsvExport.h"
#include "desk/records/views/RecordGrid.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/views/RowPositions.h"
#include "desk/records/views/StatisticsQuery.h"
#include "RecordViewFixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

const bench::BenchRecord& record() {
    static const bench::BenchRecord made = bench::EnsureBenchRecord();
    return made;
}

db::Connection openRecord() {
    db::Connection c;
    if (!desk::OpenRecordForReading(c, record().path).ok()) std::abort();
    return c;
}

// Steps a query to its end with the C API, touching every column of every row.
double rawScan(sqlite3* db, const char* sql, std::initializer_list<sqlite3_int64> params = {}) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    int i = 1;
    for (auto p : params) sqlite3_bind_int64(stmt, i++, p);
    double sum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) sum += sqlite3_column_bytes(stmt, c);
            else sum += sqlite3_column_double(stmt, c);
        }
    sqlite3_finalize(stmt);
    return sum;
}

// What the viewer runs: the statistics, with the rows counted on the way.
void BM_Statistics(benchmark::State& state) {
    db::Connection c = openRecord();
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto s = desk::QueryStatistics(c, &rows);
        benchmark::DoNotOptimize(s.value.mean());
    }
    state.SetItemsProcessed(state.iterations() * record().readings);
}

void BM_RawAggregate(benchmark::State& state) {
    db::Connection c = openRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScan(c.handle(),
                                         "SELECT avg(read_value), count(read_value), max(read_value), "
                                         "min(read_value) FROM read"));
    state.SetItemsProcessed(state.iterations() * record().readings);
}

// Learning where the readings are, once per record choice, with the row
// count the statistics brought along.
void BM_LearnPositions(benchmark::State& state) {
    db::Connection c = openRecord();
    for (auto _ : state) {
        desk::RowPositions positions;
        benchmark::DoNotOptimize(positions.Learn(c, record().readings).ok());
    }
}

void page(benchmark::State& state, bool last) {
    db::Connection c = openRecord();
    desk::RowPositions positions;
    positions.Learn(c, record().readings);
    const std::int64_t pages = (record().readings + desk::kReadingsPerPage - 1) / desk::kReadingsPerPage;
    const std::int64_t index = last ? pages - 1 : pages / 2;
    for (auto _ : state) {
        auto rows = desk::ReadPageAt(c, positions, index);
        benchmark::DoNotOptimize(rows.value.size());
    }
}
void BM_LastPage(benchmark::State& state) { page(state, true); }
void BM_MiddlePage(benchmark::State& state) { page(state, false); }

void BM_RawRowidRange(benchmark::State& state) {
    db::Connection c = openRecord();
    const std::int64_t first = (record().readings - 1) / desk::kReadingsPerPage * desk::kReadingsPerPage + 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScan(c.handle(),
                                         "SELECT read_value, read_value_2ND, read_time FROM read WHERE rowid "
                                         "BETWEEN ?1 AND ?2",
                                         {first, first + desk::kReadingsPerPage - 1}));
}

// The way the old program reached a page: stepping over every reading before it.
void BM_LastPageByOffset(benchmark::State& state) {
    db::Connection c = openRecord();
    const std::int64_t pages = (record().readings + desk::kReadingsPerPage - 1) / desk::kReadingsPerPage;
    for (auto _ : state) {
        auto rows = desk::ReadPage(c, pages - 1);
        benchmark::DoNotOptimize(rows.value.size());
    }
}

constexpr double kSearchAbove = 0.0, kSearchBelow = 0.1;

void BM_RangeSearch(benchmark::State& state) {
    db::Connection c = openRecord();
    std::size_t found = 0;
    for (auto _ : state) {
        auto r = desk::SearchReadings(c, kSearchAbove, kSearchBelow);
        found = r.value.readings.size();
    }
    state.counters["rows"] = static_cast<double>(found);
}

void BM_RawRangeSearch(benchmark::State& state) {
    db::Connection c = openRecord();
    sqlite3* db = c.handle();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT read_value, read_value_2ND, read_time FROM read WHERE read_value > ?1 AND "
                           "read_value < ?2 ORDER BY rowid LIMIT 10000",
                           -1, &stmt, nullptr);
        sqlite3_bind_double(stmt, 1, kSearchAbove);
        sqlite3_bind_double(stmt, 2, kSearchBelow);
        double sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) sum += sqlite3_column_double(stmt, 0) + sqlite3_column_bytes(stmt, 2);
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_CsvExport(benchmark::State& state) {
    db::Connection c = openRecord();
    std::FILE* sinkFile = std::fopen("/dev/null", "wb");
    std::int64_t lines = 0;
    for (auto _ : state) {
        const desk::CsvSink sink = [sinkFile](std::string_view bytes, std::string&) {
            return std::fwrite(bytes.data(), 1, bytes.size(), sinkFile) == bytes.size();
        };
        lines = desk::WriteRecordCsv(c, "Record 1            ( 24 / 05 / 17 -- 14 : 03 : 09 )", sink).lines;
    }
    std::fclose(sinkFile);
    state.SetItemsProcessed(state.iterations() * lines);  // lines per second
}

void BM_RawFullScan(benchmark::State& state) {
    db::Connection c = openRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScan(c.handle(), "SELECT read_value, read_value_2ND, read_time FROM read"));
    state.SetItemsProcessed(state.iterations() * record().readings);
}

// What "rvctl chart N f.png" does for every reading: opening the record,
// learning its size, drawing both value columns and writing the picture.
void BM_ChartAllReadings(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::path(record().path).parent_path();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string picture = (folder / "bench-chart.png").string();
    for (auto _ : state) {
        std::ostringstream out, err;
        if (desk::cli::RunRvctl({"chart", "1", picture}, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    std::filesystem::current_path(before);
    std::filesystem::remove(picture);
    state.SetItemsProcessed(state.iterations() * record().readings);
}

void BM_RawColumnScan(benchmark::State& state) {
    db::Connection c = openRecord();
    for (auto _ : state) benchmark::DoNotOptimize(rawScan(c.handle(), "SELECT read_value FROM read"));
    state.SetItemsProcessed(state.iterations() * record().readings);
}

// Long work is timed a few times; short reads many times.
constexpr int kLong = 3;

} // namespace

BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_RawAggregate)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_LearnPositions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MiddlePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRowidRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastPageByOffset)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_RangeSearch)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_RawRangeSearch)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_RawFullScan)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_ChartAllReadings)->Unit(benchmark::kMillisecond)->Iterations(kLong);
BENCHMARK(BM_RawColumnScan)->Unit(benchmark::kMillisecond)->Iterations(kLong);

BENCHMARK_MAIN();
