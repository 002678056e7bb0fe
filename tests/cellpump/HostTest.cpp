// The host's part: command-line options, the add-in set-up, one writer per
// workbook, and a whole logging run saved as a workbook.
#include "CellPumpFixture.h"

#include "cellpump/host/AddInSetup.h"
#include "cellpump/host/LogOptions.h"
#include "cellpump/host/LogRun.h"
#include "cellpump/host/QtTimerHost.h"
#include "platform/sheet/WorkbookLock.h"
#include "platform/sheet/LibreOffice.h"

#include <sys/stat.h>

#include <QTimer>

#include <fstream>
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
    // "strip" is expected to become chart mode 2.
    EXPECT_EQ(options->chartMode, 2);
    EXPECT_EQ(options->points, 30);
    EXPECT_TRUE(options->inSheet);
    // No --resource; no --out; a .csv output; a count of 0; --count with --until; an unknown
    // chart; --interval with no value; --trigger with --at; --count twice; --out twice.
    const std::vector<std::vector<std::string>> refused = {
        {"--out", "run.xlsx"},
        {"--resource", "R"},
        {"--resource", "R", "--out", "run.csv"},
        {"--resource", "R", "--out", "a.xlsx", "--count", "0"},
        {"--resource", "R", "--out", "a.xlsx", "--count", "5", "--until", "12:00:00"},
        {"--resource", "R", "--out", "a.xlsx", "--chart", "pie"},
        {"--resource", "R", "--out", "a.xlsx", "--interval"},
        {"--resource", "R", "--out", "a.xlsx", "--trigger", "--at", "12:00:00"},
        {"--resource", "R", "--out", "a.xlsx", "--count", "5", "--count", "7"},
        {"--resource", "R", "--out", "a.xlsx", "--out", "b.xlsx"},
    };
    for (const auto& arguments : refused) EXPECT_FALSE(ParseLogOptions(arguments, &error)) << arguments.back();
    // error keeps the message of the last refused set.
    EXPECT_EQ(error, "--out is given twice");
}

struct HostTest : CellPumpTest {};

TEST_F(HostTest, AddInSetupMakesBarAndAddInOnceAndTheSettingsFile) {
    sheet::Application fresh(sheet::ApplicationOptions{folder.file("fresh.json"), "16.0"});
    // The first call installs and reports true; the second finds everything in place and reports
    // false.
    EXPECT_TRUE(cellpump::host::EnsureAddInInstalled(fresh, folder.path()));
    EXPECT_FALSE(cellpump::host::EnsureAddInInstalled(fresh, folder.path()));
    EXPECT_EQ(fresh.CommandBars().Item("QUILM RV-SHEET").Controls().Count(), 9);
    EXPECT_TRUE(fresh.AddIns().Item("RV-SHEET.XLA").Installed());
    std::string problem;
    // With no settings file yet, one is created at the path settingsPath() gives.
    EXPECT_EQ(cellpump::host::EnsureSettingsFile(&problem), settingsPath());
    writeSettings("[Information]\r\nLanguage=English(U.S),Chinese(Simplify)\r\n");
    EXPECT_EQ(cellpump::host::EnsureSettingsFile(&problem), settingsPath());
    // The count comes from the text written by hand, which shows that EnsureSettingsFile left the
    // file alone.
    EXPECT_EQ(call("GetLanguageCount").ToInteger(), 1);  // an existing file is kept
}

