// The run's journal: readings survive a kill, a torn last record is left out,
// a failed workbook write keeps them, and the next run to the workbook (or
// the window's START) recovers them into the workbook the run would have
// written.
#include "CellPumpFixture.h"

#include "cellpump/host/LogOptions.h"
#include "cellpump/host/LogRun.h"
#include "cellpump/host/LogSession.h"
#include "cellpump/host/LoggingWindow.h"
#include "cellpump/host/QtTimerHost.h"
#include "cellpump/host/RunJournal.h"
#include "cellpump/host/RunRecovery.h"
#include "meterlist/DmmPickCtl.h"
#include "platform/sheet/LibreOffice.h"
#include "platform/sheet/ZipPackage.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace cellpump_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cellpump::host::JournalContents;
using cellpump::host::JournalPathFor;
using cellpump::host::ParseJournal;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

JournalContents JournalAt(const std::string& path) {
    std::string problem;
    auto contents = ParseJournal(Contents(path), &problem);
    EXPECT_TRUE(contents) << path << ": " << problem;
    return contents.value_or(JournalContents{});
}

// Column B of the data sheet, row by row, as the saved package holds it.
std::map<int, double> SavedReadings(const std::string& workbook) {
    const std::string xml = sheet::ZipPackage(workbook).Read("xl/worksheets/sheet1.xml").value_or("");
    std::map<int, double> values;
    static const std::regex cell(R"re(<c r="B(\d+)"[^>]*><v>([^<]*)</v>)re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), cell), end; it != end; ++it)
        if (const int row = std::stoi((*it)[1]); row > 1) values[row] = std::stod((*it)[2]);
    return values;
}

struct JournalTest : CellPumpTest {
    cellpump::Environment fakeHost() { return cellpump::Environment{&prompter, &timers, &timers, {}, {}, {}}; }

    cellpump::host::LogOptions options(std::vector<std::string> arguments) {
        std::string error;
        auto parsed = cellpump::host::ParseLogOptions(arguments, &error);
        EXPECT_TRUE(parsed) << error;
        return parsed.value_or(cellpump::host::LogOptions{});
    }
    void send(const std::string& resource, const std::string& command) {
        visa::ViSession rm = 0, vi = 0;
        visa::viOpenDefaultRM(&rm);
        ASSERT_EQ(visa::viOpen(rm, resource.c_str(), 0, 0, &vi), visa::VI_SUCCESS);
        visa::ViUInt32 count = 0;
        visa::viWrite(vi, reinterpret_cast<const visa::ViByte*>(command.data()),
                      static_cast<visa::ViUInt32>(command.size()), &count);
        visa::viClose(rm);
    }

    // `cellpump` as its own process on the simulated bench, its standard
    // error in `errFile`, its settings and profile in the test's folder.
    pid_t spawnCellpump(const std::vector<std::string>& arguments, const std::string& errFile) {
        std::vector<std::string> argv{CELLPUMP_PATH, "--simulate"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<std::string> env{"RV_COMMON_DOCS=" + folder.file("docs"),
                                     "XDG_CONFIG_HOME=" + folder.file("config"),
                                     "XDG_DATA_HOME=" + folder.file("data")};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("RV_COMMON_DOCS=", 0) && entry.rfind("XDG_CONFIG_HOME=", 0) &&
                entry.rfind("XDG_DATA_HOME=", 0) && entry.rfind("RV_VISA_SIM=", 0))
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static int exitCode(pid_t pid) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Starts an endless run to `out` and kills it (SIGKILL) once its journal
    // holds `readings` readings; gives what the journal then holds.
    JournalContents killRunAfter(const std::string& out, std::size_t readings, bool replace, std::string* errors) {
        const std::string errFile = folder.file("killed.err");
        std::vector<std::string> arguments{"log", "--resource", "GPIB0::7::INSTR", "--interval", "20", "--chart",
                                           "all", "--out", out};
        if (replace) arguments.push_back("--replace");
        const pid_t pid = spawnCellpump(arguments, errFile);
        const std::string journal = JournalPathFor(out);
        const auto wanted = cellpump::host::kJournalHeaderBytes + readings * cellpump::host::kJournalRecordBytes;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        auto size = [&] {
            std::error_code ec;
            const auto bytes = fs::file_size(journal, ec);
            return ec ? 0 : bytes;
        };
        while (size() < wanted && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        // A journal whose run is alive belongs to it: nobody takes it over.
        const auto live = cellpump::host::RecoverInterruptedRun(*spreadsheet, out, out);
        EXPECT_TRUE(live.found);
        EXPECT_FALSE(live.written);
        EXPECT_NE(live.problem.find("(process " + std::to_string(pid) + ") is writing"), std::string::npos)
            << live.problem;
        ::kill(pid, SIGKILL);
        EXPECT_EQ(exitCode(pid), 128 + SIGKILL);
        *errors = Contents(errFile);
        return JournalAt(journal);
    }
};

// Damage a kill or a power cut can leave at the end of a journal, and damage
// inside it: what lies behind the last sound record is left out, never read
// as a reading; a damaged beginning is no journal at all.
TEST_F(JournalTest, TornAndDamagedJournalsGiveOnlyTheirSoundReadings) {
    cellpump::host::JournalSetup setup;
    setup.chartMode = 2;
    setup.secondDisplay = true;
    setup.points = 7;
    setup.reference = 46000.5;
    setup.stopTime = 46001.25;
    cellpump::host::RunJournal journal;
    std::string problem;
    ASSERT_TRUE(journal.Create(folder.file("run.xlsx"), setup, &problem)) << problem;
    EXPECT_EQ(journal.Path(), folder.file(".run.xlsx.journal"));
    ASSERT_TRUE(journal.Append({2, 46000.50001, 1.25, 7.5}, &problem));
    ASSERT_TRUE(journal.Append({3, 46000.50002, -3e-9, std::nullopt}, &problem));
    ASSERT_TRUE(journal.Append({4, 46000.50003, 9.9e37, 0.0}, &problem));
    const std::string whole = Contents(journal.Path());
    ASSERT_EQ(whole.size(), cellpump::host::kJournalHeaderBytes + 3 * cellpump::host::kJournalRecordBytes);

    const auto sound = ParseJournal(whole, &problem);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->setup.chartMode, 2);
    EXPECT_TRUE(sound->setup.secondDisplay);
    EXPECT_EQ(sound->setup.points, 7);
    EXPECT_EQ(sound->setup.stopTime, 46001.25);
    ASSERT_EQ(sound->readings.size(), 3u);
    EXPECT_EQ(sound->readings[0].second, 7.5);
    EXPECT_EQ(sound->readings[1].value, -3e-9);
    EXPECT_FALSE(sound->readings[1].second);
    EXPECT_EQ(sound->readings[2].second, 0.0) << "a second value of 0 is a value";

    const std::size_t record = cellpump::host::kJournalRecordBytes;
    const std::size_t header = cellpump::host::kJournalHeaderBytes;
    auto flipped = [&](std::size_t at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        std::size_t readings;
        std::uint64_t unread;
    } cases[] = {
        {"last record cut after one byte", whole.substr(0, whole.size() - record + 1), 2, 1},
        {"last record missing its last byte", whole.substr(0, whole.size() - 1), 2, record - 1},
        {"zeros behind the records (a power cut)", whole + std::string(4096, '\0'), 3, 4096},
        {"last record's value damaged", flipped(whole.size() - record + 17), 2, record},
        {"middle record's row damaged", flipped(header + record + 4), 1, 2 * record},
        {"nothing but the header", whole.substr(0, header), 0, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseJournal(c.bytes, &problem);
        ASSERT_TRUE(parsed) << c.what;
        EXPECT_EQ(parsed->readings.size(), c.readings) << c.what;
        EXPECT_EQ(parsed->unreadBytes, c.unread) << c.what;
        for (std::size_t i = 0; i < parsed->readings.size(); ++i)
            EXPECT_EQ(parsed->readings[i].value, sound->readings[i].value) << c.what;
    }
    for (const std::string& damaged : {whole.substr(0, header - 1), flipped(20), std::string("RVJOURN1")})
        EXPECT_FALSE(ParseJournal(damaged, &problem));

    // A torn journal whose workbook was never written still gives one.
    journal.Remove(&problem);
    std::ofstream(folder.file(".torn.xlsx.journal"), std::ios::binary) << whole.substr(0, whole.size() - 5);
    const auto recovered =
        cellpump::host::RecoverInterruptedRun(*spreadsheet, folder.file("torn.xlsx"), folder.file("torn.xlsx"));
    EXPECT_TRUE(recovered.written) << recovered.problem;
    EXPECT_NE(recovered.Message().find("2 readings of an interrupted run were recovered from " +
                                       folder.file(".torn.xlsx.journal") + " into " + folder.file("torn.xlsx")),
              std::string::npos)
        << recovered.Message();
    EXPECT_NE(recovered.Message().find("last 35 bytes"), std::string::npos) << recovered.Message();
    EXPECT_EQ(SavedReadings(folder.file("torn.xlsx")), (std::map<int, double>{{2, 1.25}, {3, -3e-9}}));
    EXPECT_FALSE(fs::exists(folder.file(".torn.xlsx.journal")));
}

// A reading reaches the disk within 30 s of being appended, and the journal
// is not synced for every reading.
TEST_F(JournalTest, ReadingsAreMadeDurableWithinThirtySeconds) {
    double now = 0;
    cellpump::host::RunJournal journal([&] { return now; });
    std::string problem;
    ASSERT_TRUE(journal.Create(folder.file("d.xlsx"), {}, &problem)) << problem;
    const long long afterHeader = journal.Syncs();
    for (int row = 2; row < 200; ++row, now += 0.1) {
        ASSERT_TRUE(journal.Append({row, 1, 1, std::nullopt}, &problem));
        ASSERT_TRUE(journal.SyncIfDue(&problem));
    }
    // The journal's thread syncs: wait for it a while.
    auto syncsSoon = [&](long long wanted, int tries) {
        for (int i = 0; i < tries && journal.Syncs() < wanted; ++i) std::this_thread::sleep_for(10ms);
        return journal.Syncs();
    };
    EXPECT_EQ(syncsSoon(afterHeader + 1, 20), afterHeader) << "19.8 s of readings: none due yet";
    now = 29.0;
    EXPECT_TRUE(journal.SyncIfDue(&problem));
    EXPECT_EQ(syncsSoon(afterHeader + 1, 500), afterHeader + 1);
    now = 300;
    journal.SyncIfDue(&problem);
    EXPECT_EQ(syncsSoon(afterHeader + 2, 20), afterHeader + 1) << "nothing new, nothing to sync";
}

// A run with its journal: a pause writes the workbook and keeps the journal
// (its readings go on); the end writes it and removes the journal. The same
// journal taken before the end rebuilds, part for part, the workbook the run
// wrote: rows, time cells, counters, names, chart and scroll bars.
TEST_F(JournalTest, AJournalRebuildsTheWorkbookItsRunWrote) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    writeSettings("[Information]\r\n");
    send("GPIB0::7::INSTR", "SENS:FUNC2 \"VOLT:AC\"\n");
    const std::vector<std::vector<std::string>> runs = {
        {"--chart", "strip", "--points", "3", "--in-sheet", "--until", "23:59:59"},
        {"--chart", "all"},
        {"--chart", "none"},
    };
    int n = 0;
    for (const auto& chart : runs) {
        SCOPED_TRACE(chart[1]);
        const std::string out = folder.file("run" + std::to_string(++n) + ".xlsx");
        const std::string journal = JournalPathFor(out);
        auto arguments = std::vector<std::string>{"--resource", "GPIB0::7::INSTR", "--interval", "100", "--out", out};
        arguments.insert(arguments.end(), chart.begin(), chart.end());
        timers.start = 46000.25;  // 06:00, before the stop time
        std::string problem;
        cellpump::host::LogSession session(*spreadsheet, fakeHost());
        ASSERT_TRUE(session.Start(options(arguments), &problem)) << problem;
        EXPECT_TRUE(fs::exists(journal));
        timers.advance(350);
        session.Pause();
        ASSERT_EQ(session.Readings(), 3);
        EXPECT_EQ(SavedReadings(out).size(), 3u);
        EXPECT_EQ(JournalAt(journal).readings.size(), 3u) << "a pause keeps the journal";
        timers.advance(500);
        session.Resume();
        timers.advance(300);
        ASSERT_EQ(session.Readings(), 6);
        const std::string kept = folder.file("kept" + std::to_string(n) + ".journal");
        fs::copy_file(journal, kept);
        session.Stop();
        ASSERT_TRUE(session.Finished());
        ASSERT_TRUE(session.Save(&problem)) << problem;
        EXPECT_FALSE(fs::exists(journal)) << "removed once the ended run's workbook is written";

        const JournalContents contents = JournalAt(kept);
        ASSERT_EQ(contents.readings.size(), 6u);
        EXPECT_EQ(contents.readings.back().second.has_value(), true);
        sheet::Workbook book(*spreadsheet, "Rebuilt");
        book.AddWorksheet({});
        EXPECT_EQ(cellpump::host::RebuildWorkbook(book, contents), "");
        const std::string rebuilt = folder.file("rebuilt" + std::to_string(n) + ".xlsx");
        book.SaveAs(rebuilt);
        sheet::ZipPackage written(out), again(rebuilt);
        ASSERT_EQ(written.PartNames(), again.PartNames());
        for (const std::string& part : written.PartNames()) {
            if (part.rfind("docProps/", 0) == 0) continue;
            EXPECT_EQ(written.Read(part), again.Read(part)) << part;
        }
    }
    EXPECT_TRUE(prompter.prompts.empty());
}

// The journal keeps up with a full disk: readings it cannot take wait, in
// order, until there is room again, and the run says so meanwhile.
TEST_F(JournalTest, AFullDiskHoldsReadingsBackUntilThereIsRoomAgain) {
    testing_support::SmallDisk disk(folder.file("small"), 256);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk: " << disk.whyNot();
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9"));
    writeSettings("[Information]\r\n");
    const std::string out = disk.folder() + "/full.xlsx";
    std::string problem;
    cellpump::host::LogSession session(*spreadsheet, fakeHost());
    ASSERT_TRUE(session.Start(options({"--resource", "GPIB0::9::INSTR", "--interval", "100", "--out", out}), &problem))
        << problem;
    // 100 readings end 32 bytes before the journal's first page does: the
    // 101st fits only in part once the disk is full.
    timers.advance(10050);
    ASSERT_EQ(session.Readings(), 100);
    const std::string journal = JournalPathFor(out);
    ASSERT_EQ(fs::file_size(journal), 4064u);
    disk.fill();
    timers.advance(300);
    EXPECT_EQ(session.Readings(), 103);
    EXPECT_NE(session.JournalProblem().find("No space left on device"), std::string::npos) << session.JournalProblem();
    EXPECT_EQ(fs::file_size(journal), 4064u) << "no part of a record that did not fit";
    fs::remove(disk.folder() + "/filler");
    timers.advance(100);
    EXPECT_EQ(session.JournalProblem(), "");
    const auto contents = JournalAt(journal);
    ASSERT_EQ(contents.readings.size(), 104u);
    EXPECT_EQ(contents.readings.back().row, 105);
    session.Stop();
    EXPECT_TRUE(session.Save(&problem)) << problem;
}

// kill -9 in the middle of a run: the workbook was never written, and every
// reading the run took is in its journal. The next `cellpump log` to the
// workbook recovers them into it (LibreOffice reads them back), says so and
// starts no run over them; with --replace they go to a file beside it.
TEST_F(JournalTest, AKilledRunIsRecoveredIntoItsWorkbookByTheNextRun) {
    writeSettings("[Information]\r\n");
    const std::string out = folder.file("killed.xlsx");
    const std::string journal = JournalPathFor(out);
    std::string errors;
    const JournalContents before = killRunAfter(out, 100, false, &errors);
    ASSERT_GE(before.readings.size(), 100u);
    EXPECT_LT(before.unreadBytes, cellpump::host::kJournalRecordBytes) << "at most a torn record";
    EXPECT_FALSE(fs::exists(out)) << "no workbook write during the run";
    // The run's own progress never counted a reading the journal misses.
    const std::regex progress(R"(cellpump: (\d+) readings?\n)");
    std::string counted;
    for (auto it = std::sregex_iterator(errors.begin(), errors.end(), progress); it != std::sregex_iterator(); ++it)
        counted = (*it)[1];
    ASSERT_FALSE(counted.empty()) << errors;
    EXPECT_LE(std::stoul(counted), before.readings.size());

    const std::string errFile = folder.file("next.err");
    const pid_t next = spawnCellpump({"log", "--resource", "GPIB0::7::INSTR", "--count", "2", "--out", out}, errFile);
    EXPECT_EQ(exitCode(next), 1);
    const std::string said = Contents(errFile);
    EXPECT_NE(said.find(std::to_string(before.readings.size()) + " readings of an interrupted run were recovered from " +
                        journal + " into " + out),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(out + " now holds the recovered readings"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(journal));
    const auto saved = SavedReadings(out);
    ASSERT_EQ(saved.size(), before.readings.size());
    for (const auto& reading : before.readings) EXPECT_EQ(saved.at(reading.row), reading.value) << reading.row;
    sheet_test::LibreOffice libreOffice;
    const auto rows = libreOffice.Csv(out);
    std::size_t shown = 0;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        if (rows[row].size() < 2 || rows[row][1].empty()) continue;
        ASSERT_LE(row, before.readings.size());
        ++shown;
        EXPECT_NEAR(std::stod(rows[row][1]), before.readings[row - 1].value, 1e-6) << row;
        EXPECT_TRUE(std::regex_match(rows[row][0], std::regex(R"(\d\d:\d\d:\d\d\.\d)"))) << rows[row][0];
    }
    EXPECT_EQ(shown, before.readings.size());

    // Killed again while replacing that workbook: the replacing run keeps
    // the killed run's readings in a file of their own and says where.
    const JournalContents second = killRunAfter(out, 10, true, &errors);
    const pid_t replacing = spawnCellpump(
        {"log", "--resource", "GPIB0::7::INSTR", "--interval", "20", "--count", "3", "--replace", "--out", out}, errFile);
    EXPECT_EQ(exitCode(replacing), 0) << Contents(errFile);
    const std::string told = Contents(errFile);
    const std::smatch where = [&] {
        std::smatch m;
        std::regex_search(told, m, std::regex(R"(recovered from \S+ into (\S+-recovered-\d{8}-\d{6}\.xlsx)\n)"));
        return m;
    }();
    ASSERT_FALSE(where.empty()) << told;
    EXPECT_EQ(fs::path(where[1].str()).parent_path(), fs::path(out).parent_path());
    EXPECT_EQ(SavedReadings(where[1]).size(), second.readings.size());
    EXPECT_EQ(SavedReadings(out).size(), 3u);
    EXPECT_FALSE(fs::exists(journal));
}

// The workbook cannot be written at the end: the readings go to the kept
// file, the journal stays, and the next run to the workbook recovers them.
TEST_F(JournalTest, AFailedWorkbookWriteKeepsTheJournal) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9"));
    writeSettings("[Information]\r\n");
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;
    const std::string out = folder.file("blocked.xlsx");
    auto runLog = [&](std::vector<std::string> arguments, std::string* errors) {
        std::ostringstream outText, err;
        cellpump::host::LogRunContext context;
        context.spreadsheet = spreadsheet.get();
        context.environment = cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}};
        context.out = &outText;
        context.err = &err;
        const int code = cellpump::host::RunLog(options(arguments), context);
        *errors = err.str();
        return code;
    };
    // A folder takes the workbook's name while the run goes.
    QTimer::singleShot(100, [&] { fs::create_directory(out); });
    std::string err;
    EXPECT_EQ(runLog({"--resource", "GPIB0::9::INSTR", "--interval", "50", "--count", "6", "--out", out}, &err), 1);
    EXPECT_NE(err.find("was not written"), std::string::npos) << err;
    EXPECT_NE(err.find("the journal " + JournalPathFor(out) + " keeps them too"), std::string::npos) << err;
    ASSERT_EQ(JournalAt(JournalPathFor(out)).readings.size(), 6u);

    fs::remove(out);
    EXPECT_EQ(runLog({"--resource", "GPIB0::9::INSTR", "--count", "1", "--out", out}, &err), 1);
    EXPECT_NE(err.find("6 readings of an interrupted run were recovered"), std::string::npos) << err;
    EXPECT_EQ(SavedReadings(out).size(), 6u);
    EXPECT_FALSE(fs::exists(JournalPathFor(out)));
}

