// Reading records from the command line: text export, statistics and range
// search, each the same as the record dialogs give.
// They only read, so they work on a record that is being written.
#include "desk/cli/Interrupt.h"
#include "desk/cli/Progress.h"
#include "desk/cli/TerminalText.h"
#include "desk/cli/RecordArgument.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/app/MeasurementTables.h"
#include "desk/records/views/CsvExport.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/views/RecordGrid.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/views/StampStatistics.h"
#include "desk/records/views/StatisticsQuery.h"
#include "platform/files/OutputFile.h"


#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>

namespace desk::cli {


// Exports a record as CSV to a file, or to standard output when FILE is "-". "--precise" may stand
// anywhere. Any other word beginning "--" is refused, while "-" itself is kept as a plain
// argument.
int CommandExport(const Options& options, const std::vector<std::string>& allArgs, std::ostream& out,
                  std::ostream& err) {
    std::vector<std::string> args;
    bool precise = false;
    for (const std::string& a : allArgs) {
        if (a == "--precise") precise = true;
        else if (a.starts_with("--")) {
            err << "rvctl export: unknown option \"" << a << "\"\n";
            return 2;
        } else args.push_back(a);
    }
    if (args.size() != 2) {
        err << "rvctl export: needs N FILE.csv [--precise] (- for standard output)\n";
        return 2;
    }
    // Locating the record folder changes the current directory: a relative
    // FILE names a place in the directory the command was started in.
    std::string target = args[1];
    // A file target is resolved against the start directory before OpenRecordArgument locates the
    // record folder; standard output needs no path.
    if (!files::IsStandardOutput(target) && !StartFolderPath(target, err)) return 1;
    int status = 0;
    // When no record comes back, OpenRecordArgument has printed the reason and set status, which
    // is returned as is.
    auto record = OpenRecordArgument("export", args[0], err, status);
    if (!record) return status;
    CsvExportReport report;
    CsvExportHooks hooks;
    hooks.preciseTimes = precise;
    if (files::IsStandardOutput(target)) {
        // Returns false with a message once the stream fails, for example when the reader of a
        // pipe has gone away.
        const CsvSink sink = [&out](std::string_view bytes, std::string& error) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (out.good()) return true;
            error = "cannot write to standard output";
            return false;
        };
        report = WriteRecordCsv(record->connection, record->label, sink, hooks);
        // Flushed whatever the report says, so bytes already written reach the reader.
        out.flush();
    } else {
        // Begins with total 0, because the total is only known once the export runs; each hook
        // call sets it again.
        ProgressLine progress(err, options.errorIsTerminal, "rvctl export record " + args[0], 0);
        hooks.progress = [&progress](std::int64_t done, std::int64_t total) {
            progress.setTotal(total);
            progress.update(done);
            return !InterruptGuard::requested();
        };
        report = ExportRecordCsv(record->connection, record->label, target, hooks);
        progress.finish();
    }
    // Tested before Failed, so an interrupt wins over a failure it may have caused.
    if (report.end == CsvExportReport::End::Cancelled || InterruptGuard::requested()) {
        err << "rvctl: interrupted; " << ShownText(args[1], kMessageBytes) << " was not written\n";
        return 128 + InterruptGuard::signalNumber();
    }
    if (report.end == CsvExportReport::End::Failed) {
        err << "rvctl: " << ShownText(report.error, kMessageBytes) << "\n";
        return 1;
    }
    // No data is a notice only; the status stays 0.
    if (report.end == CsvExportReport::End::NoData) err << "rvctl: No data in file (record " << args[0] << ")\n";
    // Also only a warning: the CSV is written with those fields empty and the status stays 0.
    if (report.unstamped)
        err << "rvctl: record " << args[0]
            << " was made before time stamps were kept; its LocalDateTime fields are empty\n";
    return 0;
}

// Prints count, max, min and average as four "name value" lines. It then prints the time-stamp
// lines when the record keeps stamps.
int CommandStats(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "rvctl stats: needs N\n";
        return 2;
    }
    int status = 0;
    auto record = OpenRecordArgument("stats", args[0], err, status);
    if (!record) return status;
    auto statistics = QueryStatistics(record->connection);
    if (!statistics.ok()) {
        err << "rvctl: record " << args[0] << ": " << ShownText(statistics.error, kMessageBytes) << "\n";
        return 1;
    }
    const StatisticsTexts texts = FormatStatistics(statistics.value);
    out << "count " << texts.count << "\n"
        << "max " << texts.maximum << "\n"
        << "min " << texts.minimum << "\n"
        << "average " << texts.average << "\n";
    // Records that keep time stamps also tell when and how fast they were taken.
    const auto span = ReadStampSpan(record->connection);
    // A failure here returns 1 even though the four statistics lines were already printed.
    if (!span.ok()) {
        err << "rvctl: record " << args[0] << ": " << span.error << "\n";
        return 1;
    }
    // An empty span means the record keeps no stamps, so nothing more is printed.
    if (span.value)
        for (const std::string& line : StampSpanLines(*span.value)) out << line << "\n";
    return 0;
}

// Lists the readings of record N that fall within LOW and HIGH. The bounds are checked before the
// record is opened, so a bad range never opens the file.
int CommandSearch(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 3) {
        err << "rvctl search: needs N LOW HIGH\n";
        return 2;
    }
    const SearchBounds bounds = CheckSearchBounds(args[1], args[2]);
    if (bounds.problem == SearchBounds::Problem::NotFinite) {
        err << "rvctl search: Please input a valid value. (LOW and HIGH must be finite numbers)\n";
        return 2;
    }
    // An empty bound gets "Please input a valid value."; any other problem, such as HIGH not above
    // LOW, gets "Please re-enter the value."
    if (bounds.problem != SearchBounds::Problem::None) {
        err << "rvctl search: " << (bounds.problem == SearchBounds::Problem::Empty ? "Please input a valid value."
                                                                                   : "Please re-enter the value.")
            << " (HIGH must be above LOW)\n";
        return 2;
    }
    int status = 0;
    auto record = OpenRecordArgument("search", args[0], err, status);
    if (!record) return status;
    auto found = SearchReadings(record->connection, bounds.above, bounds.below);
    if (!found.ok()) {
        err << "rvctl: record " << args[0] << ": " << ShownText(found.error, kMessageBytes) << "\n";
        return 1;
    }
    // Numbers the matches from 1 in the order found. Each line holds four tab-separated columns:
    // number, value, second value and time.
    std::int64_t row = 0;
    for (const StoredReading& r : found.value.readings)
        out << ++row << '\t' << FormatGridValue(r.value, GridColumn::Value) << '\t'
            << FormatGridValue(r.secondValue, GridColumn::SecondValue) << '\t' << FormatGridTime(r.time) << '\n';
    // The list was cut at kSearchLimit matches; this is a notice and the status stays 0.
    if (found.value.capped) err << "rvctl: Please narrow the searching range. (the first " << kSearchLimit
                                << " matches are listed)\n";
    return 0;
}

} // namespace desk::cli
