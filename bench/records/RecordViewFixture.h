#pragma once
// The large record the reading-back benchmarks work on, made once and kept:
// $RV_BENCH_RECORDS/DB/DBfile_DB1.db (default /tmp/rvbench-records) with
// $RV_BENCH_READINGS readings (default 10,000,000). A file of another size
// is made again. Making it takes one transaction of generated rows.
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordTime.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

struct BenchRecord {
    std::string path;
    std::int64_t readings = 0;
};

inline BenchRecord EnsureBenchRecord() {
    const char* root = std::getenv("RV_BENCH_RECORDS");
    const char* size = std::getenv("RV_BENCH_READINGS");
    BenchRecord record;
    record.readings = size ? std::atoll(size) : 10000000;
    const std::string folder = std::string(root ? root : "/tmp/rvbench-records") + "/DB";
    std::filesystem::create_directories(folder);
    record.path = desk::RecordFilePath(folder, 1);
    {
        db::Connection c;
        db::OpenOptions o;
        o.mode = db::OpenMode::ReadOnly;
        if (c.open(record.path, o)) {
            db::ResultSet rs = c.query("SELECT max(rowid) FROM read");
            if (rs.ok() && rs.field(0).toInteger().value_or(0) == record.readings) return record;
        }
    }
    std::filesystem::remove(record.path);
    std::fprintf(stderr, "making %s with %lld readings ...\n", record.path.c_str(),
                 static_cast<long long>(record.readings));
    const auto started = std::chrono::steady_clock::now();
    desk::RecordWriter writer;
    if (!desk::OpenRecordForWriting(writer, folder, 1).ok()) std::abort();
    writer.Close();
    db::Connection c;
    if (!c.open(record.path)) std::abort();
    c.execute("PRAGMA synchronous=OFF");
    // A wandering main value in -50 .. +50 with every 1,000th value distinct
    // enough for range searches, a second value on every fourth reading, and
    // times a second apart.
    const bool ok = c.beginImmediate() &&
                    c.execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1) "
                              "INSERT INTO read(read_value, read_value_2ND, read_time) SELECT ((k * 7919) % 100003) / 1000.0 - 50, "
                              "CASE WHEN k % 4 = 0 THEN k % 1000 / 7.0 ELSE 9.9e21 END, "
                              "datetime('1899-12-30', '+' || (k % 86400) || ' seconds') FROM n",
                              {db::Value(record.readings)}) &&
                    c.commit();
    if (!ok) {
        std::fprintf(stderr, "cannot make the record: %s\n", c.error().c_str());
        std::abort();
    }
    c.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    std::fprintf(stderr, "made in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return record;
}

} // namespace bench