// The window's START finds a journal beside its workbook: the readings come
// back into it, the user is told, and the next run gets a new name.
TEST_F(JournalTest, TheWindowsStartRecoversAJournalBeforeItRuns) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    writeSettings("[Information]\r\n");
    const std::string out = folder.file("window.xlsx");
    {
        cellpump::host::RunJournal journal;
        std::string problem;
        ASSERT_TRUE(journal.Create(out, {}, &problem)) << problem;
        ASSERT_TRUE(journal.Append({2, 46000.5, 4.5, std::nullopt}, &problem));
        ASSERT_TRUE(journal.Append({3, 46000.6, 5.5, std::nullopt}, &problem));
    }
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;
    cellpump::host::LoggingWindow window(*spreadsheet, cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}});
    window.findChild<meterlist::DmmPickCtl*>("picker")->setMarkAddress("GPIB0::7::INSTR");
    auto* outEdit = window.findChild<QLineEdit*>("outEdit");
    outEdit->setText(QString::fromStdString(out));
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto* start = window.findChild<QPushButton*>("startButton");
    ASSERT_TRUE(start->isEnabled());
    start->click();
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_NE(prompter.prompts[0].text.find("2 readings of an interrupted run were recovered from " +
                                            JournalPathFor(out) + " into " + out),
              std::string::npos)
        << prompter.prompts[0].text;
    EXPECT_EQ(SavedReadings(out), (std::map<int, double>{{2, 4.5}, {3, 5.5}}));
    EXPECT_FALSE(fs::exists(JournalPathFor(out)));
    EXPECT_NE(outEdit->text().toStdString(), out) << "the next run does not replace the recovered workbook";
    EXPECT_FALSE(window.findChild<QPushButton*>("stopButton")->isEnabled()) << "no run started";
}

