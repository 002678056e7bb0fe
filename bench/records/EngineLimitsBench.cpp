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
//   bench_engine_limits [chart|csv|xlsx|log|startup|all] [--readings N] [--rounds R] [--rvctl PATH]
//
// --rvctl starts another rvctl build for "startup" (an earlier one, to
// compare).
//
// Default sizes keep a run to minutes: 1,000,000 readings for chart and csv,
// 100,000 for xlsx, 20,000 logged readings; the sizes are
// --readings 10000000 (chart, csv) and --readings 1000000 (xlsx). Records
// are made once and kept in /tmp/rvbench-engine-N (RV_BENCH_RECORDS).
#include "../support/BenchTiming.h"
#include "desk/cli/Rvctl.h"
#include "desk/records/store/RecordNames.h"
#include "RecordViewFixture.h"

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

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

using bench_timing::median;
using bench_timing::processorSeconds;
using bench_timing::timed;
using bench_timing::Timing;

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

// The workbook "rvctl export N f.xlsx" writes, with libxlsxwriter alone and
// libzip for the one thing libxlsxwriter cannot write (the second series on
// a secondary axis): the readings sheet with its heading, widths and
// formats; the chart's copy ("Chart data": each bucket's lowest and highest
// value, and the second value's, past 32,000 points, overloads left out);
// the line chart of it placed beside the readings. The files are the same
// but for their dates (checked by unzipping both and comparing).
double timeSerial(const char* t) {
    return t ? (((t[11] - '0') * 10 + (t[12] - '0')) * 3600.0 + ((t[14] - '0') * 10 + (t[15] - '0')) * 60.0 +
                ((t[17] - '0') * 10 + (t[18] - '0'))) / 86400.0
             : 0;
}

struct Extreme {
    bool any = false;
    double low = 0, high = 0, lowTime = 0, highTime = 0;
    std::int64_t lowAt = 0, highAt = 0;
    void add(double v, std::int64_t at, double time) {
        if (!any || v < low) low = v, lowAt = at, lowTime = time;
        if (!any || v > high) high = v, highAt = at, highTime = time;
        any = true;
    }
};

struct CopyRow {
    double time;
    std::optional<double> value, second;
};

// The chart part with the series flagged secondary moved into a line chart of
// their own on a second pair of axes (right-hand value axis).
std::string withSecondaryAxis(const std::string& xml) {
    const auto second = xml.find("<c:ser><c:idx val=\"1\"/>");
    const auto secondEnd = xml.find("</c:ser>", second) + 8;
    const std::string ser = xml.substr(second, secondEnd - second);
    std::string out = xml.substr(0, second) + xml.substr(secondEnd);
    const std::string group = "<c:lineChart><c:grouping val=\"standard\"/>" + ser +
                              "<c:marker val=\"1\"/><c:axId val=\"50010091\"/><c:axId val=\"50010092\"/></c:lineChart>";
    out.insert(out.find("</c:lineChart>") + 14, group);
    const std::string axes =
        "<c:catAx><c:axId val=\"50010091\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"1\"/>"
        "<c:axPos val=\"b\"/><c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"
        "<c:crossAx val=\"50010092\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/>"
        "<c:lblOffset val=\"100\"/></c:catAx><c:valAx><c:axId val=\"50010092\"/><c:scaling><c:orientation "
        "val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"r\"/><c:numFmt formatCode=\"General\" "
        "sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"
        "<c:crossAx val=\"50010091\"/><c:crosses val=\"max\"/><c:crossBetween val=\"between\"/></c:valAx>";
    out.insert(out.rfind("</c:plotArea>"), axes);
    return out;
}

