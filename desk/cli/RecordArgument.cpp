/*
 * Turns the record argument of the reading commands into an open record. It parses and checks the
 * number, locates the record folder, opens the record file once for reading, and reads its start
 * date to build the label. Each failure writes one message and leaves status as the exit status to
 * return. StartFolderPath has to run before OpenRecordArgument, because locating the folder moves
 * the current directory.
 */
#include "desk/cli/RecordArgument.h"

#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/cli/TerminalText.h"

#include <charconv>
#include <filesystem>
#include <ostream>

namespace desk::cli {

std::optional<OpenedRecord> OpenRecordArgument(const std::string& command, const std::string& numberText,
                                               std::ostream& err, int& status) {
    int number = 0;
    // from_chars must consume the whole text: "3x", " 3" and an empty argument are refused with
    // status 2, as is any number IsRecordNumber rejects.
    const auto [end, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
    if (ec != std::errc{} || end != numberText.data() + numberText.size() || !IsRecordNumber(number)) {
        err << "rvctl " << command << ": the record number must be 1 to 10, not \"" << ShownText(numberText, kMessageBytes) << "\"\n";
        status = 2;
        return std::nullopt;
    }
    // Every later failure concerns the folder or the record, not the argument, so the status from
    // here on is 1.
    status = 1;
    const FolderResult folder = LocateRecordFolder(FolderUse::Read);
    if (!folder.ok()) {
        err << "rvctl: " << kRecordFolderNotFound << " (" << ShownText(folder.reason, kMessageBytes) << ")\n";
        return std::nullopt;
    }
    // One connection for the label and the reading: each open and close of
    // a record costs its journal files being made and removed.
    const std::string path = RecordFilePath(folder.path, number);
    const auto notStarted = [&] {
        err << "rvctl: record " << number << " has not been started (" << Printable(path) << ")\n";
        return std::nullopt;
    };
    // A missing file and a file without a start date get the same "not started" message.
    if (!RecordExists(path)) return notStarted();
    OpenedRecord opened;
    opened.number = number;
    if (RecordOutcome o = OpenRecordForReading(opened.connection, path); !o.ok()) {
        err << "rvctl: Record " << number << ": " << ShownText(o.error, kMessageBytes) << "\n";
        return std::nullopt;
    }
    const auto started = ReadStartDate(opened.connection);
    if (!started.ok()) {
        err << "rvctl: Record " << number << " (" << Printable(path) << "): " << ShownText(started.error, kMessageBytes)
            << "\n";
        return std::nullopt;
    }
    // The file opened, but no start date means the record was never started.
    if (!started.value) return notStarted();
    opened.label = RecordLabel(number, *started.value);
    return opened;
}

bool StartFolderPath(std::string& path, std::ostream& err) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // An empty path is refused even when absolute() succeeds on it. The message is ec's text on an
    // error, otherwise "no file name was given".
    if (ec || path.empty()) {
        err << "rvctl: " << ShownText(path, kMessageBytes) << ": " << (ec ? ec.message() : "no file name was given") << "\n";
        return false;
    }
    // The caller's path is replaced only on success: "out.png" given in /work becomes
    // "/work/out.png".
    path = absolute.string();
    return true;
}


} // namespace desk::cli
