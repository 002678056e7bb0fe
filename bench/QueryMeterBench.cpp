// Round trips of the panel's exchange against an in-process simulated meter
// with no delay: what one "read?" costs in our code (VISA layer, link, meter
// model), with no transport in between.
#include "desk/link/InstrumentLink.h"
#include "sim/visa/SimBackend.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void QueryMeterRoundTrip(benchmark::State& state, const char* benchText, const char* command,
                         const char* setup = nullptr) {
    sim::installSimulatedBench(benchText);
    desk::InstrumentLink link;
    link.DiscoverMeters();
    if (link.deviceCount() != 1) {
        state.SkipWithError("the simulated meter was not found");
        return;
    }
    if (setup) link.QueryMeter(0, setup);
    for (auto _ : state) {
        auto reply = link.QueryMeter(0, command);
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadRv7320(benchmark::State& state) { QueryMeterRoundTrip(state, "RV-7320,usb=B1", "read?\n"); }
void BM_ReadRv7310TwoValues(benchmark::State& state) {
    // the second display on: two values per reply
    QueryMeterRoundTrip(state, "RV-7310,usb=B2", "read?\n", "func2 \"VOLT:AC\"\n");
}
void BM_FunctionQuery(benchmark::State& state) { QueryMeterRoundTrip(state, "RV-7320,usb=B3", "func?\n"); }
void BM_WriteOnly(benchmark::State& state) { QueryMeterRoundTrip(state, "RV-7320,usb=B4", "CONF:VOLT:DC\n"); }

// A whole discovery of a bench of N meters (a search, an open and two
// exchanges per meter): grows in step with N when listing is linear.
void BM_DiscoverMeters(benchmark::State& state) {
    const auto meters = state.range(0);
    std::string bench;
    for (std::int64_t i = 0; i < meters; ++i) bench += "RV-7320,usb=D" + std::to_string(i) + ";";
    sim::installSimulatedBench(bench);
    for (auto _ : state) {
        desk::InstrumentLink link;
        link.DiscoverMeters();
        if (link.deviceCount() != meters) {
            state.SkipWithError("not every simulated meter was listed");
            return;
        }
    }
    state.counters["meters/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * meters), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReadRv7320);
BENCHMARK(BM_ReadRv7310TwoValues);
BENCHMARK(BM_FunctionQuery);
BENCHMARK(BM_WriteOnly);
BENCHMARK(BM_DiscoverMeters)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
