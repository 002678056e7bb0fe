// Cost of the panel's 23 text look-ups (what it does at start and after
// About) against a language file of about 2.5 MB: the first look-up after the
// file changes parses it, every later one only checks the file's stamp.
//   bench_language_text [--benchmark_filter=...]
#include "desk/app/LanguageText.h"
#include "desk/panel/PanelTexts.h"
#include "platform/profile/Profile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Three sections of about 850 KB each: the panel's keys and many more.
std::string BigLanguageFile() {
    std::string text;
    for (const char* section : {"English(U.S)", "Chinese(Traditional)", "Chinese(Simplify)"}) {
        text += "[" + std::string(section) + "]\n";
        for (int key = 0; key < 20000; ++key)
            text += std::to_string(key) + "=" + std::string(36, 'x') + " text " + std::to_string(key) + "\n";
    }
    return text;
}

class LanguageFolder {
public:
    LanguageFolder() {
        std::string pattern = (fs::temp_directory_path() / "rvbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        const std::string file = path_ + "/RV_DESK.ini";
        std::ofstream(file, std::ios::binary) << BigLanguageFile();
        // Old enough that its stamp alone tells that it has not changed.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
        ::setenv("RV_SYSTEM_DIR", path_.c_str(), 1);
    }
    ~LanguageFolder() { fs::remove_all(path_); }
    std::string file() const { return path_ + "/RV_DESK.ini"; }

private:
    std::string path_;
};

void PanelTextsFromAParsedFile(benchmark::State& state) {
    LanguageFolder folder;
    benchmark::DoNotOptimize(desk::panel::PanelTextsFor("Chinese(Traditional)"));  // parsed here, once
    for (auto _ : state) benchmark::DoNotOptimize(desk::panel::PanelTextsFor("Chinese(Traditional)"));
    state.counters["file_MB"] = static_cast<double>(fs::file_size(folder.file())) / 1e6;
}
BENCHMARK(PanelTextsFromAParsedFile)->Unit(benchmark::kMicrosecond);

void PanelTextsAfterTheFileChanged(benchmark::State& state) {
    LanguageFolder folder;
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // New bytes under a new stamp: the next look-up reads and parses the file again.
        std::ofstream(folder.file(), std::ios::binary | std::ios::trunc) << "; round " << ++round << "\n" << BigLanguageFile();
        fs::last_write_time(folder.file(), fs::last_write_time(folder.file()) - std::chrono::hours(1));
        state.ResumeTiming();
        benchmark::DoNotOptimize(desk::panel::PanelTextsFor("Chinese(Traditional)"));
    }
}
BENCHMARK(PanelTextsAfterTheFileChanged)->Unit(benchmark::kMillisecond);

// For comparison, what reading the file for every text costs: each of the 23
// look-ups loads and splits the whole file and decodes its section.
void PanelTextsReadingTheFileForEachText(benchmark::State& state) {
    LanguageFolder folder;
    const std::string file = folder.file();
    for (auto _ : state)
        for (int text = 0; text < 23; ++text) benchmark::DoNotOptimize(profile::ReadSection(file, "Chinese(Traditional)"));
}
BENCHMARK(PanelTextsReadingTheFileForEachText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
