#pragma once
// One PostgreSQL cluster for the whole test program, a database of its own
// for each test, and a program folder with its record folder (DB) that the
// test runs in.
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/pg/PgConnection.h"
#include "support/PgCluster.h"
#include "support/RvctlRun.h"
#include "support/TempFolder.h"
#include "support/UnstampedRecord.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace ship_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Outcome = testing_support::RvctlOutcome;
using testing_support::rvctl;

// rvctl as a process of its own in `folder`, its output streams into `log`.
class RvctlProcess : public testing_support::ProgramInFolder {
public:
    RvctlProcess(const std::string& folder, const std::vector<std::string>& args, const std::string& log)
        : ProgramInFolder(RVCTL_PATH, folder, args, log) {}
};

class ShipTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (testing_support::PgCluster::BinFolder().empty()) return;
        cluster_ = new testing_support::PgCluster;
        if (!cluster_->Start()) startError_ = cluster_->error();
    }
    static void TearDownTestSuite() {
        delete cluster_;
        cluster_ = nullptr;
    }

    void SetUp() override {
        if (!cluster_)
            GTEST_SKIP() << "PostgreSQL's server programs (initdb, pg_ctl) are not installed; "
                            "apt-get install postgresql to run the shipping tests";
        ASSERT_TRUE(startError_.empty()) << startError_;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        database_ = "t_";
        for (char c : name) database_ += std::isalnum(static_cast<unsigned char>(c)) ? std::tolower(c) : '_';
        database_ = database_.substr(0, 60);
        pg::Connection admin;
        ASSERT_TRUE(admin.open(cluster_->Url())) << admin.error();
        admin.execute("DROP DATABASE IF EXISTS " + database_);
        pg::Result made = admin.execute("CREATE DATABASE " + database_);
        ASSERT_TRUE(made.ok()) << made.error();
        saved_ = fs::current_path();
        fs::create_directories(folder_.path() + "/DB");
        fs::current_path(folder_.path());
    }
    void TearDown() override {
        if (!saved_.empty()) fs::current_path(saved_);
    }

    std::string Url() const { return cluster_->Url(database_); }
    std::string Program() const { return folder_.path(); }
    std::string RecordFolder() const { return folder_.path() + "/DB"; }

    // One query's single value as text ("" for NULL or a failure).
    std::string Value(const std::string& sql) const {
        pg::Connection c;
        if (!c.open(Url())) return "connect failed: " + c.error();
        pg::Result r = c.execute(sql);
        if (!r.ok()) return "query failed: " + r.error();
        return r.text(0, 0);
    }
    std::int64_t Count(const std::string& where = "true") const {
        const std::string n = Value("SELECT count(*) FROM rv_readings WHERE " + where);
        return n.empty() || !std::isdigit(static_cast<unsigned char>(n[0])) ? -1 : std::stoll(n);
    }
    // Waits until `done` holds, up to `limit`.
    template <class Done>
    static bool WaitFor(Done done, std::chrono::seconds limit = 60s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // Writes `count` readings into record `number` (value = base + i, every
    // third without a second value, every tenth overloaded), started at `start`.
    static void WriteRecord(const std::string& folder, int number, int count, desk::LocalDateTime start,
                            double base = 0, desk::RecordWriter* keep = nullptr) {
        desk::RecordWriter local;
        desk::RecordWriter& writer = keep ? *keep : local;
        // Without stamps, a reading's instant comes from its record's day and
        // its time of day; the stamped case is tried on its own.
        const std::string path = desk::RecordFilePath(folder, number);
        if (!fs::exists(path)) testing_support::MakeUnstampedRecordFile(path);
        const desk::OpenRecordResult opened =
            desk::OpenRecordForWriting(writer, folder, number, [start] { return start; });
        ASSERT_TRUE(opened.ok()) << opened.error;
        Append(writer, count, base, start.timeOfDay());
    }
    static void Append(desk::RecordWriter& writer, int count, double base, desk::TimeOfDay time) {
        for (int i = 0; i < count; ++i) {
            const double value = i % 10 == 9 ? desk::OverloadValue : base + i;
            const std::optional<double> second =
                i % 3 == 2 ? std::nullopt : std::optional<double>(-(base + i));
            const desk::RecordOutcome appended = desk::AppendReading(writer, value, second, time);
            ASSERT_TRUE(appended.ok()) << appended.error;
        }
    }

    static inline testing_support::PgCluster* cluster_ = nullptr;
    static inline std::string startError_;
    std::string database_;
    testing_support::TempFolder folder_;
    fs::path saved_;
};

inline desk::LocalDateTime At(int day, int hour, int minute, int second) { return {2026, 3, day, hour, minute, second}; }

} // namespace ship_test