// What the window shows at its start: a damaged application profile and a
// settings file that cannot be read are said, not passed over.
TEST_F(HostTest, ADamagedProfileAndAnUnreadableSettingsFileAreReported) {
    const std::string damaged = folder.file("damaged.json");
    // The JSON ends in the middle of an object.
    std::ofstream(damaged) << "{\"commandBars\": [ {\"name\": ";
    sheet::Application application(sheet::ApplicationOptions{damaged, "16.0"});
    std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
    // A FIFO is created where the settings file belongs.
    ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0600), 0);
    const auto problems = cellpump::host::PrepareForWindow(application, folder.path());
    // Problems come in order: the profile first, the settings second.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("damaged.json is damaged"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("the settings file cannot be read"), std::string::npos) << problems[1];
    EXPECT_NE(problems[1].find("FIFO"), std::string::npos) << problems[1];
    std::string problem;
    // An empty path reports that no usable settings file could be made, and the FIFO stays.
    EXPECT_EQ(cellpump::host::EnsureSettingsFile(&problem), "");
    EXPECT_TRUE(std::filesystem::is_fifo(settingsPath()));
}

// One lock per workbook, in the runtime folder, shared by every program that
// writes workbooks: held here (as rvctl export or RV-DESK hold it while they
// write), a `cellpump log` to the same file is refused with this program's
// name, and the lock file goes with the lock.
TEST_F(HostTest, AWorkbookBeingWrittenIsRefusedToOtherProgramsByName) {
    const std::string out = folder.file("run.xlsx");
    std::string lockFile;
    {
        // first holds the lock until the end of this block.
        sheet::WorkbookLock first(out);
        ASSERT_TRUE(first.held()) << first.problem();
        lockFile = first.lockFile();
        EXPECT_NE(lockFile.find("rvbench-locks"), std::string::npos) << lockFile;
        // The same file named through "/./" must be matched to the same lock.
        sheet::WorkbookLock second(folder.path() + "/./run.xlsx");
        EXPECT_FALSE(second.held()) << "a second writer in the same program, under another spelling";
        writeSettings("[Information]\r\n");
        // The child shares the docs folder and uses the default simulated bench through
        // --simulate.
        const std::string command = std::string("RV_COMMON_DOCS=") + folder.file("docs") + " " CELLPUMP_PATH
                                    " --simulate log --resource GPIB0::7::INSTR --count 2 --out " + out + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = ::pclose(pipe);
        // Exit status 1 is the refusal; 2>&1 merges the child's errors into output.
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        // The refusal must name this test process by its short name and process id.
        const std::string holder = std::string(program_invocation_short_name) + " (process " +
                                   std::to_string(::getpid()) + ") is writing " + out;
        EXPECT_NE(output.find(holder), std::string::npos) << output;
        // The refused child must not have created the workbook.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the lock is removed at the end";
    // No lock file sits beside the workbook either.
    EXPECT_FALSE(std::filesystem::exists(out + ".lock"));
}

// A link at --out (to the workbook of another run, or anywhere), a FIFO or a
// folder is refused before the run starts, and what it points at stays.
TEST_F(HostTest, AnOutputThatIsNotARegularFileIsRefusedBeforeTheRun) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    writeSettings("[Information]\r\n");
    const std::string other = folder.file("other.xlsx");
    std::ofstream(other) << "another run's workbook";
    std::filesystem::create_symlink(other, folder.file("link.xlsx"));
    ASSERT_EQ(::mkfifo(folder.file("fifo.xlsx").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("folder.xlsx"));
    // RunLog gets Qt timers and the local clock, so the runs here go in real time.
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;
    cellpump::host::LogRunContext context;
    context.spreadsheet = spreadsheet.get();
    context.environment = cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}};
    // Each of the three outputs must be refused with its own wording.
    for (const auto& [name, says] : std::vector<std::pair<std::string, std::string>>{
             {"link.xlsx", "is a symbolic link"}, {"fifo.xlsx", "is a FIFO"}, {"folder.xlsx", "is a folder"}}) {
        std::string error;
        auto options = ParseLogOptions({"--resource", "GPIB0::7::INSTR", "--interval", "20", "--count", "2", "--out",
                                        folder.file(name)},
                                       &error);
        ASSERT_TRUE(options) << error;
        std::ostringstream out, err;
        context.out = &out;
        context.err = &err;
        EXPECT_EQ(cellpump::host::RunLog(*options, context), 1);
        EXPECT_NE(err.str().find(says), std::string::npos) << err.str();
    }
    // The link's target keeps its text, so the refusal came before anything was written through
    // the link.
    std::ifstream in(other);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another run's workbook");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.xlsx")));
    EXPECT_TRUE(std::filesystem::is_fifo(folder.file("fifo.xlsx")));
}

