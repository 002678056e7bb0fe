/*
 * Implements "rvctl ship", which copies record rows from the record folder to a PostgreSQL address
 * through ship::Shipper, once or, with --follow, round after round. Each round calls ShipFolder.
 * Its hooks draw one progress line per record and stop on Ctrl-C, and the added and sent counts
 * are summed over the rounds. While following, troubles that waiting can mend are retried every
 * two seconds, any other server trouble ends the command, and a message is printed again only when
 * its text changes. The totals line is always printed, whether the command stops by interrupt or
 * failure.
 */
#include "desk/cli/Interrupt.h"
#include "desk/cli/Progress.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/ship/ShipFolder.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <ostream>
#include <thread>

namespace desk::cli {

namespace {

// Pause between rounds while following and all is well.
constexpr auto kFollowPause = std::chrono::milliseconds(500);
// Pause before connecting again, or after a round that met server trouble.
constexpr auto kRetryPause = std::chrono::seconds(2);

struct ShipArguments {
    std::string address;
    std::optional<int> record;
    bool follow = false;
    std::string bench;
    // Used unless --batch gives a value from 1 to 100000.
    std::int64_t batchRows = 5000;
};

std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<ShipArguments> parseShipArguments(const std::vector<std::string>& args, std::ostream& err) {
    ShipArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The only option without a value; every other word must be one of the four value options,
        // so plain words are refused.
        if (a == "--follow") {
            parsed.follow = true;
            continue;
        }
        if (a != "--to" && a != "--record" && a != "--bench" && a != "--batch") {
            err << "rvctl ship: unknown argument \"" << a << "\"\n";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            err << "rvctl ship: " << a << " needs a value\n";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        // A repeated --to, --bench, --record or --batch simply replaces the earlier value.
        if (a == "--to") {
            parsed.address = v;
        } else if (a == "--bench") {
            if (v.empty()) {
                err << "rvctl ship: the bench name must not be empty\n";
                return std::nullopt;
            }
            parsed.bench = v;
        } else if (a == "--record") {
            const auto n = wholeNumber(v);
            // The second test catches values that wrap into range. Narrowed to int, 4294967299
            // becomes 3, which IsRecordNumber accepts, but 4294967299 != 3 refuses it.
            if (!n || !IsRecordNumber(static_cast<int>(*n)) || *n != static_cast<int>(*n)) {
                err << "rvctl ship: the record number must be 1 to 10, not \"" << v << "\"\n";
                return std::nullopt;
            }
            parsed.record = static_cast<int>(*n);
        } else {
            const auto n = wholeNumber(v);
            if (!n || *n < 1 || *n > 100000) {
                err << "rvctl ship: --batch must be 1 to 100000 rows, not \"" << v << "\"\n";
                return std::nullopt;
            }
            parsed.batchRows = *n;
        }
    }
    // Also refuses an explicitly empty --to value.
    if (parsed.address.empty()) {
        err << "rvctl ship: needs --to postgresql://USER@HOST/DATABASE\n";
        return std::nullopt;
    }
    if (parsed.bench.empty()) parsed.bench = ship::DefaultBenchName();
    return parsed;
}

// Waits up to `pause`, ending early on Ctrl-C.
void pauseUnlessStopped(std::chrono::milliseconds pause) {
    // Sleeps in 50 ms steps, so Ctrl-C ends the wait within about 50 ms, and the wait may run up
    // to one step past `pause`.
    const auto until = std::chrono::steady_clock::now() + pause;
    while (!InterruptGuard::requested() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A wrong address, a refused login or a table of another shape does not
// mend itself by waiting.
bool waitingHelps(const ship::ShipOutcome& outcome) {
    using Kind = ship::ShipOutcome::Kind;
    // Only unreachable, lost and server kinds count as worth waiting for.
    return outcome.kind == Kind::Unreachable || outcome.kind == Kind::Lost || outcome.kind == Kind::Server;
}

std::string rows(std::int64_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); }

} // namespace

int CommandShip(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = parseShipArguments(args, err);
    if (!parsed) return 2;
    const FolderResult folder = LocateRecordFolder(FolderUse::Read);
    if (!folder.ok()) {
        err << "rvctl: " << kRecordFolderNotFound << " (" << folder.reason << ")\n";
        return 1;
    }
    ship::ShipSettings settings;
    settings.address = parsed->address;
    settings.bench = parsed->bench;
    settings.batchRows = parsed->batchRows;
    ship::Shipper shipper(settings);
    // Used only in the final summary line.
    const std::string target = shipper.shownAddress() + " as bench \"" + parsed->bench + "\"";

    InterruptGuard interrupt;
    std::string lastTrouble;
    // Without --follow, or when waiting cannot help, the first connect failure ends the command.
    // Otherwise the loop sees no connection and retries.
    if (ship::ShipOutcome connected = shipper.Connect(); !connected.ok()) {
        // A follower started while the server is away waits for it; nothing else does.
        if (!parsed->follow || !waitingHelps(connected)) {
            err << "rvctl ship: " << connected.message << "\n";
            return 1;
        }
        err << "rvctl ship: " << connected.message << "; trying again\n";
        // Remembered so the loop's retries do not print the same message again.
        lastTrouble = connected.message;
    }

    // One progress line per record, shown while a record has many rows to go.
    std::optional<ProgressLine> progress;
    // 0 means no progress line is shown.
    RecordNumber progressRecord = 0;
    ship::FolderHooks hooks;
    hooks.stopRequested = [] { return InterruptGuard::requested(); };
    // A change of record closes the old line and opens one whose total is the lastPosition of the
    // first report for that record.
    hooks.committed = [&](RecordNumber number, std::int64_t position, std::int64_t lastPosition) {
        if (number != progressRecord) {
            if (progress) progress->finish();
            progress.emplace(err, options.errorIsTerminal, "rvctl ship record " + std::to_string(number),
                             lastPosition);
            progressRecord = number;
        }
        progress->update(position);
    };
    // Called after every round, so the next round starts a fresh line even for the same record.
    auto endProgress = [&] {
        if (progress) progress->finish();
        progress.reset();
        progressRecord = 0;
    };

    std::int64_t added = 0, sent = 0;
    int status = 0;
    for (;;) {
        if (!shipper.connected()) {
            if (ship::ShipOutcome connected = shipper.Connect(); !connected.ok()) {
                // Only a new trouble text is printed; repeats of the same failure stay quiet while
                // retrying every kRetryPause.
                if (connected.message != lastTrouble) err << "rvctl ship: " << connected.message << "; trying again\n";
                lastTrouble = connected.message;
                pauseUnlessStopped(kRetryPause);
                if (InterruptGuard::requested()) break;
                continue;
            }
            // The recovery notice appears only after trouble was reported.
            if (!lastTrouble.empty()) err << "rvctl ship: the server answers again; shipping goes on\n";
            lastTrouble.clear();
        }
        const ship::FolderShipReport round = ShipFolder(shipper, folder.path, parsed->record, hooks);
        endProgress();
        added += round.added;
        sent += round.sent;
        // A single round without --follow: record problems or a server failure give status 1, and
        // the totals are still printed.
        if (!parsed->follow) {
            for (const std::string& problem : round.problems) err << "rvctl ship: " << problem << "\n";
            if (!round.server.ok()) {
                err << "rvctl ship: " << round.server.message << "\n";
                status = 1;
            } else if (!round.problems.empty()) {
                status = 1;
            }
            break;
        }
        // Following: a record's trouble is told once, the server's is waited out.
        std::string trouble;
        // Record problems and the server message are joined into one text, so a change in any part
        // prints the whole text again.
        for (const std::string& problem : round.problems) trouble += problem + "; ";
        if (!round.server.ok()) {
            trouble += round.server.message;
            // A server trouble that waiting cannot mend ends following with status 1.
            if (!waitingHelps(round.server)) {
                err << "rvctl ship: " << round.server.message << "\n";
                status = 1;
                break;
            }
        }
        if (!trouble.empty() && trouble != lastTrouble)
            err << "rvctl ship: " << trouble << (round.server.ok() ? "" : "; trying again") << "\n";
        // A clean round empties lastTrouble, so a trouble that comes back later is printed again.
        lastTrouble = trouble;
        if (InterruptGuard::requested()) break;
        // 500 ms after a clean round, 2 s after server trouble; Ctrl-C is checked both before and
        // after the pause.
        pauseUnlessStopped(round.server.ok() ? kFollowPause : std::chrono::milliseconds(kRetryPause));
        if (InterruptGuard::requested()) break;
    }
    out << rows(added) << " shipped to " << target;
    // Rows sent but not added were already on the server: 10 sent and 7 added reports 3 there
    // already.
    if (sent > added) out << " (" << rows(sent - added) << " were there already)";
    out << "\n";
    return status;
}

} // namespace desk::cli
