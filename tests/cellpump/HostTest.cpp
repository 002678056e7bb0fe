// The host's part: command-line options, the add-in set-up, one writer per
// workbook, and a whole logging run saved as a workbook.
#include "CellPumpFixture.h"

#include "cellpump/host/AddInSetup.h"
#include "cellpump/host/LogOptions.h"
#include "cellpump/host/LogRun.h"
#include "cellpump/host/QtTimerHost.h"
#include "platform/sheet/WorkbookLock.h"
#include "platform/sheet/LibreOffice.h"

#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace cellpump_test {
namespace {

using cellpump::host::ParseLogOptions;

TEST(CellPumpHostOptions, ParsesAndRefusesAsTheyShould) {
    std::string error;
    auto options = ParseLogOptions({"--resource", "GPIB0::7::INSTR", "--interval", "250", "--count", "10", "--chart",
                                    "strip", "--points", "30", "--in-sheet", "--out", "run.xlsx"},
                                   &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->interval, 250);
    EXPECT_EQ(options->count, 10);
    EXPECT_EQ(options->chartMode, 2);
    EXPECT_EQ(options->points, 30);
    EXPECT_TRUE(options->inSheet);
    const std::vector<std::vector<std::string>> refused = {
        {"--out", "run.xlsx"},
        {"--resource", "R"},
        {"--resource", "R", "--out", "run.csv"},
        {"--resource", "R", "--out", "a.xlsx", "--count", "0"},
        {"--resource", "R", "--out", "a.xlsx", "--count", "5", "--until", "12:00:00"},
        {"--resource", "R", "--out", "a.xlsx", "--chart", "pie"},
        {"--resource", "R", "--out", "a.xlsx", "--interval"},
        {"--resource", "R", "--out", "a.xlsx", "--trigger", "--at", "12:00:00"},
    };
    for (const auto& arguments : refused) EXPECT_FALSE(ParseLogOptions(arguments, &error)) << arguments.back();
}

struct HostTest : CellPumpTest {};

TEST_F(HostTest, AddInSetupMakesBarAndAddInOnceAndTheSettingsFile) {
    sheet::Application fresh(sheet::ApplicationOptions{folder.file("fresh.json"), "16.0"});
    EXPECT_TRUE(cellpump::host::EnsureAddInInstalled(fresh, folder.path()));
    EXPECT_FALSE(cellpump::host::EnsureAddInInstalled(fresh, folder.path()));
    EXPECT_EQ(fresh.CommandBars().Item("QUILM RV-SHEET").Controls().Count(), 9);
    EXPECT_TRUE(fresh.AddIns().Item("RV-SHEET.XLA").Installed());
    std::string problem;
    EXPECT_EQ(cellpump::host::EnsureSettingsFile(&problem), settingsPath());
    writeSettings("[Information]\r\nLanguage=English(U.S),Chinese(Simplify)\r\n");
    EXPECT_EQ(cellpump::host::EnsureSettingsFile(&problem), settingsPath());
    EXPECT_EQ(call("GetLanguageCount").ToInteger(), 1);  // an existing file is kept
}

// One lock per workbook, in the runtime folder, shared by every program that
// writes workbooks: held here (as rvctl export or RV-DESK hold it while they
// write), a `cellpump log` to the same file is refused with this program's
// name, and the lock file goes with the lock.
TEST_F(HostTest, AWorkbookBeingWrittenIsRefusedToOtherProgramsByName) {
    const std::string out = folder.file("run.xlsx");
    std::string lockFile;
    {
        sheet::WorkbookLock first(out);
        ASSERT_TRUE(first.held()) << first.problem();
        lockFile = first.lockFile();
        EXPECT_NE(lockFile.find("rvbench-locks"), std::string::npos) << lockFile;
        sheet::WorkbookLock second(folder.path() + "/./run.xlsx");
        EXPECT_FALSE(second.held()) << "a second writer in the same program, under another spelling";
        writeSettings("[Information]\r\n");
        const std::string command = std::string("RV_COMMON_DOCS=") + folder.file("docs") + " " CELLPUMP_PATH
                                    " --simulate log --resource GPIB0::7::INSTR --count 2 --out " + out + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        const std::string holder = std::string(program_invocation_short_name) + " (process " +
                                   std::to_string(::getpid()) + ") is writing " + out;
        EXPECT_NE(output.find(holder), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the lock is removed at the end";
    EXPECT_FALSE(std::filesystem::exists(out + ".lock"));
}

TEST_F(HostTest, LoggingRunSavesTheWorkbookWithReadingsAndChart) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    writeSettings("[Information]\r\n");
    std::string error;
    auto options = ParseLogOptions({"--resource", "gpib0::7::instr", "--interval", "20", "--count", "5", "--chart",
                                    "all", "--out", folder.file("run.xlsx")},
                                   &error);
    ASSERT_TRUE(options) << error;
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;
    std::ostringstream out, err;
    cellpump::host::LogRunContext context;
    context.spreadsheet = spreadsheet.get();
    context.environment = cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}};
    context.out = &out;
    context.err = &err;
    EXPECT_EQ(cellpump::host::RunLog(*options, context), 0) << err.str();
    EXPECT_EQ(out.str(), "5 readings written to " + folder.file("run.xlsx") + "\n");
    EXPECT_TRUE(prompter.prompts.empty());
    ASSERT_TRUE(std::filesystem::exists(folder.file("run.xlsx")));
    EXPECT_GT(std::filesystem::file_size(folder.file("run.xlsx")), 3000u);
    auto& data = spreadsheet->Workbooks().Item(1).Sheets().Item(1);
    EXPECT_EQ(data.Range("F4").Value().ToNumber(), 5);
    EXPECT_TRUE(data.Range("B6").Value().IsNumber());
    EXPECT_TRUE(data.Range("B7").Value().IsEmpty());
    EXPECT_EQ(spreadsheet->Workbooks().Item(1).Charts().Count(), 1);

    // LibreOffice, as an independent reader, shows the readings with their
    // time stamps and draws the chart on its own sheet (the last page).
    sheet_test::LibreOffice libreOffice;
    const auto rows = libreOffice.Csv(folder.file("run.xlsx"));
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0][1], "Reading");
    for (std::size_t row = 1; row <= 5; ++row) {
        ASSERT_GE(rows[row].size(), 2u);
        EXPECT_NE(rows[row][1].find("1.23"), std::string::npos) << rows[row][1];
        EXPECT_EQ(rows[row][0].size(), std::string("12:00:00.0").size()) << rows[row][0];
        EXPECT_EQ(rows[row][0][2], ':') << rows[row][0];
    }
    const std::string pdf = libreOffice.Convert(folder.file("run.xlsx"), "pdf", "pdf");
    ASSERT_FALSE(pdf.empty());
    const auto page = libreOffice.RenderPage(pdf, 0);
    ASSERT_GT(page.width, 0);
    EXPECT_GT(page.Coloured([](int r, int, int b) { return b > 150 && r < 120 && b - r > 60; }), 200);

    // A meter that is not there is named, and nothing is written.
    options->resource = "GPIB0::9::INSTR";
    options->out = folder.file("none.xlsx");
    EXPECT_EQ(cellpump::host::RunLog(*options, context), 1);
    EXPECT_NE(err.str().find("no RV-7310 or RV-7320 answers at GPIB0::9::INSTR"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.xlsx")));
}

} // namespace
} // namespace cellpump_test
