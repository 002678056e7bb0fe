// The measurement panel's own cost: one reading-cycle tick polling four
// in-process simulated meters with no reply delay (exchanges, parsing,
// formatting, trend buffers and the graph redraw when it falls due), and one
// redraw of eight full 2000-point traces. The same tick with the live
// statistics attached, and the statistics' own share of a four-meter tick.
#include "desk/app/MeasurementTables.h"
#include "desk/panel/GraphPicture.h"
#include "desk/panel/LiveStatistics.h"
#include "desk/panel/MeterBus.h"
#include "desk/panel/PanelController.h"
#include "desk/panel/Reading.h"
#include "desk/panel/TrendBuffers.h"
#include "sim/visa/SimBackend.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace desk::panel;

class SilentPrompter final : public ui::Prompter {
public:
    ui::PromptAnswer ask(const std::string&, const std::string&, ui::PromptIcon, ui::PromptButtons) override {
        return ui::PromptAnswer::Ok;
    }
};

void TickFourMeters(benchmark::State& state, bool withStatistics) {
    sim::installSimulatedBench("RV-7320,usb=B1;RV-7310,usb=B2;RV-7320,usb=B3;RV-7310,usb=B4");
    LinkBus bus;
    SilentPrompter prompter;
    PanelController panel(bus, prompter);
    LiveStatistics statistics;
    if (withStatistics) panel.setLiveStatistics(&statistics);
    panel.initialise();
    panel.mode().multiDevice = true;
    panel.applyMode();
    panel.chooseDots(static_cast<int>(state.range(0)));
    if (panel.polledCount() != 4) {
        state.SkipWithError("four meters were not found");
        return;
    }
    panel.start();
    for (auto _ : state) {
        panel.tick();
        if (!panel.running()) {
            state.SkipWithError("the run stopped");
            break;
        }
    }
    panel.stop();
    state.counters["dots"] = PanelController::kDotsChoices[static_cast<std::size_t>(state.range(0))];
}

// What the statistics add to one tick of four meters: a main and a second
// value each, inside limits that are tested.
void StatisticsOfAFourMeterTick(benchmark::State& state) {
    LiveStatistics statistics;
    for (int p = 0; p < LiveStatistics::kPositions; ++p) {
        statistics.setLimits(p, ReadingPart::Main, {-10.0, 10.0});
        statistics.setLimits(p, ReadingPart::Second, {-10.0, 10.0});
    }
    statistics.startRun();
    double v = 1.0;
    for (auto _ : state) {
        for (int p = 0; p < 4; ++p) statistics.add(p, v + p, p % 2 ? v : kNoSecondValue);
        v = v < 2.0 ? v + 1e-3 : 1.0;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(statistics.channel(3, ReadingPart::Main).readings.mean());
}

void RedrawEightFullTraces(benchmark::State& state) {
    TrendBuffers buffers;
    buffers.setDots(TrendBuffers::kMaxDots);
    const int all[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < TrendBuffers::kMaxDots; ++i) {
        const int point = buffers.advance(all);
        for (int t = 0; t < 8; ++t) buffers.set(t, point, 0.5 * t - 2 + std::sin(i * 0.01 * (t + 1)));
    }
    const auto colours = DefaultTraceColours();
    std::vector<TraceToDraw> traces;
    for (int t = 0; t < 8; ++t)
        traces.push_back({t, colours[static_cast<std::size_t>(t)], 0.0, desk::DivisionTable[desk::kDefaultDivisionRow].factor});
    GraphPicture graph;
    for (auto _ : state) {
        graph.draw(buffers, traces);
        benchmark::DoNotOptimize(graph.picture().constBits());
    }
}

BENCHMARK_CAPTURE(TickFourMeters, plain, false)->Arg(1)->Arg(5)->ArgName("dotsChoice")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TickFourMeters, withStatistics, true)->Arg(1)->Arg(5)->ArgName("dotsChoice")->Unit(benchmark::kMicrosecond);
BENCHMARK(StatisticsOfAFourMeterTick)->Unit(benchmark::kNanosecond);
BENCHMARK(RedrawEightFullTraces)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the panel's reading timer is a QTimer
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