// A run stopped while paused has ended as any other: once its workbook is
// written its journal goes, and no later run takes it for an interrupted one.
TEST_F(JournalTest, ARunStoppedWhilePausedLeavesNoJournal) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9"));
    writeSettings("[Information]\r\n");
    const std::string out = folder.file("paused.xlsx");
    std::string problem;
    {
        cellpump::host::LogSession session(*spreadsheet, fakeHost());
        ASSERT_TRUE(session.Start(options({"--resource", "GPIB0::9::INSTR", "--interval", "100", "--out", out}),
                                  &problem))
            << problem;
        timers.advance(550);
        session.Pause();
        session.Stop();
        ASSERT_TRUE(session.Finished());
        EXPECT_TRUE(session.Save(&problem)) << problem;
        EXPECT_EQ(SavedReadings(out).size(), 5u);
    }
    EXPECT_FALSE(fs::exists(JournalPathFor(out)));
}

// The names made for new files are dated by the program's clock, the one
// its workbooks' time cells come from, not by a second look at the wall.
TEST_F(JournalTest, NewFileNamesAreDatedByTheProgramsClock) {
    const std::string out = folder.file("dated.xlsx");
    {
        cellpump::host::RunJournal journal;
        std::string problem;
        ASSERT_TRUE(journal.Create(out, {}, &problem)) << problem;
        ASSERT_TRUE(journal.Append({2, 46000.4, 4.5, std::nullopt}, &problem)) << problem;
    }
    const std::string stamp = "20251209-120000";  // the fake clock's noon
    cellpump::host::LogSession session(*spreadsheet, fakeHost());
    std::string problem;
    EXPECT_FALSE(session.Start(options({"--resource", "GPIB0::9::INSTR", "--replace", "--out", out}), &problem))
        << "no meter on the bench";
    EXPECT_TRUE(session.Recovered().written) << session.Recovered().problem;
    EXPECT_EQ(session.Recovered().into, folder.file("dated-recovered-" + stamp + ".xlsx"));
    EXPECT_EQ(SavedReadings(session.Recovered().into), (std::map<int, double>{{2, 4.5}}));

    cellpump::host::LoggingWindow window(*spreadsheet, fakeHost());
    EXPECT_EQ(fs::path(window.findChild<QLineEdit*>("outEdit")->text().toStdString()).filename(),
              "rv-logging-" + stamp + ".xlsx");
}

} // namespace
} // namespace cellpump_test