void xlsxDirect(const std::string& path, const std::string& out) {
    sqlite3* db = openPlain(path);
    const auto one = [db](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_step(stmt);
        std::string text = sqlite3_column_text(stmt, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
        sqlite3_finalize(stmt);
        return text;
    };
    // The start date as the record's label shows it: "( yy / mm / dd -- hh : mm : ss )".
    const std::string date = one("SELECT r_date FROM read_date ORDER BY rowid LIMIT 1");
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(date.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    char label[64];
    std::snprintf(label, sizeof label, "( %02d / %02d / %02d -- %02d : %02d : %02d )", year % 100, month, day, hour,
                  minute, second);
    const std::string started = label;
    const std::int64_t n = std::atoll(one("SELECT (SELECT max(rowid) FROM read) - (SELECT min(rowid) FROM read) + 1").c_str());
    const bool hasSecond = !one("SELECT 1 FROM read WHERE read_value_2ND IS NOT NULL AND read_value_2ND <> 9.9e21 "
                                "AND typeof(read_value_2ND) IN ('real', 'integer') LIMIT 1").empty();
    const std::int64_t bucket = n > 32000 ? (n + 15999) / 16000 : 1;

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(out.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Record 1");
    lxw_worksheet* copy = workbook_add_worksheet(book, "Chart data");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm:ss");
    const std::string dateHeading = "DateTime : " + started;
    const char* headings[] = {"Time", "Value", "Value_2ND", " ", dateHeading.c_str()};
    const double widths[] = {10, 22, 22, 1.86, 48};
    for (int c = 0; c < 5; ++c) worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    worksheet_set_column(copy, 0, 0, 10, nullptr);
    for (int c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headings[c], bold);
    for (int c = 0; c < 3; ++c) worksheet_write_string(copy, 0, static_cast<lxw_col_t>(c), headings[c], bold);
    const std::string note = bucket > 1 ? "Lowest and highest reading of every " + std::to_string(bucket) +
                                              " consecutive readings of sheet Record 1, in the order they were taken "
                                              "(overloads left out)"
                                        : "The readings of sheet Record 1 as the chart draws them (overloads left out)";
    worksheet_write_string(copy, 0, 4, note.c_str(), nullptr);

    std::vector<CopyRow> rows;
    Extreme value, secondValue;
    std::int64_t inBucket = 0;
    double bucketTime = 0;
    const auto flush = [&] {
        if (inBucket == 0) return;
        CopyRow first{bucketTime, {}, {}}, last{bucketTime, {}, {}};
        if (bucket == 1) {
            if (value.any) first.time = value.lowTime, first.value = value.low;
            if (secondValue.any) first.time = secondValue.lowTime, first.second = secondValue.low;
            rows.push_back(first);
        } else {
            if (value.any) {
                const bool lowFirst = value.lowAt <= value.highAt;
                first.time = lowFirst ? value.lowTime : value.highTime;
                last.time = lowFirst ? value.highTime : value.lowTime;
                first.value = lowFirst ? value.low : value.high;
                last.value = lowFirst ? value.high : value.low;
            }
            if (secondValue.any) {
                const bool lowFirst = secondValue.lowAt <= secondValue.highAt;
                first.second = lowFirst ? secondValue.low : secondValue.high;
                last.second = lowFirst ? secondValue.high : secondValue.low;
                if (!value.any) {
                    first.time = lowFirst ? secondValue.lowTime : secondValue.highTime;
                    last.time = lowFirst ? secondValue.highTime : secondValue.lowTime;
                }
            }
            rows.push_back(first);
            rows.push_back(last);
        }
        value = {};
        secondValue = {};
        inBucket = 0;
    };
    sqlite3_stmt* readings = nullptr;
    sqlite3_prepare_v2(db, "SELECT read_value, read_value_2ND, read_time FROM read ORDER BY rowid", -1, &readings, nullptr);
    std::int64_t index = 0;
    while (sqlite3_step(readings) == SQLITE_ROW) {
        const auto r = static_cast<lxw_row_t>(index + 1);
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(readings, 2));
        const double serial = timeSerial(t);
        if (t) worksheet_write_number(sheet, r, 0, serial, time);
        if (inBucket == 0) bucketTime = serial;
        if (sqlite3_column_type(readings, 0) != SQLITE_NULL) {
            const double v = sqlite3_column_double(readings, 0);
            if (v == desk::OverloadValue) worksheet_write_string(sheet, r, 1, "OVLD", nullptr);
            else worksheet_write_number(sheet, r, 1, v, nullptr), value.add(v, index, serial);
        }
        if (sqlite3_column_type(readings, 1) != SQLITE_NULL) {
            const double v = sqlite3_column_double(readings, 1);
            if (v == desk::OverloadValue) worksheet_write_string(sheet, r, 2, "OVLD", nullptr);
            else if (v != desk::NoSecondValue) worksheet_write_number(sheet, r, 2, v, nullptr), secondValue.add(v, index, serial);
        }
        if (++inBucket == bucket) flush();
        ++index;
    }
    flush();
    sqlite3_finalize(readings);
    sqlite3_close(db);
    lxw_row_t r = 1;
    for (const CopyRow& row : rows) {
        worksheet_write_number(copy, r, 0, row.time, time);
        if (row.value) worksheet_write_number(copy, r, 1, *row.value, nullptr);
        if (row.second) worksheet_write_number(copy, r, 2, *row.second, nullptr);
        ++r;
    }
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_LINE);
    const std::string last = std::to_string(r);
    const std::string categories = "='Chart data'!$A$2:$A$" + last;
    const char* columns[] = {"B", "C"};
    for (int s = 0; s < (hasSecond ? 2 : 1); ++s) {
        const std::string values = std::string("='Chart data'!$") + columns[s] + "$2:$" + columns[s] + "$" + last;
        lxw_chart_series* series = chart_add_series(chart, categories.c_str(), values.c_str());
        chart_series_set_name(series, (std::string("='Chart data'!$") + columns[s] + "$1").c_str());
        chart_series_set_marker_type(series, n <= 200 ? LXW_CHART_MARKER_AUTOMATIC : LXW_CHART_MARKER_NONE);
    }
    const std::string title = "Record 1 " + started;  // the library keeps the pointer until the file is closed
    chart_title_set_name(chart, title.c_str());
    chart_axis_set_num_format(chart->x_axis, "hh:mm:ss");
    chart_axis_set_label_position(chart->x_axis, LXW_CHART_AXIS_LABEL_POSITION_LOW);
    lxw_chart_options placing{};
    placing.x_scale = 540 / 360.0;
    placing.y_scale = 300 / 216.0;
    worksheet_insert_chart_opt(sheet, 1, 6, chart, &placing);
    if (workbook_close(book) != LXW_NO_ERROR) std::abort();
    if (!hasSecond) return;
    int error = 0;
    zip_t* zip = zip_open(out.c_str(), 0, &error);
    zip_file_t* part = zip ? zip_fopen(zip, "xl/charts/chart1.xml", 0) : nullptr;
    if (!part) std::abort();
    std::string xml;
    char buffer[8192];
    for (zip_int64_t got; (got = zip_fread(part, buffer, sizeof buffer)) > 0;) xml.append(buffer, static_cast<std::size_t>(got));
    zip_fclose(part);
    const std::string patched = withSecondaryAxis(xml);
    zip_source_t* source = zip_source_buffer(zip, patched.data(), patched.size(), 0);
    if (zip_file_add(zip, "xl/charts/chart1.xml", source, ZIP_FL_OVERWRITE) < 0 || zip_close(zip) != 0) std::abort();
}

void benchXlsx(std::int64_t readings, int rounds) {
    const Record r = record(readings);
    fs::current_path(r.root);
    const std::string ours = r.root + "/ours.xlsx", direct = r.root + "/direct.xlsx";
    pair("xlsx", rounds, 1, "s", [&] { rvctl({"export", "1", ours}); }, [&] { xlsxDirect(r.path, direct); }, 1.1);
    // RV_BENCH_KEEP=1 keeps both workbooks for comparing their contents.
    if (std::getenv("RV_BENCH_KEEP")) return;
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
void benchStartup(int rounds, const std::string& rvctlPath) {
    const Record r = record(1000);
    fs::current_path(r.root);
    const std::string anchor = STATS_ANCHOR_PATH;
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
                    "(cpu %.2f x) (goal: ours <= 10 ms; median of %d)\n",
                    name, median(oursWall) * 1e3, median(oursCpu) * 1e3, median(anchorWall) * 1e3,
                    median(anchorCpu) * 1e3, median(oursWall) / median(anchorWall),
                    median(oursCpu) / median(anchorCpu), runs);
        std::fflush(stdout);
    }
    fs::remove(csv);
}

} // namespace

int main(int argc, char** argv) {
    std::string which = "all";
    std::optional<std::int64_t> readings;
    int rounds = 5;
    std::string rvctlPath = RVCTL_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--readings" && i + 1 < argc) readings = std::atoll(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rvctl" && i + 1 < argc) rvctlPath = fs::absolute(argv[++i]).string();
        else if (a == "--help") {
            std::printf("usage: bench_engine_limits [chart|csv|xlsx|log|startup|all] [--readings N] [--rounds R] [--rvctl PATH]\n");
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
    if (all || which == "startup") benchStartup(rounds, rvctlPath);
    return 0;
}
