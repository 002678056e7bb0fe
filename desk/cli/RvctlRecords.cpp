/*
 * Implements "rvctl log" and "rvctl records". "rvctl log" takes a burst of readings from a meter
 * into a numbered record; "rvctl records" lists the records begun. Log parses its arguments, opens
 * a direct session, and sets the meter to one sample per read. With --reconnect it reads the
 * meter's identity, then opens the record for writing. TakeReadings reads through a ReadingSource:
 * SessionSource queries the session, and with --stats a StatisticsSource wraps it to feed panel
 * statistics. With --reconnect, a burst that ends with no reply waits in MeterReconnect and
 * resumes with the count still owed. `committed` sums the readings over every stretch.
 */
#include "desk/cli/Interrupt.h"
#include "desk/cli/LogReconnect.h"
#include "desk/cli/Progress.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/cli/TerminalText.h"
#include "desk/link/DirectSession.h"
#include "desk/panel/LiveStatistics.h"
#include "desk/panel/Reading.h"
#include "desk/records/store/MultipleReadings.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/visa/VisaTypes.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <ostream>

namespace desk::cli {

namespace {

// Upper bound of --count.
constexpr std::int64_t kMaxCount = 1000000000;

// The meter of a burst, reached through one direct session.
class SessionSource final : public ReadingSource {
public:
    // Keeps a reference only, so the session must outlive this source.
    explicit SessionSource(DirectSession& session) : session_(session) {}
    std::optional<std::string> Ask(const std::string& query, std::string& reason) override {
        std::string reply = session_.Query(query);
        // The status is checked after the query, so on failure any reply text is dropped and the
        // session's error becomes the reason.
        if (visa::failed(session_.lastStatus())) {
            reason = session_.error();
            return std::nullopt;
        }
        return reply;
    }

private:
    DirectSession& session_;
};

// Passes the meter's replies on and keeps the panel's running statistics of
// them: a reply without a number is no reading, an overload is counted apart.
class StatisticsSource final : public ReadingSource {
public:
    // Neither the meter nor the statistics are owned; both must outlive this object.
    StatisticsSource(ReadingSource& meter, panel::LiveStatistics& statistics) : meter_(meter), statistics_(statistics) {}
    std::optional<std::string> Ask(const std::string& query, std::string& reason) override {
        std::optional<std::string> reply = meter_.Ask(query, reason);
        if (reply) {
            // The reply is passed on unchanged either way, so TakeReadings sees the same replies
            // with or without --stats. Only a reply with a primary value reaches the statistics.
            const panel::ParsedReading reading = panel::ParseReadingReply(*reply, true);
            if (reading.primary) statistics_.add(0, *reading.primary, reading.secondary);
        }
        return reply;
    }

private:
    ReadingSource& meter_;
    panel::LiveStatistics& statistics_;
};

// The whole text must be a base-10 integer, so "12 ", "+5" and values beyond int64 give nothing. A
// leading "-" is accepted and left to the range checks.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Record and count are filled only after parseLogArguments has checked their ranges.
struct LogArguments {
    std::string resource;
    int record = 0;
    std::int64_t count = 0;
    bool stats = false;
    bool reconnect = false;
};

// Reads "RESOURCE --record N --count C" in any order; on a mistake says what
// is wrong and gives nothing.
std::optional<LogArguments> parseLogArguments(const std::vector<std::string>& args, std::ostream& err) {
    LogArguments parsed;
    std::optional<std::int64_t> record, count;
    // Only the three flags in the test below are tracked, so repeating --reconnect is allowed.
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A second --count would silently override the first: one of each.
        if ((a == "--record" || a == "--count" || a == "--stats") && !given.insert(a).second) {
            err << "rvctl log: " << a << " is given twice\n";
            return std::nullopt;
        }
        if (a == "--record" || a == "--count") {
            if (i + 1 >= args.size()) {
                err << "rvctl log: " << a << " needs a number\n";
                return std::nullopt;
            }
            // The next word is always taken as the value, so "--count --stats" tries "--stats" as
            // a number and is refused.
            const std::string& v = args[++i];
            const auto n = wholeNumber(v);
            if (a == "--record") {
                // Checked against kFirstRecord and kLastRecord while still 64-bit, so a huge value
                // cannot wrap into range.
                if (!n || *n < kFirstRecord || *n > kLastRecord) {
                    err << "rvctl log: the record number must be 1 to 10, not \"" << ShownText(v, kMessageBytes) << "\"\n";
                    return std::nullopt;
                }
                record = n;
            } else {
                if (!n || *n < 1 || *n > kMaxCount) {
                    err << "rvctl log: the count must be a whole number from 1 to " << kMaxCount << ", not \""
                        << ShownText(v, kMessageBytes) << "\"\n";
                    return std::nullopt;
                }
                count = n;
            }
        } else if (a == "--stats") {
            parsed.stats = true;
        } else if (a == "--reconnect") {
            parsed.reconnect = true;
        } else if (a.starts_with("--")) {
            err << "rvctl log: unknown option \"" << ShownText(a, kMessageBytes) << "\"\n";
            return std::nullopt;
        } else if (parsed.resource.empty()) {
            parsed.resource = a;
        } else {
            err << "rvctl log: one resource only (\"" << ShownText(parsed.resource, kMessageBytes) << "\", then \""
                << ShownText(a, kMessageBytes) << "\")\n";
            return std::nullopt;
        }
    }
    // Resource, --record and --count are all required; --stats and --reconnect are optional.
    if (parsed.resource.empty() || !record || !count) {
        err << "rvctl log: needs RESOURCE --record N --count C\n";
        return std::nullopt;
    }
    parsed.record = static_cast<int>(*record);
    parsed.count = *count;
    return parsed;
}

std::string folderMessage(const FolderResult& folder) {
    return std::string(kRecordFolderNotFound) + " (" + ShownText(folder.reason, kMessageBytes) + ")";
}

// What lies at a record's path now, after its writer found the file gone.
std::string whatIsAt(const std::string& path) {
    // Gives one of three answers: no file, the reason the file cannot be opened, or how many
    // readings it holds, e.g. "the file now at P holds 0 readings".
    if (!RecordExists(path)) return "no file is at " + path + " any more";
    db::Connection record;
    if (RecordOutcome opened = OpenRecordForReading(record, path); !opened.ok()) return opened.error;
    const RecordRead<std::int64_t> count = CountReadings(record);
    if (!count.ok()) return path + ": " + count.error;
    return "the file now at " + path + " holds " + std::to_string(count.value) +
           (count.value == 1 ? " reading" : " readings");
}

// The readings a record file holds now, read as any reader would; -1 when it cannot be read.
std::int64_t readingsIn(const std::string& path) {
    // -1 for both a failed open and a failed count. The reconnect wait calls this to compare the
    // file with what was committed.
    db::Connection record;
    if (!OpenRecordForReading(record, path).ok()) return -1;
    const RecordRead<std::int64_t> count = CountReadings(record);
    return count.ok() ? count.value : -1;
}

} // namespace

