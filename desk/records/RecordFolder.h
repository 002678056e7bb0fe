#pragma once
// The record folder and the files in it. The folder is found from the current
// directory: a path that holds the capital letters "DB" anywhere is the record
// folder itself; any other gets "/DB" appended. The folder is then made the
// current directory, so later look-ups find "DB" in the path and keep it.
#include "desk/records/RecordOutcome.h"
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

// The record folder of the current directory, made the current directory.
// There is no limit on the length of the path.
FolderResult LocateRecordFolder(FolderUse use);

// The same, telling the user "Database working folder not found." under the
// caller's caption when the folder cannot be entered.
std::optional<std::string> RecordFolder(ui::Prompter& prompter, std::string_view caption,
                                        FolderUse use = FolderUse::Read);

// Whether something exists at the path.
bool RecordExists(const std::string& path);

// Removes a record file with the journal files beside it, so the number can be
// used again. On failure the file stays and the outcome says why.
RecordOutcome DeleteRecord(const std::string& folder, int recordNumber);

// Removes journal files left beside a record file that no longer exists, so a
// fresh record of that number does not pick up pages of the old one.
void RemoveOrphanJournals(const std::string& recordPath);

} // namespace desk
