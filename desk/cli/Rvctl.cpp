/*
 * Parses the global options, picks the command and runs it under an interrupt guard. Every
 * argument is scanned, including those after the command, so --simulate and one --timeout are
 * taken out wherever they stand. The first remaining word is the command and the rest are its
 * arguments. Only the meter commands install the simulated bench and the instrument back ends.
 * chart, ship and workbook export go through the DrawingCommands table; when none is linked,
 * RunDrawingHelper gets the call and its returned text is reported with status 1.
 */
#include "desk/cli/Rvctl.h"

#include "desk/cli/Interrupt.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/cli/DrawingCommands.h"
#include "desk/cli/TerminalText.h"
#include "platform/visa/backends/DefaultBackends.h"
#include "sim/visa/SimBackend.h"

#include <unistd.h>

#include <charconv>
#include <iostream>
#include <ostream>

namespace desk::cli {

// Printed to out for --help, and to err when the command is missing or unknown.
std::string RvctlUsage() {
    return "Usage: rvctl [--simulate] [--timeout MS] COMMAND [ARGUMENTS]\n"
           "\n"
           "Commands:\n"
           "  list [--all] [--verbose]   list the connected meters as the panel does\n"
           "                              --all: every instrument found, as the console lists them\n"
           "                              --verbose: add the resource name and identity\n"
           "  query RESOURCE TEXT        send TEXT and a line feed, print the whole reply\n"
           "  write RESOURCE TEXT        send TEXT and a line feed\n"
           "  log RESOURCE --record N --count C [--stats] [--reconnect]\n"
           "                              take C readings (1 to 1000000000) from the meter into record N\n"
           "                              (1 to 10), one committed row per reading, in the record folder\n"
           "                              of the current directory (the directory itself when its path\n"
           "                              holds \"DB\", else its DB subfolder, made when missing);\n"
           "                              Ctrl-C stops at once, keeping every row committed so far\n"
           "                              --stats: then print the count, minimum, maximum, mean, standard\n"
           "                              deviation and overloads of the readings (second values apart)\n"
           "                              --reconnect: when the meter stops answering, keep the record,\n"
           "                              look for the same meter (maker, model, serial) on every bus\n"
           "                              every 2 s and go on into the same record when it is back\n"
           "  records                    list the labels of the started records of that record folder\n"
           "  export N FILE.csv [--precise]\n"
           "                              write record N as comma-separated text (- for standard output)\n"
           "                              --precise: add each reading's local date-time with milliseconds\n"
           "  export N FILE.xlsx         write record N as a workbook: the readings and a line chart of them\n"
           "  stats N                    print the count, maximum, minimum and average of record N; with\n"
           "                              time stamps also its span, mean rate and longest gap\n"
           "  search N LOW HIGH          print the readings of record N whose value lies between LOW and\n"
           "                              HIGH (at most 10000)\n"
           "  chart N FILE.png [--from A --to B]\n"
           "                              draw record N (readings A to B) as the chart dialog does; second\n"
           "                              values are laid over in yellow when the record has any\n"
           "  These read only, also while a record is being written.\n"
           "  ship --to postgresql://USER@HOST/DATABASE [--record N] [--follow] [--bench NAME] [--batch ROWS]\n"
           "                              copy the readings of every record (or record N) into the server's\n"
           "                              tables rv_records and rv_readings (made when missing), each row\n"
           "                              once: a re-run ships only what the server lacks; --follow goes on\n"
           "                              shipping new rows until Ctrl-C and waits out a server that is away;\n"
           "                              --bench names this bench (default: the host name); --batch sets\n"
           "                              the rows per transaction (default 5000). Give the password in\n"
           "                              ~/.pgpass or PGPASSWORD rather than in the address\n"
           "\n"
           "Options:\n"
           "  --simulate                 use the simulated bench (or the meters named by RV_VISA_SIM)\n"
           "  --timeout MS               I/O time-out in milliseconds (default 20000)\n"
           "  --help                     show this text\n";
}

int RunRvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    // Progress is rewritten in place only when err is the process's own standard error and that is
    // a terminal. A test's stream or a redirected stderr gets plain lines.
    options.errorIsTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO);
    std::vector<std::string> rest;
    bool timeoutGiven = false;
    // Because the scan covers everything, "rvctl log R --timeout 500 ..." sets the global time-out
    // and the log command never sees that option.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --help returns 0 at its place in the scan. A bad --timeout before it is still reported
        // first, with status 2.
        if (a == "--help" || a == "-h") {
            out << RvctlUsage();
            return 0;
        }
        if (a == "--simulate") {
            options.simulate = true;
        } else if (a == "--timeout") {
            if (timeoutGiven) {
                err << "rvctl: --timeout is given twice\n";
                return 2;
            }
            timeoutGiven = true;
            if (i + 1 >= args.size()) {
                err << "rvctl: --timeout needs a number of milliseconds\n";
                return 2;
            }
            const std::string& v = args[++i];
            unsigned long ms = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
            // from_chars on an unsigned type refuses a leading minus, so "-5" fails as not a
            // number. 0 and anything above an hour are refused as well, which keeps the cast to 32
            // bits exact.
            if (ec != std::errc{} || end != v.data() + v.size() || ms == 0 || ms > 3600000) {
                err << "rvctl: --timeout must be 1 to 3600000 milliseconds, not \"" << ShownText(v, kMessageBytes) << "\"\n";
                return 2;
            }
            options.timeoutMs = static_cast<std::uint32_t>(ms);
        } else {
            rest.push_back(a);
        }
    }
    if (rest.empty()) {
        err << RvctlUsage();
        return 2;
    }

    const std::string command = rest.front();
    // Only the commands that talk to meters look for the instrument libraries
    // (a search of the library path); the record commands start without.
    if (command == "list" || command == "query" || command == "write" || command == "log") {
        std::string simError;
        // A bench that cannot be installed from the environment is treated as an argument error:
        // status 2, before any command runs.
        if (!sim::installBenchFromEnvironment(options.simulate, &simError)) {
            err << "rvctl: " << ShownText(simError, kMessageBytes) << "\n";
            return 2;
        }
        visa::installDefaultBackends();
    }

    // The command word is dropped so each command sees only its own arguments; IsWorkbookExport
    // also judges by these.
    rest.erase(rest.begin());
    CommandFunction run = nullptr;
    // A member pointer into DrawingCommands, so the drawing command can be chosen before it is
    // known whether that table is linked into this program.
    CommandFunction DrawingCommands::*drawing = nullptr;
    // Exact matches only. export goes to the workbook entry of the drawing table when
    // IsWorkbookExport accepts the arguments, and to CommandExport otherwise.
    if (command == "list") run = CommandList;
    else if (command == "query") run = CommandQuery;
    else if (command == "write") run = CommandWrite;
    else if (command == "log") run = CommandLog;
    else if (command == "records") run = CommandRecords;
    else if (command == "export" && IsWorkbookExport(rest)) drawing = &DrawingCommands::exportWorkbook;
    else if (command == "export") run = CommandExport;
    else if (command == "stats") run = CommandStats;
    else if (command == "search") run = CommandSearch;
    else if (command == "ship") drawing = &DrawingCommands::ship;
    else if (command == "chart") drawing = &DrawingCommands::chart;
    // The drawing commands are looked up only when one was chosen, so the other commands never
    // touch LinkedDrawingCommands.
    if (drawing) {
        const DrawingCommands* linked = LinkedDrawingCommands();
        if (!linked) {
            // Both streams are flushed first, so anything already buffered comes out before
            // RunDrawingHelper is called.
            out.flush();
            err.flush();
            // The helper receives the original arguments, global options included, behind the name
            // "rvctl-draw". Whatever text it returns is written as an error, and the status is 1.
            std::vector<std::string> argv{"rvctl-draw"};
            argv.insert(argv.end(), args.begin(), args.end());
            err << "rvctl: " << RunDrawingHelper(argv) << "\n";
            return 1;
        }
        run = linked->*drawing;
    }
    // A word that matches no command leaves run null: status 2, the word shown, then the usage.
    if (!run) {
        err << "rvctl: unknown command \"" << ShownText(command, kMessageBytes) << "\"\n" << RvctlUsage();
        return 2;
    }
    // Ctrl-C or SIGTERM ends any wait on a meter at once; the command then
    // ends with 128 + the signal's number, as a shell reports a signal.
    InterruptGuard interrupt;
    // The guard is constructed just above, so it covers only the command's run and ends when
    // RunRvctl returns.
    const int status = run(options, rest, out, err);
    if (InterruptGuard::requested()) {
        // For example, Ctrl-C (SIGINT, 2) gives 130. A command that already returned that value
        // has said why it stopped, so no second message is written.
        const int stopped = 128 + InterruptGuard::signalNumber();
        if (status != stopped) err << "rvctl: interrupted\n";
        return stopped;
    }
    return status;
}

} // namespace desk::cli
