// What the time stamp costs "rvctl log": the same burst of readings (the
// simulated RV-7310 answering "read?" through a VISA session, one committed
// row per reading) into a record that keeps read_stamp and into one made
// before stamps were kept, interleaved in one run so both see the same
// machine load. Run with --benchmark_repetitions=5 and compare the medians'
// items_per_second:
//
//   build/bin/bench_stamp_cost --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "desk/link/DirectSession.h"
#include "desk/records/store/MultipleReadings.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/db/Connection.h"
#include "platform/visa/VisaTypes.h"
#include "sim/visa/SimBackend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class SessionSource final : public desk::ReadingSource {
public:
    explicit SessionSource(desk::DirectSession& session) : session_(session) {}
    std::optional<std::string> Ask(const std::string& query, std::string& reason) override {
        std::string reply = session_.Query(query);
        if (visa::failed(session_.lastStatus())) {
            reason = session_.error();
            return std::nullopt;
        }
        return reply;
    }

private:
    desk::DirectSession& session_;
};

class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rv-stamp-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~Scratch() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A record as they were made before read_stamp: the writer appends to it without a stamp.
void makeUnstampedRecord(const std::string& folder, int number) {
    db::Connection c;
    db::OpenOptions create;
    create.mode = db::OpenMode::Create;
    if (!c.open(desk::RecordFilePath(folder, number), create) ||
        !c.execute("CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)") ||
        !c.execute("CREATE TABLE read_date(r_date DATETIME)"))
        std::abort();
}

void BM_LogReadings(benchmark::State& state) {
    const bool stamped = state.range(0) != 0;
    sim::installSimulatedBench("RV-7310,gpib=9");
    desk::DirectSession session;
    if (!session.Open("GPIB0::9::INSTR", 20000) || !session.Write(desk::kSampleCountOne)) {
        state.SkipWithError("the simulated meter did not open");
        return;
    }
    Scratch dir;
    if (!stamped) makeUnstampedRecord(dir.path(), 1);
    desk::RecordWriter writer;
    if (!desk::OpenRecordForWriting(writer, dir.path(), 1).ok() || writer.stamped() != stamped) {
        state.SkipWithError("the record did not open as wanted");
        return;
    }
    SessionSource meter(session);
    const desk::BurstHooks hooks;
    constexpr std::int64_t kBurst = 200;
    for (auto _ : state) {
        if (desk::TakeReadings(meter, writer, kBurst, hooks).committed != kBurst) {
            state.SkipWithError("a reading was not stored");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.SetLabel(stamped ? "with read_stamp" : "without read_stamp");
}

} // namespace

BENCHMARK(BM_LogReadings)->ArgName("stamped")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
