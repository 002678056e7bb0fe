// Query round trips through our VISA layer over TCP: viPrintf of "read?" and
// viRead of the reply, against the rvsim named by RV_BENCH_RESOURCE
// ("TCPIP0::127.0.0.1::PORT::SOCKET"). run_transport_bench.sh starts rvsim,
// pins both to one CPU and sets the variable.
#include "platform/visa/Backends.h"
#include "platform/visa/Visa.h"
#include "platform/visa/backends/TcpipBackend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/resource.h>

namespace {

using namespace visa;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_VisaQueryOverTcp(benchmark::State& state) {
    const char* resource = std::getenv("RV_BENCH_RESOURCE");
    if (!resource) {
        state.SkipWithError("RV_BENCH_RESOURCE is not set (see run_transport_bench.sh)");
        return;
    }
    installBackend(std::make_shared<backends::TcpipBackend>());
    ViSession rm = VI_NULL, vi = VI_NULL;
    viOpenDefaultRM(&rm);
    if (failed(viOpen(rm, resource, 0, 2000, &vi))) {
        state.SkipWithError("cannot open RV_BENCH_RESOURCE");
        viClose(rm);
        return;
    }
    viSetAttribute(vi, VI_ATTR_TMO_VALUE, 2000);
    ViByte reply[256];
    ViUInt32 got = 0;
    for (int i = 0; i < 1000; ++i) {  // warm the connection and the caches
        viPrintf(vi, "%s", "read?\n");
        viRead(vi, reply, sizeof reply, &got);
    }

    const double cpuBefore = cpuSeconds();
    std::int64_t failures = 0;
    for (auto _ : state) {
        viPrintf(vi, "%s", "read?\n");
        if (viRead(vi, reply, sizeof reply, &got) != VI_SUCCESS) ++failures;
        benchmark::DoNotOptimize(reply);
    }
    const double cpu = cpuSeconds() - cpuBefore;
    if (failures > 0) state.SkipWithError("some reads failed");
    const auto n = static_cast<double>(state.iterations());
    state.counters["queries/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["client_cpu_us_per_query"] = n > 0 ? cpu / n * 1e6 : 0.0;
    viClose(rm);
    removeBackend("tcpip");
}

BENCHMARK(BM_VisaQueryOverTcp)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
