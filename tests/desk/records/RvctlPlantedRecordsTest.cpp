// Record files and arguments made to harm: what rvctl prints of them never
// carries a control sequence and is cut when long; rowids at the ends of
// the 64-bit range are charted; a record folder too deep for the database
// engine is said and leaves nothing; an option given twice is refused.
#include "RecordViewSupport.h"

#include "desk/records/store/RecordLabels.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/RvctlRun.h"

#include <filesystem>

namespace records_test {
namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::RvctlOutcome;
using testing_support::rvctl;

// Treats a byte as unsafe if it is below 0x20 (except newline, which is allowed), is 0x7f, or is
// 0x9b; tabs and carriage returns count as unsafe.
bool hasControlBytes(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7f || c == 0x9b) return true;
    return false;
}

class RvctlPlantedRecords : public RecordFolderFixture {};

// Plants control bytes in a record's start date (record 1), in a trigger name (record 2) and in
// output file names (record 4). Every command's error text must contain none of these bytes and
// must stay under 4000 bytes.
TEST_F(RvctlPlantedRecords, PlantedTextsReachTheTerminalEscapedAndCut) {
    fill(1, 3);
    fill(2, 3);
    fill(4, 3);
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path(1)));
        std::string date;
        while (date.size() < (1u << 20)) date += "\x1b[2J\x9b" "31m";
        // The date text is over 1 MiB long, so it also tests that long text is cut.
        ASSERT_TRUE(c.execute("UPDATE read_date SET r_date = ?1", {db::Value(date)}));
        db::Connection t;
        ASSERT_TRUE(t.open(path(2)));
        ASSERT_TRUE(t.execute("CREATE TRIGGER \"\x1b]2;owned\x07\" AFTER INSERT ON read BEGIN SELECT 1; END"));
    }
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"stats", "1"}, {"export", "1", "-"}, {"chart", "1", dir.file("c.png")}, {"records"},
             {"stats", "2"}, {"export", "2", dir.file("x.xlsx")}, {"chart", "2", dir.file("c2.png")},
             {"export", "4", "\x1b[2J/\x9b" "31m.csv"}, {"chart", "4", "\x1b[2J/\x9b" "31m.png"}}) {
        // Names the failing command in any failure message, since all the commands run in one
        // loop.
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        const Outcome r = rvctl(args);
        EXPECT_FALSE(hasControlBytes(r.err)) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 4000u);
    }
    const Outcome stats = rvctl({"stats", "1"});
    // The over-long date must show as shortened, with the shortening noted in the text.
    EXPECT_NE(stats.err.find("bytes, cut)"), std::string::npos) << stats.err.substr(0, 300);
    // Escaped bytes are printed as visible "\x.." text, so the planted content can still be read
    // in the message.
    EXPECT_NE(stats.err.find("\\x1b[2J"), std::string::npos);
    const Outcome trigger = rvctl({"stats", "2"});
    EXPECT_NE(trigger.err.find("\\x1b]2;owned\\x07"), std::string::npos) << trigger.err;
}

