#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace {

using testing_support::TempFolder;

// A child logs readings 1, 2, 3, ... into a record and, after each
// AppendReading has returned, writes how many it has committed to a pipe. The
// parent kills it without warning once it has heard `killAfter` of them.
// Returns the last count the child reported.
std::int64_t logUntilKilled(const std::string& folder, int recordNumber, std::int64_t killAfter) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        desk::RecordWriter writer;
        if (!desk::OpenRecordForWriting(writer, folder, recordNumber).ok()) ::_exit(2);
        for (std::int64_t n = 1;; ++n) {
            if (!desk::AppendReading(writer, double(n), n % 3 ? std::optional<double>() : -double(n),
                                     {int(n / 3600 % 24), int(n / 60 % 60), int(n % 60)})
                     .ok())
                ::_exit(3);
            if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(4);
        }
    }
    ::close(fds[1]);
    std::int64_t reported = 0, n = 0;
    while (reported < killAfter && ::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    ::kill(child, SIGKILL);
    // Whatever the child managed to report before it died counts as well.
    while (::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: " << status;
    return reported;
}

TEST(CrashSafety, EveryReadingReportedAsCommittedSurvivesAKill) {
    TempFolder dir;
    const std::string path = desk::RecordFilePath(dir.path(), 8);
    std::int64_t expectedRows = 0;
    // Killed at different moments, and appending to what the earlier runs left.
    for (std::int64_t killAfter : {1, 1500, 4000}) {
        SCOPED_TRACE(killAfter);
        const std::int64_t reported = logUntilKilled(dir.path(), 8, killAfter);
        ASSERT_GE(reported, killAfter);

        db::Connection c;
        ASSERT_TRUE(c.open(path)) << c.error();  // opens, recovering the journal the child left
        db::ResultSet check = c.query("PRAGMA integrity_check");
        EXPECT_EQ(check.field(0).text(), "ok");
        check.close();
        // The rows of this run are 1..m in order, with m at least what was reported.
        db::ResultSet rows = c.query(
            "SELECT count(*), min(read_value), max(read_value), sum(read_value) FROM "
            "(SELECT read_value FROM read ORDER BY rowid LIMIT -1 OFFSET ?1)",
            {db::Value(expectedRows)});
        const std::int64_t m = rows.field(0).toInteger().value_or(0);
        EXPECT_GE(m, reported);
        EXPECT_LE(m, reported + 1);  // at most the row committed just before the kill
        EXPECT_EQ(rows.number("min(read_value)"), 1.0);
        EXPECT_EQ(rows.number("max(read_value)"), double(m));
        EXPECT_EQ(rows.number("sum(read_value)"), double(m) * double(m + 1) / 2);
        expectedRows += m;
    }
}

} // namespace
