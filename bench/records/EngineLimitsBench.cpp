// The record tools beside the engines they stand on, each pair run in one go:
//
//   chart   "rvctl chart N f.png" (every reading)  vs a C scan of read_value
//   chart2  the same                               vs a C scan of both value
//                                                     columns, which it draws
//   csv     "rvctl export N f.csv"                 vs a C scan of the 3 columns
//   xlsx    "rvctl export N f.xlsx"                vs the same workbook written
//                                                     with libxlsxwriter directly
//   log     "rvctl --simulate log", per reading    vs a C loop committing each row
//   startup rvctl list / stats / search / export to CSV, as programs, on a
//           small record (wall and processor time) vs a C program asking the
//                                                     same statistics query
//
// The commands run in this process through the same entry point as the
// program (RunRvctl) except "startup", which starts the built programs. Each
// round runs the pair in alternating order; medians and their ratio are
// printed. Pin it to one processor (taskset -c 1 ...) on a busy machine.
//
//   bench_engine_limits [chart|csv|xlsx|log|startup|all] [--readings N] [--rounds R]
//
// Default sizes keep a run to minutes: 1,000,000 readings for chart and csv,
// 100,000 for xlsx, 20,000 logged readings; the sizes are
// --readings 10000000 (chart, csv) and --readings 1000000 (xlsx). Records
// are made once and kept in /tmp/rvbench-engine-N (RV_BENCH_RECORDS).
#include "desk/cli/Rvctl.h"
#include "desk/records/store/RecordNames.h"
#include "RecordViewFixture.h"

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wall time and processor time (user + system of this process) of `work`.
struct Timing {
    double wall = 0, cpu = 0;
};

double processorSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

Timing timed(const std::function<void()>& work) {
    const double cpu = processorSeconds();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), processorSeconds() - cpu};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs both sides `rounds` times, alternating which goes first, and prints
// the medians (divided by `per`, with `unit`) and their ratio, of the wall
// time and of the processor time (the steadier figure on a busy machine).
void pair(const char* name, int rounds, double per, const char* unit, const std::function<void()>& ours,
          const std::function<void()>& anchor, double goal) {
    std::vector<double> oursWall, oursCpu, anchorWall, anchorCpu;
    const auto run = [](const std::function<void()>& work, std::vector<double>& wall, std::vector<double>& cpu) {
        const Timing t = timed(work);
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    };
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            run(ours, oursWall, oursCpu);
            run(anchor, anchorWall, anchorCpu);
        } else {
            run(anchor, anchorWall, anchorCpu);
            run(ours, oursWall, oursCpu);
        }
    }
    const double ow = median(oursWall) / per, aw = median(anchorWall) / per;
    const double oc = median(oursCpu) / per, ac = median(anchorCpu) / per;
    std::printf("%-6s wall: ours %9.3f %s  C anchor %9.3f %s  ratio %.2f x | cpu: ours %9.3f  anchor %9.3f  "
                "ratio %.2f x  (goal <= %.1f x, median of %d)\n",
                name, ow, unit, aw, unit, ow / aw, oc, ac, oc / ac, goal, rounds);
    std::fflush(stdout);
}

struct Record {
    std::string root;  // holds DB/DBfile_DB1.db
    std::string path;
    std::int64_t readings = 0;
};

Record record(std::int64_t readings) {
    const std::string root = "/tmp/rvbench-engine-" + std::to_string(readings);
    ::setenv("RV_BENCH_RECORDS", root.c_str(), 0);
    ::setenv("RV_BENCH_READINGS", std::to_string(readings).c_str(), 1);
    const bench::BenchRecord made = bench::EnsureBenchRecord();
    return {std::getenv("RV_BENCH_RECORDS"), made.path, made.readings};
}

int rvctl(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = desk::cli::RunRvctl(args, out, err);
    if (status != 0) {
        std::fprintf(stderr, "rvctl failed (%d): %s\n", status, err.str().c_str());
        std::exit(1);
    }
    return status;
}

sqlite3* openPlain(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
    return db;
}

// A C scan: steps the query, touching every column of every row.
double scan(const std::string& path, const char* sql) {
    sqlite3* db = openPlain(path);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    double sum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) sum += sqlite3_column_bytes(stmt, c);
            else sum += sqlite3_column_double(stmt, c);
        }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return sum;
}

volatile double sink;

