// A 1,000,000-reading record written as a workbook (rvctl export N FILE.xlsx):
// rows streamed from the record file in constant-memory mode, a chart over a
// decimated copy. Run: build/bin/bench_workbook_export
#include "desk/records/store/RecordNames.h"
#include "desk/records/views/RecordWorkbook.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/db/Connection.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string MakeRecord(std::int64_t readings) {
    std::string folder = (std::filesystem::temp_directory_path() / "rvbench-export-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    desk::RecordWriter w;
    if (!desk::OpenRecordForWriting(w, folder, 1).ok()) std::abort();
    w.Close();
    db::Connection c;
    if (!c.open(desk::RecordFilePath(folder, 1))) std::abort();
    // Values like a meter's: a slow sine with noise, every 1000th an overload,
    // second values on every reading.
    if (!c.execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1) "
                   "INSERT INTO read(read_value, read_value_2ND, read_time) SELECT CASE WHEN k % 1000 = 0 THEN 9.9e37 ELSE sin(k / 5000.0) + (k % 7) / 100.0 END, "
                   "20 + (k % 13) / 10.0, datetime('1899-12-30', '+' || (k % 86400) || ' seconds') FROM n",
                   {db::Value(readings)}))
        std::abort();
    return folder;
}

void BM_ExportMillionReadings(benchmark::State& state) {
    const std::int64_t readings = state.range(0);
    const std::string folder = MakeRecord(readings);
    const std::string path = folder + "/record1.xlsx";
    for (auto _ : state) {
        const auto report = desk::ExportRecordToWorkbook(folder, 1, path);
        if (!report.ok()) state.SkipWithError(report.error.c_str());
        benchmark::DoNotOptimize(report.readings);
    }
    state.counters["readings/s"] = benchmark::Counter(static_cast<double>(readings) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportMillionReadings)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
