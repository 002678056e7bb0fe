// Rows per second that the shipper puts into a local PostgreSQL server, beside
// COPY of the same rows through psql (the engine's own bulk path) in the same
// run, into a table of the same shape, key and index.
//
//   bench_ship [ROWS] [BATCH]     (default 1000000 rows, batches of 5000)
//
// It starts a throwaway cluster in a temporary folder (as "nobody" when run as
// root), with the server's usual durability, and removes it at the end.
#include "desk/records/store/RecordRowReader.h"
#include "desk/records/store/RecordWriter.h"
#include "desk/ship/ReadingClock.h"
#include "desk/ship/Shipper.h"
#include "platform/pg/PgConnection.h"
#include "tests/support/PgCluster.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The rows as the shipper stores them, in COPY's CSV form.
bool writeCsv(const std::string& record, const std::string& csv, const std::string& bench) {
    // Streams the record in batches of up to 100000 rows and writes each row as one CSV line in
    // the column order of the \copy list in main, so COPY loads the same values the shipper would
    // store. It returns false when a batch fails to read or carries no start time.
    desk::RecordRowReader reader;
    if (!reader.Open(record).ok()) return false;
    std::ofstream out(csv);
    std::int64_t after = 0;
    // Made once from the first batch's start time and then asked once per row, in position order,
    // across all batches, so it must outlive the loop.
    std::optional<desk::ship::ReadingClock> clock;
    for (;;) {
        const auto batch = reader.ReadAfter(after, 100000);
        if (!batch.ok() || !batch.value.started) return false;
        // The clock is seeded before the empty check, so a record with no rows still needs a start
        // time to succeed.
        if (!clock) clock.emplace(*batch.value.started);
        if (batch.value.rows.empty()) break;
        const std::string started = desk::FormatStoredDateTime(*batch.value.started);
        for (const desk::RecordRow& row : batch.value.rows) {
            // The value is taken as milliseconds since the epoch in UTC. For example,
            // 1700000000123 gives whole seconds 1700000000 for strftime and ".123+00" as the
            // fraction and zone.
            const std::int64_t ms = clock->Next(row.time, row.stampMs);
            const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
            std::tm utc{};
            ::gmtime_r(&seconds, &utc);
            char taken[64], second[40] = "";
            std::strftime(taken, sizeof taken, "%Y-%m-%d %H:%M:%S", &utc);
            if (*row.secondValue != desk::NoSecondValue) std::snprintf(second, sizeof second, "%.17g", *row.secondValue);
            char line[512];
            // The fields are bench, record 1, start, position, an empty meter, taken_at, read_time
            // as hh:mm:ss, an empty read_stamp, value and second value. The 512-byte buffer bounds
            // each line.
            std::snprintf(line, sizeof line, "%s,1,%s,%lld,,%s.%03lld+00,%02d:%02d:%02d,,%.17g,%s\n", bench.c_str(),
                          started.c_str(), static_cast<long long>(row.position), taken,
                          static_cast<long long>(ms % 1000), row.time->hour, row.time->minute, row.time->second,
                          *row.value, second);
            out << line;
        }
        // The next batch starts after the last position written, and an empty batch ends the loop.
        after = batch.value.rows.back().position;
    }
    return true;
}