void benchChart(std::int64_t readings, int rounds) {
    const Record r = record(readings);
    fs::current_path(r.root);
    const std::string png = r.root + "/chart.png";
    pair("chart", rounds, 1, "s", [&] { rvctl({"chart", "1", png}); },
         [&] { sink = scan(r.path, "SELECT read_value FROM read"); }, 1.3);
    // The command draws both value columns: beside a C scan of the two.
    pair("chart2", rounds, 1, "s", [&] { rvctl({"chart", "1", png}); },
         [&] { sink = scan(r.path, "SELECT read_value, read_value_2ND FROM read"); }, 1.3);
}

void benchCsv(std::int64_t readings, int rounds) {
    const Record r = record(readings);
    fs::current_path(r.root);
    const std::string csv = r.root + "/export.csv";
    pair("csv", rounds, 1, "s", [&] { rvctl({"export", "1", csv}); },
         [&] { sink = scan(r.path, "SELECT read_value, read_value_2ND, read_time FROM read"); }, 1.5);
    fs::remove(csv);
}

// The workbook "rvctl export N f.xlsx" writes, with libxlsxwriter alone: the
// readings sheet, the chart's copy (lowest and highest of each bucket past
// 32,000 points) and a line chart of it.
void xlsxDirect(const std::string& path, const std::string& out) {
    sqlite3* db = openPlain(path);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT (SELECT max(rowid) FROM read) - (SELECT min(rowid) FROM read) + 1", -1, &count,
                       nullptr);
    sqlite3_step(count);
    const std::int64_t n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    const std::int64_t bucket = n > 32000 ? (n + 15999) / 16000 : 1;

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(out.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Record 1");
    lxw_worksheet* copy = workbook_add_worksheet(book, "Chart data");
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm:ss");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    const char* headings[] = {"Time", "Value", "Value_2ND", " ", "DateTime : (...)"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headings[c], bold);
    for (int c = 0; c < 3; ++c) worksheet_write_string(copy, 0, static_cast<lxw_col_t>(c), headings[c], bold);

    struct Point {
        double time, value;
    };
    std::vector<Point> lows, highs;
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT read_value, read_value_2ND, read_time FROM read", -1, &rows, nullptr);
    std::int64_t row = 1, inBucket = 0;
    Point low{}, high{};
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
        const double serial = t ? ((t[11] - '0') * 10 + (t[12] - '0')) * 3600.0 / 86400 +
                                      ((t[14] - '0') * 10 + (t[15] - '0')) * 60.0 / 86400 +
                                      ((t[17] - '0') * 10 + (t[18] - '0')) / 86400.0
                                : 0;
        const double value = sqlite3_column_double(rows, 0), second = sqlite3_column_double(rows, 1);
        const auto r = static_cast<lxw_row_t>(row);
        worksheet_write_number(sheet, r, 0, serial, time);
        if (value == desk::OverloadValue) worksheet_write_string(sheet, r, 1, "OVLD", nullptr);
        else worksheet_write_number(sheet, r, 1, value, nullptr);
        if (second != desk::NoSecondValue) worksheet_write_number(sheet, r, 2, second, nullptr);
        if (inBucket == 0 || value < low.value) low = {serial, value};
        if (inBucket == 0 || value > high.value) high = {serial, value};
        if (++inBucket == bucket) {
            lows.push_back(low);
            highs.push_back(high);
            inBucket = 0;
        }
        ++row;
    }
    if (inBucket > 0) {
        lows.push_back(low);
        highs.push_back(high);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    lxw_row_t r = 1;
    for (std::size_t i = 0; i < lows.size(); ++i) {
        worksheet_write_number(copy, r, 0, lows[i].time, time);
        worksheet_write_number(copy, r++, 1, lows[i].value, nullptr);
        if (bucket > 1) {
            worksheet_write_number(copy, r, 0, highs[i].time, time);
            worksheet_write_number(copy, r++, 1, highs[i].value, nullptr);
        }
    }
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_LINE);
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, "Chart data", 1, 0, r - 1, 0);
    chart_series_set_values(series, "Chart data", 1, 1, r - 1, 1);
    lxw_chart_series* second = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(second, "Chart data", 1, 0, r - 1, 0);
    chart_series_set_values(second, "Chart data", 1, 2, r - 1, 2);
    worksheet_insert_chart(sheet, 1, 6, chart);
    if (workbook_close(book) != LXW_NO_ERROR) std::abort();
}

void benchXlsx(std::int64_t readings, int rounds) {
    const Record r = record(readings);
    fs::current_path(r.root);
    const std::string ours = r.root + "/ours.xlsx", direct = r.root + "/direct.xlsx";
    pair("xlsx", rounds, 1, "s", [&] { rvctl({"export", "1", ours}); }, [&] { xlsxDirect(r.path, direct); }, 1.1);
    fs::remove(ours);
    fs::remove(direct);
}

