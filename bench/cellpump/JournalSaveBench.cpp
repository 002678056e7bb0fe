// What keeping a cellpump run safe costs over a run of N readings, ours
// beside a plain C loop, each pair in one go:
//
//   journal  every reading of the run's sheet through the run's journal (its
//            cells read back, the record appended, made durable within 30 s
//            of readings)                vs the same records appended with
//                                           write(2) and fdatasync every 30 s
//                                           of readings (journal_anchor.c)
//   workbook the one workbook write at the end of the run, per reading
//
// Both grow linearly with N; the figures per reading stay flat from 10,000 to
// 1,000,000 readings. Readings are taken every --interval-ms in the readings'
// own time (no waiting), so "30 s of readings" is 30,000 / interval readings.
// The files go to --dir (default /var/tmp), which should be a real disk:
// fdatasync on a memory file system costs nothing. Pin it to one processor
// (taskset -c 1 ...) on a busy machine.
//
//   bench_journal_save [--readings N[,N...]] [--interval-ms MS] [--rounds R] [--dir D]
#include "cellpump/host/RunJournal.h"
#include "journal_anchor.h"
#include "platform/sheet/Application.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A run's sheet after N readings, written cell by cell as the server does.
void fill(sheet::Worksheet& data, long readings, double intervalSeconds) {
    for (long i = 0; i < readings; ++i) {
        const int row = static_cast<int>(i + 2);
        auto stamp = data.Cells(row, 1);
        stamp.SetNumberFormat("hh:mm:ss.0");
        stamp.SetValue(sheet::Variant::Date(46000.5 + static_cast<double>(i) * intervalSeconds / 86400.0));
        data.Cells(row, 2).SetValue(1.0 + static_cast<double>(i) * 1e-6);
    }
    data.Range("F4").SetValue(static_cast<double>(readings));
}

// Ours: the session's path for each reading, with the readings' own clock.
long ourJournal(const std::string& workbook, sheet::Worksheet& data, long readings, double intervalSeconds) {
    double now = 0;
    cellpump::host::RunJournal journal([&] { return now; }, 30);
    std::string problem;
    cellpump::host::JournalSetup setup;
    setup.reference = 46000.5;
    if (!journal.Create(workbook, setup, &problem)) {
        std::fprintf(stderr, "journal: %s\n", problem.c_str());
        std::exit(1);
    }
    for (long i = 0; i < readings; ++i) {
        now = static_cast<double>(i) * intervalSeconds;
        if (!journal.Append(cellpump::host::ReadingAt(data, static_cast<int>(i + 2)), &problem) ||
            !journal.SyncIfDue(&problem)) {
            std::fprintf(stderr, "journal: %s\n", problem.c_str());
            std::exit(1);
        }
    }
    const long syncs = journal.Syncs();
    journal.Remove(&problem);
    return syncs;
}

void benchSize(const std::string& dir, long readings, double intervalSeconds, int rounds) {
    sheet::Application spreadsheet(sheet::ApplicationOptions{dir + "/bench-profile.json", "16.0", {}});
    sheet::Workbook& book = spreadsheet.Workbooks().Add();
    sheet::Worksheet& data = book.Sheets().Item(1);
    data.SetName("Data");
    fill(data, readings, intervalSeconds);
    const std::string workbook = dir + "/bench-run.xlsx";
    const std::string anchorFile = dir + "/bench-anchor.journal";

    std::vector<double> ours, anchor;
    long oursSyncs = 0, anchorSyncs = 0;
    for (int r = 0; r < rounds; ++r) {
        auto runOurs = [&] { ours.push_back(seconds([&] { oursSyncs = ourJournal(workbook, data, readings, intervalSeconds); })); };
        auto runAnchor = [&] {
            anchor.push_back(seconds([&] { anchorSyncs = journal_anchor(anchorFile.c_str(), readings, intervalSeconds, 30); }));
        };
        if (r % 2 == 0) runOurs(), runAnchor();
        else runAnchor(), runOurs();
    }
    if (anchorSyncs < 0) {
        std::fprintf(stderr, "anchor: cannot write %s\n", anchorFile.c_str());
        std::exit(1);
    }
    const double perOurs = median(ours) / static_cast<double>(readings) * 1e6;
    const double perAnchor = median(anchor) / static_cast<double>(readings) * 1e6;
    std::printf("journal  %8ld readings: ours %8.3f s (%6.3f us/reading, %ld syncs)  C anchor %8.3f s (%6.3f "
                "us/reading, %ld syncs)  ratio %.2f x  (median of %d)\n",
                readings, median(ours), perOurs, oursSyncs, median(anchor), perAnchor, anchorSyncs,
                perOurs / perAnchor, rounds);
    std::fflush(stdout);

    // The workbook is written once, when the run ends.
    const double save = seconds([&] { book.SaveAs(workbook); });
    std::printf("workbook %8ld readings: one write at the end %8.3f s (%6.3f us/reading)\n", readings, save,
                save / static_cast<double>(readings) * 1e6);
    std::fflush(stdout);
    fs::remove(workbook);
    fs::remove(dir + "/bench-profile.json");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes{10000, 100000, 1000000};
    double intervalMs = 100;
    int rounds = 3;
    std::string dir = "/var/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--readings" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');) sizes.push_back(std::atol(n.c_str()));
        } else if (a == "--interval-ms" && i + 1 < argc) intervalMs = std::atof(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--help") {
            std::printf("usage: bench_journal_save [--readings N[,N...]] [--interval-ms MS] [--rounds R] [--dir D]\n");
            return 0;
        } else {
            std::fprintf(stderr, "bench_journal_save: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    const std::string folder = dir + "/rvbench-journal-" + std::to_string(::getpid());
    fs::create_directories(folder);
    std::printf("one reading every %.0f ms; durable within 30 s of readings; files in %s\n", intervalMs, folder.c_str());
    for (const long n : sizes) benchSize(folder, n, intervalMs / 1000.0, rounds);
    fs::remove_all(folder);
    return 0;
}
