// What the time stamp costs "rvctl log": the same burst of readings (the
// simulated RV-7310 answering "read?" through a VISA session, one committed
// row per reading) into a record that keeps read_stamp and into one made
// before stamps were kept, interleaved in one run so both see the same
// machine load. The counters give both rates, the stamp's cost in per cent
// of the rate without it, and in per cent of the process's CPU time (steadier
// on a shared machine); repetitions show how steady they are:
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

#include <chrono>
#include <cstdlib>
#include <ctime>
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

double processCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Opens record `number` in `folder`, stamped or as an older record.
bool openRecord(desk::RecordWriter& writer, const std::string& folder, int number, bool stamped) {
    if (!stamped) makeUnstampedRecord(folder, number);
    return desk::OpenRecordForWriting(writer, folder, number).ok() && writer.stamped() == stamped;
}

// Each iteration takes a burst into the stamped record and one into the
// older record, one after the other, so a busy machine slows both alike;
// the counters give each side's readings a second and the stamp's cost in
// per cent of the rate without it.
void BM_LogReadingsWithAndWithoutStamp(benchmark::State& state) {
    sim::installSimulatedBench("RV-7310,gpib=9");
    desk::DirectSession session;
    if (!session.Open("GPIB0::9::INSTR", 20000) || !session.Write(desk::kSampleCountOne)) {
        state.SkipWithError("the simulated meter did not open");
        return;
    }
    Scratch dir;
    desk::RecordWriter stamped, unstamped;
    if (!openRecord(stamped, dir.path(), 1, true) || !openRecord(unstamped, dir.path(), 2, false)) {
        state.SkipWithError("the records did not open as wanted");
        return;
    }
    SessionSource meter(session);
    const desk::BurstHooks hooks;
    constexpr std::int64_t kBurst = 200;
    using Clock = std::chrono::steady_clock;
    Clock::duration withStamp{}, withoutStamp{};
    double cpuWith = 0, cpuWithout = 0;  // process CPU seconds: the work itself, whatever else runs
    bool stampedFirst = true;
    for (auto _ : state) {
        // Which side goes first changes every time, so neither always gets a warm cache.
        for (int side = 0; side < 2; ++side) {
            const bool withIt = (side == 0) == stampedFirst;
            const auto began = Clock::now();
            const double cpuBegan = processCpuSeconds();
            if (desk::TakeReadings(meter, withIt ? stamped : unstamped, kBurst, hooks).committed != kBurst) {
                state.SkipWithError("a reading was not stored");
                return;
            }
            (withIt ? withStamp : withoutStamp) += Clock::now() - began;
            (withIt ? cpuWith : cpuWithout) += processCpuSeconds() - cpuBegan;
        }
        stampedFirst = !stampedFirst;
    }
    const double readings = static_cast<double>(state.iterations() * kBurst);
    const double rateWith = readings / std::chrono::duration<double>(withStamp).count();
    const double rateWithout = readings / std::chrono::duration<double>(withoutStamp).count();
    state.counters["with_stamp_per_s"] = rateWith;
    state.counters["without_stamp_per_s"] = rateWithout;
    state.counters["stamp_cost_pct"] = 100.0 * (rateWithout - rateWith) / rateWithout;
    state.counters["stamp_cpu_cost_pct"] = 100.0 * (cpuWith - cpuWithout) / cpuWithout;
    state.SetItemsProcessed(state.iterations() * 2 * kBurst);
}

} // namespace

BENCHMARK(BM_LogReadingsWithAndWithoutStamp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
