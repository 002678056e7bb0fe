#pragma once
// A record folder for the reading-back tests: a temporary folder with a DB
// subfolder made the current directory (as the dialogs expect), and records
// filled straight through SQL in one transaction.
#include "RecordTestSupport.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace records_test {

class RecordFolderFixture : public ::testing::Test {
protected:
    RecordFolderFixture() {
        folder = dir.path() + "/DB";
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
    }

    // Starts record `number` (date row 2024-05-17 14:03:09) and appends
    // `readings` rows made by the SQL expressions for reading k (from 1).
    void fill(int number, long long readings, const std::string& value = "k",
              const std::string& second = "9.9e21",
              const std::string& time = "datetime('1899-12-30', '+' || (k % 86400) || ' seconds')") {
        desk::RecordWriter w;
        SetClock clock;
        ASSERT_TRUE(desk::OpenRecordForWriting(w, folder, number, clock.clock()).ok());
        w.Close();
        if (readings == 0) return;
        db::Connection c;
        ASSERT_TRUE(c.open(desk::RecordFilePath(folder, number)));
        ASSERT_TRUE(c.execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1) "
                              "INSERT INTO read(read_value, read_value_2ND, read_time) SELECT " + value + ", " + second + ", " + time + " FROM n",
                              {db::Value(static_cast<std::int64_t>(readings))}))
            << c.error();
    }
    // Adds rows given as SQL value lists: "(1.5, 9.9e21, '1899-12-30 14:03:09')".
    void add(int number, const std::string& rows) {
        db::Connection c;
        ASSERT_TRUE(c.open(desk::RecordFilePath(folder, number)));
        ASSERT_TRUE(c.execute("INSERT INTO read(read_value, read_value_2ND, read_time) VALUES " + rows)) << c.error();
    }
    std::string path(int number) const { return desk::RecordFilePath(folder, number); }

    CurrentDirectoryGuard cwd;
    testing_support::TempFolder dir;
    std::string folder;
};

} // namespace records_test