TEST_F(RvctlPlantedRecords, ARowidAtTheBottomOfTheRangeIsCharted) {
    fill(1, 100);
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path(1)));
        // The smallest 64-bit value is written as a subtraction because SQLite reads the literal
        // 9223372036854775808 as a real, not an integer.
        ASSERT_TRUE(c.execute("INSERT INTO read (rowid, read_value, read_value_2ND, read_time) VALUES "
                              "(-9223372036854775807 - 1, 5, 9.9e21, '1899-12-30 00:00:01')"));
    }
    const Outcome r = rvctl({"chart", "1", dir.file("c.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    // 100 filled rows plus the planted one; the charted count shows that the row at the lowest
    // rowid was not dropped.
    EXPECT_NE(r.out.find(": 101 readings drawn"), std::string::npos) << r.out;
    const Outcome part = rvctl({"chart", "1", dir.file("d.png"), "--from", "1", "--to", "51"});
    EXPECT_EQ(part.status, 0) << part.err;
    EXPECT_NE(part.out.find(": 51 readings drawn"), std::string::npos) << part.out;
}

TEST_F(RvctlPlantedRecords, StampsAtTheEndsOfTheRangeGiveTheirWholeSpan) {
    fill(1, 3);
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path(1)));
        // Stamps at the smallest value, 0 and the largest value, so the span between the first and
        // last stamps does not fit a signed 64-bit integer.
        ASSERT_TRUE(c.execute("UPDATE read SET read_stamp = CASE rowid WHEN 1 THEN -9223372036854775807 - 1 "
                              "WHEN 2 THEN 0 ELSE 9223372036854775807 END"));
    }
    const Outcome r = rvctl({"stats", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 2^64 - 1 milliseconds, and a rate that is tiny but not below zero.
    EXPECT_NE(r.out.find("span 18446744073709552.000 s"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rate 0.000 readings/s"), std::string::npos) << r.out;
}

TEST_F(RvctlPlantedRecords, ARecordFolderTooDeepForTheEngineIsSaidAndLeavesNothing) {
    std::string deep = dir.path();
    while (deep.size() < 610) deep += "/" + std::string(60, 'd');
    deep += "/DB";
    fs::create_directories(deep);
    ASSERT_GE(deep.size() + std::string("/DBfile_DB1.db").size(), 618u);
    desk::RecordWriter writer;
    SetClock clock;
    const auto opened = desk::OpenRecordForWriting(writer, deep, 1, clock.clock());
    EXPECT_FALSE(opened.ok());
    EXPECT_NE(opened.error.find("too long"), std::string::npos) << opened.error;
    // The failed open leaves neither a record file nor a lock file.
    EXPECT_TRUE(fs::is_empty(deep));
    // Running rvctl from inside the deep folder makes it the program's record folder, as for a
    // user who starts it there.
    fs::current_path(deep);
    testing_support::ScopedEnv bench{"RV_VISA_SIM", "RV-7310,gpib=9"};
    const Outcome log = rvctl({"log", "GPIB0::9::INSTR", "--record", "1", "--count", "1"});
    sim::installSimulatedBench("");
    EXPECT_EQ(log.status, 1);
    EXPECT_NE(log.err.find("too long"), std::string::npos) << log.err;
    EXPECT_TRUE(fs::is_empty(deep));
}

TEST_F(RvctlPlantedRecords, AProgramFolderNamedWithControlSequencesIsShownEscaped) {
    // The program's own folder name carries control bytes, so every message that shows the record
    // path must escape them.
    const std::string planted = dir.path() + "/\x1b]2;owned\x07" "DB";
    fs::create_directory(planted);
    fs::current_path(planted);
    const Outcome missing = rvctl({"stats", "5"});
    EXPECT_EQ(missing.status, 1);
    // The missing record is reported through the escaped path.
    EXPECT_NE(missing.err.find("has not been started"), std::string::npos) << missing.err;
    EXPECT_FALSE(hasControlBytes(missing.err)) << missing.err;

    testing_support::ScopedEnv bench{"RV_VISA_SIM", "RV-7310,gpib=9"};
    const Outcome log = rvctl({"log", "GPIB0::9::INSTR", "--record", "5", "--count", "1"});
    sim::installSimulatedBench("");
    EXPECT_EQ(log.status, 0) << log.err;
    // The log output names the folder with its bytes shown as escaped text.
    EXPECT_NE(log.out.find("\\x1b]2;owned\\x07DB"), std::string::npos) << log.out;
    EXPECT_FALSE(hasControlBytes(log.out + log.err)) << log.out;
}

TEST_F(RvctlPlantedRecords, AnOptionGivenTwiceIsRefused) {
    fill(1, 10);
    // Duplicates of a subcommand option and of a global option placed before the subcommand are
    // both covered.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"log", "GPIB0::9::INSTR", "--record", "1", "--count", "5", "--count", "7"},
             {"log", "GPIB0::9::INSTR", "--record", "1", "--record", "2", "--count", "5"},
             {"--timeout", "100", "--timeout", "200", "stats", "1"},
             {"chart", "1", dir.file("c.png"), "--from", "1", "--to", "5", "--from", "2"}}) {
        const Outcome r = rvctl(args);
        // Exit status 2 for a refused command line, distinct from status 1 for a failed run.
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_NE(r.err.find("is given twice"), std::string::npos) << r.err;
    }
    // The refused chart command wrote no file.
    EXPECT_FALSE(fs::exists(dir.file("c.png")));
}

} // namespace
} // namespace records_test
