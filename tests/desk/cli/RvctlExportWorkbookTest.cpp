// "rvctl export N FILE.xlsx" end to end: a logged record into a workbook
// named relative to where the command was started.
#include "desk/records/store/RecordNames.h"
#include "platform/sheet/ZipPackage.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/RvctlRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::RvctlOutcome;
using testing_support::rvctl;

// Each test runs with the current directory set to a fresh "bench" folder inside a temporary
// folder. RV_VISA_SIM selects a simulated RV-7310 at GPIB address 9 for the fixture's lifetime.
class RvctlExportWorkbook : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        fs::create_directories(dir.path() + "/bench");
        fs::current_path(dir.path() + "/bench");
    }
    // The saved directory is restored before the folder members are destroyed.
    // installSimulatedBench is called with an empty description so the next test does not start on
    // this test's bench.
    void TearDown() override {
        fs::current_path(saved);
        sim::installSimulatedBench("");
    }
    testing_support::TempFolder dir;
    fs::path saved;
    testing_support::ScopedEnv bench{"RV_VISA_SIM", "RV-7310,gpib=9"};
};

TEST_F(RvctlExportWorkbook, LoggedRecordBecomesAWorkbookBesideTheCaller) {
    ASSERT_EQ(rvctl({"--simulate", "log", "GPIB0::9::INSTR", "--record", "4", "--count", "12"}).status, 0);
    // rvctl runs inside this process and may leave the current directory elsewhere, so the
    // directory is set again before each step that uses relative paths.
    fs::current_path(dir.path() + "/bench");
    // Finding the record folder moves into bench/DB; the file still lands in bench/.
    const Outcome done = rvctl({"export", "4", "Record4.XLSX"});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out, "12 readings of record 4 written to Record4.XLSX\n");
    fs::current_path(dir.path() + "/bench");
    ASSERT_TRUE(fs::exists("Record4.XLSX"));
    EXPECT_FALSE(fs::exists("DB/Record4.XLSX"));
    const std::string xml = *sheet::ZipPackage("Record4.XLSX").Read("xl/worksheets/sheet1.xml");
    // Twelve readings fill 13 rows in columns A to E, so the sheet holds one row beyond the
    // readings.
    EXPECT_NE(xml.find("<dimension ref=\"A1:E13\"/>"), std::string::npos) << xml.substr(0, 400);
}

// Argument mistakes (record 11, or an extra argument) exit 2. Once a DB folder exists, the run
// reaches the record lookup and exits 1 for a record never started. No case creates x.xlsx.
TEST_F(RvctlExportWorkbook, MistakesAreRefusedWithClearMessages) {
    Outcome r = rvctl({"export", "11", "x.xlsx"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("record number must be 1 to 10"), std::string::npos) << r.err;
    r = rvctl({"export", "3", "x.xlsx", "more"});
    EXPECT_EQ(r.status, 2);
    fs::create_directories("DB");
    r = rvctl({"export", "3", "x.xlsx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Record 3 has not been started"), std::string::npos) << r.err;
    fs::current_path(dir.path() + "/bench");
    EXPECT_FALSE(fs::exists("x.xlsx"));
}

}  // namespace
