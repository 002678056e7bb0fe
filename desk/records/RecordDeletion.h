#pragma once
// Deleting a record only while nobody writes it. Every writer of a record
// holds an exclusive advisory lock (flock) on "<record file>.lock" for as
// long as it writes; the delete takes that lock without waiting, so a record
// that the panel, a burst or another program is writing is refused, and no
// writer can start on it while the file goes.
#include "desk/records/RecordOutcome.h"

#include <string>

namespace desk {

// The side file whose lock marks a record as being written.
std::string RecordLockPath(const std::string& recordPath);

struct DeleteOutcome {
    enum class End { Deleted, InUse, Failed };
    End end = End::Deleted;
    std::string error;  // for Failed: the system's text
};

// Deletes record `recordNumber` of `folder` (with its journal files) unless
// a writer holds it. The lock file itself stays: removing it could let two
// writers lock two different files of the same name.
DeleteOutcome DeleteRecordIfUnused(const std::string& folder, int recordNumber);

} // namespace desk
