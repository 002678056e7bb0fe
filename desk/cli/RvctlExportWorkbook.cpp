/*
 * Implements "rvctl export N FILE.xlsx". It checks the record number and makes FILE absolute,
 * because locating the record folder changes the current directory. It then runs
 * ExportRecordToWorkbook with a progress hook. The hook builds its progress line on the first
 * call, once the total is known, and reports a stop request after Ctrl-C. Exit status is 2 for
 * wrong arguments, 1 for a failed export, 128 plus the signal number after an interrupt, and 0
 * after a summary on out.
 */
#include "desk/cli/RvctlExportWorkbook.h"

#include "desk/cli/Interrupt.h"
#include "desk/cli/Progress.h"
#include "desk/cli/TerminalText.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/views/RecordWorkbook.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>

namespace desk::cli {

int CommandExportWorkbook(const Options& options, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
    // Exactly the record number and the file name; no options are taken here.
    if (args.size() != 2) {
        err << "rvctl export: needs N FILE.xlsx\n";
        return 2;
    }
    int record = 0;
    const std::string& n = args[0];
    // The end-pointer test rejects trailing text, so "3x" fails. from_chars also rejects a leading
    // "+" or space, and gives result_out_of_range for numbers too big for int. "03" is accepted as
    // 3.
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), record);
    if (ec != std::errc{} || end != n.data() + n.size() || !IsRecordNumber(record)) {
        err << "rvctl export: the record number must be 1 to 10, not \"" << n << "\"\n";
        return 2;
    }
    // Locating the record folder changes the current directory: a relative
    // FILE names a place in the directory the command was started in.
    std::error_code pathError;
    // Uses the error_code overload, so a bad path becomes a message and status 1 instead of an
    // exception.
    const std::string target = std::filesystem::absolute(args[1], pathError).string();
    if (pathError) {
        err << "rvctl export: " << ShownText(args[1], kMessageBytes) << ": " << pathError.message() << "\n";
        return 1;
    }
    const FolderResult folder = LocateRecordFolder(FolderUse::Read);
    if (!folder.ok()) {
        err << "rvctl: " << kRecordFolderNotFound << " (" << ShownText(folder.reason, kMessageBytes) << ")\n";
        return 1;
    }
    // The guard lives until the function returns, covering the whole export.
    InterruptGuard interrupt;
    std::optional<ProgressLine> progress;
    WorkbookExportHooks hooks;
    hooks.progress = [&](std::int64_t done, std::int64_t total) {
        // Built lazily, so an export that never calls the hook leaves no progress line on err.
        if (!progress) progress.emplace(err, options.errorIsTerminal, "rvctl export record " + std::to_string(record), total);
        progress->update(done);
        return !InterruptGuard::requested();
    };
    const WorkbookExportReport report = ExportRecordToWorkbook(folder.path, record, target, hooks);
    // Finished before any message, so the message does not share a line with the progress text.
    if (progress) progress->finish();
    if (!report.ok()) {
        err << "rvctl: " << ShownText(report.error, kMessageBytes) << "\n";
        // Checked only after a failure, so an export that completed despite a late Ctrl-C still
        // reports success.
        if (InterruptGuard::requested()) {
            err << "rvctl: interrupted; " << ShownText(args[1], kMessageBytes) << " was not written\n";
            return 128 + InterruptGuard::signalNumber();
        }
        return 1;
    }
    out << report.readings << (report.readings == 1 ? " reading" : " readings") << " of record " << record
        << " written to " << ShownText(args[1], kMessageBytes);
    // A bucket size above 1 means the chart was thinned. With 10, each chart point pair is the
    // lowest and highest of 10 readings.
    if (report.bucketSize > 1)
        out << "; the chart shows the lowest and highest of every " << report.bucketSize << " readings ("
            << report.chartPoints << " points, sheet \"Chart data\")";
    out << "\n";
    return 0;
}

}  // namespace desk::cli
