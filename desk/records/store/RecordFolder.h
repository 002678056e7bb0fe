#pragma once
// The record folder and the files in it. The folder is found from the current
// directory: a path that holds the capital letters "DB" anywhere is the record
// folder itself; any other gets "/DB" appended. The folder is then made the
// current directory, so later look-ups find "DB" in the path and keep it.
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordOutcome.h"
#include "platform/ui/Prompter.h"

#include <optional>
#include <string>
#include <string_view>

namespace desk {

inline constexpr char kRecordFolderNotFound[] = "Database working folder not found.";

// The captions each caller shows the folder message with.
namespace record_caption {
inline constexpr char kLoggingStart[] = "Database folder check";
inline constexpr char kChartOpening[] = "Database check";
inline constexpr char kChartDrawing[] = "DrawRecord Database folder check";
inline constexpr char kModeDialog[] = "Database check";
inline constexpr char kRecordViewer[] = "RecordView Database folder check";
inline constexpr char kMultipleReadings[] = "Vire2V Database folder check";
} // namespace record_caption

enum class FolderUse {
    Read,   // the folder must exist
    Write,  // a missing folder is made (its parent must exist)
};

struct FolderResult {
    std::string path;    // the record folder, when found
    std::string reason;  // why it could not be entered (the system's text)
    bool ok() const { return reason.empty(); }
};

// The record folder that belongs to the directory `current`: the directory
// itself when its path already names a DB folder, else its DB subfolder.
std::string RecordFolderOf(const std::string& current);

// The record folder of the current directory, made the current directory.
// There is no limit on the length of the path.
FolderResult LocateRecordFolder(FolderUse use);

// The same, telling the user "Database working folder not found." under the
// caller's caption when the folder cannot be entered.
std::optional<std::string> RecordFolder(ui::Prompter& prompter, std::string_view caption,
                                        FolderUse use = FolderUse::Read);

// Whether something exists at the path (a link counts, even a dangling one).
bool RecordExists(const std::string& path);

// What is at a record's path, found without opening it and without following
// a link: only a regular file is ever opened as a record, so a FIFO, a device
// or a link named like a record can neither hang nor redirect a reader or a
// writer.
struct RecordFileKind {
    enum Kind { Missing, Regular, Other } kind = Missing;
    std::string what;  // for Other: "a FIFO", "a symbolic link", ...
};
RecordFileKind InspectRecordFile(const std::string& path);

// Removes a record file with the journal files beside it, so the number can be
// used again. A record that a writer holds (the panel, the multiple-readings
// dialog or rvctl, in this program or another) is not deleted. On failure the
// file stays and the outcome's message says why, naming the record.
RecordOutcome DeleteRecord(const std::string& folder, RecordNumber recordNumber);

// Removes journal files left beside a record file that no longer exists, so a
// fresh record of that number does not pick up pages of the old one.
void RemoveOrphanJournals(const std::string& recordPath);

} // namespace desk