int CommandLog(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = parseLogArguments(args, err);
    if (!parsed) return 2;
    const std::string name = "record " + std::to_string(parsed->record);

    DirectSession session;
    // The meter is opened first, so an absent meter fails before the record folder is located for
    // writing.
    if (!session.Open(parsed->resource, options.timeoutMs)) {
        err << "rvctl: " << ShownText(session.error(), kMessageBytes) << "\n";
        return 1;
    }
    const FolderResult folder = LocateRecordFolder(FolderUse::Write);
    if (!folder.ok()) {
        err << "rvctl: " << folderMessage(folder) << "\n";
        return 1;
    }
    // One reading per "read?", as the multiple-readings dialog sets the meter.
    if (!session.Write(kSampleCountOne)) {
        err << "rvctl: " << ShownText(parsed->resource, kMessageBytes) << ": " << ShownText(session.error(), kMessageBytes) << "\n";
        return 1;
    }
    // The meter is found again by who it is, wherever it comes back.
    MeterIdentity identity;
    if (parsed->reconnect) {
        // Asked before the record is opened. A failed query or an identity without maker, model
        // and serial ends the command with no record touched.
        const std::string reply = session.Query("*IDN?\n");
        identity = ParseMeterIdentity(reply);
        if (visa::failed(session.lastStatus()) || !identity.known()) {
            err << "rvctl: " << parsed->resource << " gave no identity (maker, model, serial) to find it again by: \""
                << ShownText(reply) << "\"\n";
            return 1;
        }
    }
    RecordWriter writer;
    const OpenRecordResult opened = OpenRecordForWriting(writer, folder.path, parsed->record);
    if (!opened.ok()) {
        err << "rvctl: " << ShownText(opened.error, kMessageBytes) << "\n";
        return 1;
    }
    // An existing record is appended to, not replaced.
    if (opened.existed) err << "rvctl: " << name << " exists; the new readings go after its earlier ones\n";
    // The file's count before this run, taken only with --reconnect. With 40 there and 25
    // committed, the wait expects 65.
    const std::int64_t readingsBefore = parsed->reconnect ? readingsIn(writer.path()) : 0;

    InterruptGuard interrupt;
    ProgressLine progress(err, options.errorIsTerminal, "rvctl log " + name, parsed->count);
    SessionSource sessionMeter(session);
    panel::LiveStatistics statistics;
    StatisticsSource counted(sessionMeter, statistics);
    // The choice is made once; both sources live until the function returns.
    ReadingSource& meter = parsed->stats ? static_cast<ReadingSource&>(counted) : sessionMeter;
    BurstHooks hooks;
    hooks.stopRequested = [] { return InterruptGuard::requested(); };
    std::int64_t committed = 0;  // over every stretch between losses of the meter
    // Adds earlier stretches to the current one. With count 100, after 30 in the first stretch a
    // report of 5 shows 35.
    hooks.committed = [&progress, &committed](std::int64_t done) { progress.update(committed + done); };
    // Built in every case, but Wait is only reached with --reconnect, where the identity was read.
    MeterReconnect reconnect(identity, parsed->resource, options.timeoutMs, err);
    BurstReport report;
    for (;;) {
        // Asks only for what is still owed: 100 minus 30 committed gives 70.
        report = TakeReadings(meter, writer, parsed->count - committed, hooks);
        committed += report.committed;
        // Only a silent meter under --reconnect without Ctrl-C goes round again; every other end
        // leaves the loop.
        if (report.end != BurstReport::End::NoReply || !parsed->reconnect || InterruptGuard::requested()) break;
        // The progress line is closed so that the reconnect messages on err start on their own
        // line.
        progress.finish();
        const std::string recordPath = writer.path();
        // A false return, whether from a stop or a failed wait, is reported as Stopped.
        if (!reconnect.Wait(session, hooks.stopRequested, [&recordPath] { return readingsIn(recordPath); },
                            readingsBefore + committed)) {
            report.end = BurstReport::End::Stopped;
            break;
        }
    }
    // From here the report carries the total of all stretches, not just the last one.
    report.committed = committed;
    // A read cut short by Ctrl-C is a stop, not a silent meter.
    if (report.end == BurstReport::End::NoReply && InterruptGuard::requested()) report.end = BurstReport::End::Stopped;
    progress.finish();
    // The path is read before Close, since it comes from the writer.
    const std::string path = writer.path();
    writer.Close();

    const std::string taken = std::to_string(report.committed) + (report.committed == 1 ? " reading" : " readings");
    // Returns 1 without the usual "committed to" line, so those rows are never reported as stored
    // in the record.
    if (report.end == BurstReport::End::StoreFailed && report.moved) {
        // The rows went into a file that is no longer the record: never claimed as stored.
        err << "rvctl: " << ShownText(report.error, kMessageBytes) << "; " << taken << " had been committed before that was found, and "
            << ShownText(whatIsAt(path), kMessageBytes) << "\n";
        return 1;
    }
    // Printed for every other end, failures included, so the reader learns how much stays in the
    // record.
    out << taken << " committed to " << name << " (" << Printable(path) << ")\n";
    if (parsed->stats) {
        const auto lines = panel::SummaryLines(statistics);
        if (lines.empty()) out << "No readings for statistics\n";
        for (const std::string& line : lines) out << line << "\n";
    }
    switch (report.end) {
    case BurstReport::End::Done:
        return 0;
    case BurstReport::End::Stopped:
        err << "rvctl: interrupted; every reading committed so far stays in " << name << "\n";
        return 128 + InterruptGuard::signalNumber();
    case BurstReport::End::NoReply:
        err << "rvctl: " << ShownText(parsed->resource, kMessageBytes) << " did not answer \"read?\" (" << report.error
            << "); the readings taken before stay in " << name << "\n";
        return 1;
    case BurstReport::End::NoReading:
        err << "rvctl: " << ShownText(parsed->resource, kMessageBytes) << " answered \"read?\" with \"" << ShownText(report.reply)
            << "\", which holds no reading; nothing was stored for it, and the readings taken before stay in "
            << name << "\n";
        return 1;
    case BurstReport::End::StoreFailed:
        err << "rvctl: " << ShownText(report.error, kMessageBytes) << "\n";
        return 1;
    }
    // Reached only for an End value not listed above.
    return 1;
}

// Prints the labels of the records begun to out and each listing problem to err. It returns 1 when
// there is any problem, even if records were listed. The "No records were found." notice appears
// only when both lists are empty, with status 0.
int CommandRecords(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "rvctl records: takes no arguments\n";
        return 2;
    }
    const FolderResult folder = LocateRecordFolder(FolderUse::Read);
    if (!folder.ok()) {
        err << "rvctl: " << folderMessage(folder) << "\n";
        return 1;
    }
    const RecordListing listing = ListStartedRecords(folder.path);
    for (const auto& record : listing.records) out << record.label << "\n";
    for (const auto& problem : listing.problems) err << "rvctl: " << ShownText(problem, kMessageBytes) << "\n";
    if (listing.records.empty() && listing.problems.empty()) err << "No records were found.\n";
    return listing.problems.empty() ? 0 : 1;
}

} // namespace desk::cli
