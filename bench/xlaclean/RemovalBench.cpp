// Taking the add-in out of a profile of many command bars (a third of them
// the add-in's): the time should grow with the number of bars, not its square.
#include "xlaclean/AddInRemoval.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string ProfileText(int bars) {
    std::string text = R"({"commandBars":[)";
    for (int i = 0; i < bars; ++i) {
        const std::string name = i % 3 == 0 ? "QUILM RV-Sheet" : "Bar " + std::to_string(i);
        text += (i ? "," : "") + std::string(R"({"name":")") + name + R"(","controls":[{"caption":"c"}]})";
    }
    return text + R"(],"addIns":[{"name":"RV-SHEET.XLA","fullName":"/x/RV-SHEET.XLA","installed":true}]})";
}

void BM_RemoveAddIn(benchmark::State& state) {
    char pattern[] = "/tmp/rvbench-xlaclean-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::filesystem::path profile = folder / "sheet-application.json";
    const std::string text = ProfileText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(profile) << text;
        state.ResumeTiming();
        auto application = xlaclean::StartSpreadsheet(profile);
        benchmark::DoNotOptimize(xlaclean::RemoveAddIn(*application));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RemoveAddIn)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
