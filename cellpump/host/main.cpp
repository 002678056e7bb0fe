// cellpump: plays the spreadsheet add-in's part on Linux. It installs the
// add-in's command bar, lists the meters the server finds and runs logging
// runs into a workbook from the command line.
#include "cellpump/Application.h"
#include "cellpump/host/AddInSetup.h"
#include "cellpump/host/LogOptions.h"
#include "cellpump/host/LogRun.h"
#include "cellpump/host/QtTimerHost.h"
#include "cellpump/host/LoggingWindow.h"
#include "cellpump/host/StreamPrompter.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "platform/terminal/TerminalText.h"
#include "platform/visa/InterruptGuard.h"
#include "platform/visa/backends/DefaultBackends.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Printed to stdout for --help and to stderr with every usage error.
const char* const kUsage =
    "usage: cellpump [--simulate] install\n"
    "       cellpump [--simulate] list\n"
    "       cellpump [--simulate] window\n"
    "       cellpump [--simulate] log --resource R --out FILE.xlsx [--replace] [--interval MS]\n"
    "                [--count N | --until TIME] [--at TIME | --trigger]\n"
    "                [--chart none|all|strip] [--points N] [--in-sheet]\n"
    "       cellpump --help\n";

// $XDG_DATA_HOME/rvbench when that variable is set and not empty, otherwise
// $HOME/.local/share/rvbench, with /tmp standing in for an unset or empty HOME.
std::string AddInFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/rvbench";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/rvbench";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for anywhere among the arguments and before any other check, so "log --out x --help"
    // also just prints the usage.
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        std::cout << kUsage;
        return 0;
    }
    // --simulate is the program's own option: it may stand anywhere.
    const bool simulate = std::erase(args, std::string("--simulate")) > 0;
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    static const std::vector<std::string> kCommands = {"install", "list", "window", "log"};
    // The first remaining argument must be a command, so an option placed before it is rejected
    // with exit code 2.
    if (std::find(kCommands.begin(), kCommands.end(), args.front()) == kCommands.end()) {
        std::cerr << "cellpump: unknown command or option " << args.front() << '\n' << kUsage;
        return 2;
    }
    // Only log takes further arguments.
    if (args.front() != "log" && args.size() > 1) {
        std::cerr << "cellpump " << args.front() << ": unexpected argument " << args[1] << '\n' << kUsage;
        return 2;
    }
    const bool window = args.front() == "window";
    // Only the window command needs widgets; the others need just the core application.
    std::unique_ptr<QCoreApplication> app = window ? std::make_unique<QApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    visa::installDefaultBackends();
    std::string benchError;
    // Backends are installed first; a bad simulation setting stops the program with exit code 2
    // before any work.
    if (!sim::installBenchFromEnvironment(simulate, &benchError)) {
        std::cerr << "cellpump: RV_VISA_SIM: " << terminal::ShownText(benchError, terminal::kMessageBytes) << '\n';
        return 2;
    }

    // Questions asked on the command line are answered Yes.
    cellpump::host::StreamPrompter prompter(std::cerr, ui::PromptAnswer::Yes);
    cellpump::host::QtTimerHost timers;
    cellpump::host::LocalClock clock;
    cellpump::Environment environment;
    environment.prompter = &prompter;
    environment.timers = &timers;
    environment.clock = &clock;
    environment.openHelp = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(path)));
    };

    // An automation error from any command ends the program with exit code 1.
    try {
        sheet::Application spreadsheet;
        const std::string command = args.front();
        // Only the options stay, for ParseLogOptions.
        args.erase(args.begin());
        if (command == "install") {
            const bool added = cellpump::host::EnsureAddInInstalled(spreadsheet, AddInFolder());
            std::string problem;
            // An empty name means the settings file could not be made; the problem is shown, but
            // install still exits with 0.
            const std::string settings = cellpump::host::EnsureSettingsFile(&problem);
            if (settings.empty()) std::cerr << "cellpump: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
            else std::cout << "settings file: " << settings << '\n';
            std::cout << (added ? "installed the command bar \"QUILM RV-Sheet\" and the add-in RV-SHEET.XLA in "
                                : "already installed in ")
                      << spreadsheet.ProfileFile().string() << '\n';
            return 0;
        }
        if (command == "list") {
            // Each silent resource costs one time-out: say which one is asked.
            cellpump::Environment listing = environment;
            listing.onProbe = [](const std::string& resource) {
                std::cerr << "cellpump: asking " << terminal::ShownText(resource, terminal::kMessageBytes) << '\n';
            };
            cellpump::Application server(listing);
            server.FindDevice();
            // The devices found are listed by index, each identity asked for in turn.
            for (short i = 0; i < server.m_DevCount; ++i) {
                server.GetIDN(i);
                std::string identity = server.m_IDNbuff;
                while (!identity.empty() && (identity.back() == '\n' || identity.back() == '\r')) identity.pop_back();
                // Identities come from instruments: escaped, and cut when long.
                std::cout << terminal::ShownText(server.m_IDNAddr, terminal::kMessageBytes) << '\t'
                          << terminal::ShownText(identity, terminal::kMessageBytes) << '\n';
            }
            // Finding no meter is reported but is not an error: the exit code is still 0.
            if (server.m_DevCount == 0) std::cerr << "cellpump: no RV-7310 or RV-7320 found\n";
            return 0;
        }
        if (command == "window") {
            // A damaged profile or an unreadable settings file is shown in
            // the window, where its user looks, and not only on stderr.
            const auto problems = cellpump::host::PrepareForWindow(spreadsheet, AddInFolder());
            for (const auto& problem : problems)
                std::cerr << "cellpump: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
            ui::MessageBoxPrompter boxes;
            cellpump::Environment windowEnvironment = environment;
            // A copy of the environment, so only the window shows real message boxes.
            windowEnvironment.prompter = &boxes;
            cellpump::host::LoggingWindow loggingWindow(spreadsheet, windowEnvironment);
            boxes.setParent(&loggingWindow);
            loggingWindow.show();
            if (!problems.empty()) loggingWindow.ShowProblems(problems);
            loggingWindow.FindMeters();
            // exec returns the code passed to exit; a negative one gives exit code 1.
            return loggingWindow.exec() >= 0 ? 0 : 1;
        }
        if (command == "log") {
            std::string error;
            const auto options = cellpump::host::ParseLogOptions(args, &error);
            if (!options) {
                std::cerr << "cellpump log: " << terminal::ShownText(error, terminal::kMessageBytes) << '\n' << kUsage;
                return 2;
            }
            // The result is ignored here: an install that exists already is fine for a run.
            cellpump::host::EnsureAddInInstalled(spreadsheet, AddInFolder());
            std::string problem;
            if (cellpump::host::EnsureSettingsFile(&problem).empty()) std::cerr << "cellpump: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
            // Ctrl-C and SIGTERM end every wait on the meter at once; the
            // run then ends and its readings are saved.
            visa::InterruptGuard interrupt;
            cellpump::host::LogRunContext context;
            context.spreadsheet = &spreadsheet;
            context.environment = environment;
            context.out = &std::cout;
            context.err = &std::cerr;
            context.interrupted = [] { return visa::InterruptGuard::requested(); };
            int code = cellpump::host::RunLog(*options, context);
            // 130 is turned into 128 plus the signal received, e.g. SIGTERM (15) gives 143 and
            // SIGINT (2) stays 130.
            if (code == 130) code = 128 + visa::InterruptGuard::signalNumber();
            // A run that succeeded but showed an error or warning message exits with 1.
            if (code == 0 && prompter.errorsShown() > 0) code = 1;
            return code;
        }
        // kCommands allows only the four commands handled above, so this is reached only if that
        // list and these branches disagree.
        std::cerr << kUsage;
        return 2;
    } catch (const sheet::AutomationError& error) {
        std::cerr << "cellpump: " << terminal::ShownText(error.description(), terminal::kMessageBytes) << '\n';
        return 1;
    }
}
