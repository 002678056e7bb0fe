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
// 1,000,000 readings. Ours syncs on the journal's own thread and never waits
// for the disk; a sync asked for while one is under way is folded into it,
// so here, where readings come without waiting, it syncs less often than the
// anchor and its wall time is about its processor time. The processor times
// compare the work itself. Readings are taken every --interval-ms in the readings'
// own time (no waiting), so "30 s of readings" is 30,000 / interval readings.
// The files go to --dir (default /var/tmp), which should be a real disk:
// fdatasync on a memory file system costs nothing. Pin it to one processor
// (taskset -c 1 ...) on a busy machine.
//
//   bench_journal_save [--readings N[,N...]] [--interval-ms MS] [--rounds R] [--dir D]
#include "../support/BenchTiming.h"
#include "cellpump/host/RunJournal.h"
#include "journal_anchor.h"
#include "platform/sheet/Application.h"

#include <sys/resource.h>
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

using bench_timing::median;
using bench_timing::processorSeconds;
using bench_timing::timed;
using bench_timing::Timing;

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

// The longest a reading waited for the journal (its append and the request
// of a sync, which the journal's thread does).
double longestPause = 0;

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
        const auto start = Clock::now();
        if (!journal.Append(cellpump::host::ReadingAt(data, static_cast<int>(i + 2)), &problem) ||
            !journal.SyncIfDue(&problem)) {
            std::fprintf(stderr, "journal: %s\n", problem.c_str());
            std::exit(1);
        }
        longestPause = std::max(longestPause, std::chrono::duration<double>(Clock::now() - start).count());
    }
    journal.Remove(&problem);
    return journal.Syncs();
}

void benchSize(const std::string& dir, long readings, double intervalSeconds, int rounds) {
    sheet::Application spreadsheet(sheet::ApplicationOptions{dir + "/bench-profile.json", "16.0", {}});
    sheet::Workbook& book = spreadsheet.Workbooks().Add();
    sheet::Worksheet& data = book.Sheets().Item(1);
    data.SetName("Data");
    fill(data, readings, intervalSeconds);
    const std::string workbook = dir + "/bench-run.xlsx";
    const std::string anchorFile = dir + "/bench-anchor.journal";

    std::vector<double> oursWall, oursCpu, anchorWall, anchorCpu;
    longestPause = 0;
    long oursSyncs = 0, anchorSyncs = 0;
    const auto run = [](const std::function<void()>& work, std::vector<double>& wall, std::vector<double>& cpu) {
        const Timing t = timed(work);
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    };
    for (int r = 0; r < rounds; ++r) {
        auto runOurs = [&] {
            run([&] { oursSyncs = ourJournal(workbook, data, readings, intervalSeconds); }, oursWall, oursCpu);
        };
        auto runAnchor = [&] {
            run([&] { anchorSyncs = journal_anchor(anchorFile.c_str(), readings, intervalSeconds, 30); }, anchorWall,
                anchorCpu);
        };
        if (r % 2 == 0) runOurs(), runAnchor();
        else runAnchor(), runOurs();
    }
    if (anchorSyncs < 0) {
        std::fprintf(stderr, "anchor: cannot write %s\n", anchorFile.c_str());
        std::exit(1);
    }
    const double n = static_cast<double>(readings) / 1e6;
    const double ow = median(oursWall) / n, aw = median(anchorWall) / n;
    const double oc = median(oursCpu) / n, ac = median(anchorCpu) / n;
    std::printf("journal  %8ld readings (%ld syncs | anchor %ld): wall us/reading ours %7.3f  C anchor %7.3f  ratio "
                "%.2f x | cpu us/reading ours %6.3f  C anchor %6.3f  ratio %.2f x  (median of %d; longest wait "
                "of a reading %.1f ms)\n",
                readings, oursSyncs, anchorSyncs, ow, aw, ow / aw, oc, ac, oc / ac, rounds, longestPause * 1e3);
    std::fflush(stdout);

    // The workbook is written once, when the run ends.
    const Timing save = timed([&] { book.SaveAs(workbook); });
    std::printf("workbook %8ld readings: one write at the end %7.3f s, %6.3f us/reading (cpu %6.3f us/reading)\n",
                readings, save.wall, save.wall / n, save.cpu / n);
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