TEST_F(HostTest, LoggingRunSavesTheWorkbookWithReadingsAndChart) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    writeSettings("[Information]\r\n");
    std::string error;
    // The resource is given in lower case, yet the meter at GPIB0::7::INSTR must still be found.
    auto options = ParseLogOptions({"--resource", "gpib0::7::instr", "--interval", "20", "--count", "5", "--chart",
                                    "all", "--out", folder.file("run.xlsx")},
                                   &error);
    ASSERT_TRUE(options) << error;
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;
    std::ostringstream out, err;
    cellpump::host::LogRunContext context;
    context.spreadsheet = spreadsheet.get();
    context.environment = cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}};
    context.out = &out;
    context.err = &err;
    EXPECT_EQ(cellpump::host::RunLog(*options, context), 0) << err.str();
    // Success prints exactly one line, and only to out.
    EXPECT_EQ(out.str(), "5 readings written to " + folder.file("run.xlsx") + "\n");
    EXPECT_TRUE(prompter.prompts.empty());
    ASSERT_TRUE(std::filesystem::exists(folder.file("run.xlsx")));
    EXPECT_GT(std::filesystem::file_size(folder.file("run.xlsx")), 3000u);
    auto& data = spreadsheet->Workbooks().Item(1).Sheets().Item(1);
    // F4 must equal the run's count of 5.
    EXPECT_EQ(data.Range("F4").Value().ToNumber(), 5);
    EXPECT_TRUE(data.Range("B6").Value().IsNumber());
    // A number in B6 and nothing in B7: the five readings fill rows 2 to 6, under the header in
    // row 1.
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
        // Every reading's text must hold "1.23".
        EXPECT_NE(rows[row][1].find("1.23"), std::string::npos) << rows[row][1];
        // Time stamps must have the shape of "12:00:00.0", ten characters with a colon at index 2.
        EXPECT_EQ(rows[row][0].size(), std::string("12:00:00.0").size()) << rows[row][0];
        EXPECT_EQ(rows[row][0][2], ':') << rows[row][0];
    }
    const std::string pdf = libreOffice.Convert(folder.file("run.xlsx"), "pdf", "pdf");
    ASSERT_FALSE(pdf.empty());
    const auto page = libreOffice.RenderPage(pdf, 0);
    ASSERT_GT(page.width, 0);
    // The first page must have more than 200 pixels where blue is above 150, red below 120 and
    // blue leads red by more than 60.
    EXPECT_GT(page.Coloured([](int r, int, int b) { return b > 150 && r < 120 && b - r > 60; }), 200);

    // A meter that is not there is named, and nothing is written.
    options->resource = "GPIB0::9::INSTR";
    options->out = folder.file("none.xlsx");
    EXPECT_EQ(cellpump::host::RunLog(*options, context), 1);
    EXPECT_NE(err.str().find("no RV-7310 or RV-7320 answers at GPIB0::9::INSTR"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.xlsx")));
}

// The output and the stop time are checked before a run starts; a save that
// fails keeps the readings in a file of their own, named to the user.
TEST_F(HostTest, NothingIsReplacedOrLostAndAPastStopTimeIsRefused) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9"));
    writeSettings("[Information]\r\n");
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;
    // Parses, runs and returns the exit code, or -1 when parsing fails; the errors and, if asked,
    // the output come back as text.
    auto runLog = [&](std::vector<std::string> arguments, std::string* errors, std::string* output = nullptr) {
        std::string error;
        const auto options = ParseLogOptions(arguments, &error);
        EXPECT_TRUE(options) << error;
        std::ostringstream out, err;
        cellpump::host::LogRunContext context;
        context.spreadsheet = spreadsheet.get();
        context.environment = cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}};
        context.out = &out;
        context.err = &err;
        const int code = options ? cellpump::host::RunLog(*options, context) : -1;
        *errors = err.str();
        if (output) *output = out.str();
        return code;
    };
    std::string err, out;
    const std::string existing = folder.file("kept.xlsx");
    std::ofstream(existing) << "not a workbook";
    // A file that already exists is refused without --replace.
    EXPECT_EQ(runLog({"--resource", "GPIB0::9::INSTR", "--count", "1", "--out", existing}, &err), 1);
    EXPECT_NE(err.find("exists already"), std::string::npos) << err;
    // 14 is the length of "not a workbook", so the file was not touched.
    EXPECT_EQ(std::filesystem::file_size(existing), 14u);
    // With --replace the same output is written over, and the file grows.
    EXPECT_EQ(runLog({"--resource", "GPIB0::9::INSTR", "--count", "1", "--replace", "--out", existing}, &err), 0) << err;
    EXPECT_GT(std::filesystem::file_size(existing), 14u);

    EXPECT_EQ(runLog({"--resource", "GPIB0::9::INSTR", "--until", "2000/01/01 00:00:00", "--out",
                      folder.file("late.xlsx")}, &err), 1);
    EXPECT_NE(err.find("the stop time 2000/01/01 00:00:00 has passed already"), std::string::npos) << err;

    // The folder of the output goes away during the run.
    std::filesystem::create_directories(folder.file("gone"));
    // 150 ms into a run of four readings 100 ms apart, the output's folder is removed, so the save
    // at the end fails.
    QTimer::singleShot(150, [&] { std::filesystem::remove_all(folder.file("gone")); });
    EXPECT_EQ(runLog({"--resource", "GPIB0::9::INSTR", "--interval", "100", "--count", "4", "--out",
                      folder.file("gone/j.xlsx")}, &err, &out), 1);
    EXPECT_EQ(out.find("written to"), std::string::npos) << out;
    EXPECT_NE(err.find("the workbook " + folder.file("gone/j.xlsx") + " was not written"), std::string::npos) << err;
    const std::string marker = "4 readings saved instead to ";
    const auto at = err.find(marker);
    ASSERT_NE(at, std::string::npos) << err;
    // Takes the path between the marker and the end of that line.
    const std::string kept = err.substr(at + marker.size(), err.find('\n', at) - at - marker.size());
    // The kept file must be in the docs folder, named after the workbook's stem "j" followed by
    // "-kept-".
    EXPECT_EQ(kept.rfind(folder.file("docs") + "/j-kept-", 0), 0u) << kept;
    sheet_test::LibreOffice libreOffice;
    const auto rows = libreOffice.Csv(kept);
    ASSERT_GE(rows.size(), 5u);
    // Each of the four kept rows must have a reading in its second column.
    for (std::size_t row = 1; row <= 4; ++row) EXPECT_FALSE(rows[row].at(1).empty()) << row;
}

// GNU habits: --help answers, anything unknown is an error.
TEST(CellPumpCommandLine, HelpAndUnknownArguments) {
    // Each pair is the arguments and the exit code expected: 0 for help, 2 for every usage error.
    const std::vector<std::pair<std::string, int>> cases = {
        {"--help", 0}, {"log --help", 0}, {"", 2}, {"list extra", 2}, {"install now", 2}, {"--frobnicate", 2},
        {"log --resource R --out a.xlsx stray", 2}, {"log --resource R --out a.xlsx --bogus 1", 2},
    };
    for (const auto& [arguments, expected] : cases) {
        const std::string command = std::string(CELLPUMP_PATH " ") + arguments + " 2>&1";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), expected) << arguments << ": " << output;
        // Every case, help or error, must print the usage text.
        EXPECT_NE(output.find("usage: cellpump"), std::string::npos) << arguments;
    }
}

} // namespace
} // namespace cellpump_test