// Runs one psql command in a child process and returns its exit code, or -1 if the child did not
// exit normally. -X skips the user's psqlrc, and ON_ERROR_STOP=1 makes a failed command exit
// non-zero. 127 means exec itself failed.
int runPsql(const std::string& psql, const std::string& url, const std::string& command) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(psql.c_str(), psql.c_str(), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", url.c_str(), "-c",
                command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::int64_t batch = argc > 2 ? std::atoll(argv[2]) : 5000;
    testing_support::PgCluster cluster;
    if (!cluster.Start(true)) {
        std::fprintf(stderr, "bench_ship: %s\n", cluster.error().c_str());
        return 1;
    }
    const std::string psql = std::filesystem::exists(cluster.bin() + "/psql") ? cluster.bin() + "/psql" : "psql";
    const std::string url = cluster.Url();

    // The record: one reading per row, a second value on two of three.
    const std::string folder = cluster.folder() + "/records";
    std::filesystem::create_directories(folder);
    {
        desk::RecordWriter writer;
        const desk::LocalDateTime start{2026, 3, 17, 8, 0, 0};
        // The writer gets a callable that always yields the fixed start, and the braces close the
        // writer and the fill connection before anything reads the record.
        if (!desk::OpenRecordForWriting(writer, folder, 1, [start] { return start; }).ok()) return 1;
        // One transaction for the set-up, not one per row.
        db::Connection fill;
        fill.open(desk::RecordFilePath(folder, 1));
        fill.execute("BEGIN");
        for (std::int64_t i = 0; i < rows; ++i)
            fill.execute("INSERT INTO read VALUES (?1, ?2, ?3)",
                         {db::Value(1.0 + i * 1e-6), db::Value(i % 3 == 2 ? desk::NoSecondValue : -1.0 * i),
                          db::Value(desk::FormatStoredDateTime(desk::OnZeroDate(
                              {static_cast<int>(8 + i / 3600 % 16), static_cast<int>(i / 60 % 60),
                               static_cast<int>(i % 60)})))});
        fill.execute("COMMIT");
    }
    const std::string record = desk::RecordFilePath(folder, 1);

    desk::ship::ShipSettings settings;
    settings.address = url;
    settings.bench = "bench";
    settings.batchRows = batch;
    desk::ship::Shipper shipper(settings);
    if (auto connected = shipper.Connect(); !connected.ok()) {
        std::fprintf(stderr, "bench_ship: %s\n", connected.message.c_str());
        return 1;
    }

    // COPY: the same rows into a table of the same shape, key and index.
    const std::string csv = cluster.folder() + "/rows.csv";
    if (!writeCsv(record, csv, "bench")) return 1;
    std::filesystem::permissions(csv, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    pg::Connection admin;
    admin.open(url);
    // copy_target takes rv_readings' columns, defaults, constraints and indexes, so COPY pays the
    // same index upkeep as the shipper.
    admin.execute("CREATE TABLE copy_target (LIKE rv_readings INCLUDING ALL)");
    // Flushing dirty pages before each timed load keeps earlier writes out of that load's time.
    admin.execute("CHECKPOINT");
    const auto copyStart = Clock::now();
    const int copied = runPsql(psql, url,
                               "\\copy copy_target (bench, record, started, position, meter, taken_at, read_time, "
                               "read_stamp, value, second_value) FROM '" + csv + "' WITH (FORMAT csv)");
    // This time includes psql's start-up and connection, not only the load.
    const double copySeconds = secondsSince(copyStart);
    if (copied != 0) {
        std::fprintf(stderr, "bench_ship: psql \\copy failed (%d)\n", copied);
        return 1;
    }
    admin.execute("CHECKPOINT");

    const auto shipStart = Clock::now();
    desk::ship::RecordShipReport report;
    const auto shipped = shipper.ShipRecord(record, 1, {}, report);
    const double shipSeconds = secondsSince(shipStart);
    // Every row must be newly added. A short count means the comparison would be unfair.
    if (!shipped.ok() || report.added != rows) {
        std::fprintf(stderr, "bench_ship: shipped %lld of %lld: %s\n", static_cast<long long>(report.added),
                     static_cast<long long>(rows), shipped.message.c_str());
        return 1;
    }
    // For example, 1000000 rows copied in 2 s give 500000 rows/s, and shipped in 4 s give 250000
    // rows/s, for a ratio of 0.50.
    const double copyRate = rows / copySeconds, shipRate = rows / shipSeconds;
    std::printf("rows %lld, batch %lld\n", static_cast<long long>(rows), static_cast<long long>(batch));
    std::printf("psql \\copy : %8.2f s  %10.0f rows/s\n", copySeconds, copyRate);
    std::printf("rvctl ship : %8.2f s  %10.0f rows/s\n", shipSeconds, shipRate);
    std::printf("ship / COPY: %.2f\n", shipRate / copyRate);
    return 0;
}