// A plain C loop committing each reading as its own transaction, into a
// record-shaped file in the WAL journal with synchronous=NORMAL, as the
// record writer sets it up.
void logDirect(const std::string& path, std::int64_t count) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                 "CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO read(read_value, read_value_2ND, read_time) VALUES(?1, ?2, ?3)", -1, &insert,
                       nullptr);
    for (std::int64_t i = 0; i < count; ++i) {
        char time[32];
        const int s = static_cast<int>(i % 86400);
        std::snprintf(time, sizeof time, "1899-12-30 %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        sqlite3_bind_double(insert, 1, 1.0 + static_cast<double>(i) * 1e-6);
        sqlite3_bind_double(insert, 2, desk::NoSecondValue);
        sqlite3_bind_text(insert, 3, time, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void benchLog(std::int64_t readings, int rounds) {
    ::setenv("RV_VISA_SIM", "RV-7310,gpib=9", 1);
    const std::string root = (fs::temp_directory_path() / "rvbench-engine-log").string();
    const std::string count = std::to_string(readings);
    pair("log", rounds, static_cast<double>(readings) / 1e6, "us/reading",
         [&] {
             fs::remove_all(root);
             fs::create_directories(root);
             fs::current_path(root);
             rvctl({"--simulate", "log", "GPIB0::9::INSTR", "--record", "1", "--count", count});
         },
         [&] {
             fs::remove_all(root + "/c");
             fs::create_directories(root + "/c");
             logDirect(root + "/c/DBfile_DB1.db", readings);
         },
         1.1);
    fs::current_path("/");
    fs::remove_all(root);
}

// Starts a program with its output thrown away, waits for it and gives its
// wall time and processor time (user + system), in seconds.
std::pair<double, double> runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        std::exit(1);
    }
    return {wall, secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime)};
}

// Start-up is mostly waiting for the loader on a busy machine: both the wall
// time and the processor time of each run are given.
void benchStartup(int rounds) {
    const Record r = record(1000);
    fs::current_path(r.root);
    const std::string rvctlPath = RVCTL_PATH, anchor = STATS_ANCHOR_PATH;
    const std::string csv = r.root + "/startup.csv";
    const std::vector<std::pair<const char*, std::vector<std::string>>> commands{
        {"list", {rvctlPath, "--simulate", "list"}},
        {"stats", {rvctlPath, "stats", "1"}},
        {"search", {rvctlPath, "search", "1", "0", "0.1"}},
        {"export", {rvctlPath, "export", "1", csv}},
    };
    const int runs = rounds * 10;
    for (const auto& [name, argv] : commands) {
        std::vector<double> oursWall, oursCpu, anchorWall, anchorCpu;
        for (int i = 0; i < runs; ++i) {
            for (int side = 0; side < 2; ++side) {
                const bool ours = (side + i) % 2 == 0;
                const auto [wall, cpu] = runProgram(ours ? argv : std::vector<std::string>{anchor, r.path});
                (ours ? oursWall : anchorWall).push_back(wall);
                (ours ? oursCpu : anchorCpu).push_back(cpu);
            }
        }
        std::printf("start %-7s ours %6.2f ms (cpu %5.2f ms)   C anchor %6.2f ms (cpu %5.2f ms)   ratio %.2f x "
                    "(goal: ours <= 10 ms; median of %d)\n",
                    name, median(oursWall) * 1e3, median(oursCpu) * 1e3, median(anchorWall) * 1e3,
                    median(anchorCpu) * 1e3, median(oursWall) / median(anchorWall), runs);
        std::fflush(stdout);
    }
    fs::remove(csv);
}

} // namespace

int main(int argc, char** argv) {
    std::string which = "all";
    std::optional<std::int64_t> readings;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--readings" && i + 1 < argc) readings = std::atoll(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--help") {
            std::printf("usage: bench_engine_limits [chart|csv|xlsx|log|startup|all] [--readings N] [--rounds R]\n");
            return 0;
        } else if (a[0] != '-') which = a;
        else {
            std::fprintf(stderr, "bench_engine_limits: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    const bool all = which == "all";
    if (all || which == "chart") benchChart(readings.value_or(1000000), rounds);
    if (all || which == "csv") benchCsv(readings.value_or(1000000), rounds);
    if (all || which == "xlsx") benchXlsx(readings.value_or(100000), rounds);
    if (all || which == "log") benchLog(readings.value_or(20000), rounds);
    if (all || which == "startup") benchStartup(rounds);
    return 0;
}
