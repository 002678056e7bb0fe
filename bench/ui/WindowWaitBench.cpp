// What the paint-only wait adds to one exchange that answers at once: the
// panel's "read?" to an in-process simulated meter, called directly and
// through WindowWait from the window thread (handed to the worker thread and
// back). Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "desk/link/ExchangeRunner.h"
#include "desk/link/InstrumentLink.h"
#include "platform/ui/WindowWait.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void ReadRoundTrip(benchmark::State& state, bool behindTheWait) {
    sim::installSimulatedBench("RV-7320,usb=B1");
    ui::WindowWait wait;
    std::unique_ptr<desk::ScopedExchangeRunner> runner;
    if (behindTheWait)
        runner = std::make_unique<desk::ScopedExchangeRunner>(
            [&wait](const std::string& waitingFor, const std::function<void()>& exchange) {
                wait.run(QString::fromStdString(waitingFor), exchange);
            });
    desk::InstrumentLink link;
    link.DiscoverMeters();
    if (link.deviceCount() != 1) {
        state.SkipWithError("the simulated meter was not found");
        return;
    }
    for (auto _ : state) {
        auto reply = link.QueryMeter(0, "read?\n");
        benchmark::DoNotOptimize(reply);
    }
    state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadDirect(benchmark::State& state) { ReadRoundTrip(state, false); }
void BM_ReadBehindWindowWait(benchmark::State& state) { ReadRoundTrip(state, true); }

BENCHMARK(BM_ReadDirect);
BENCHMARK(BM_ReadBehindWindowWait);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
