#pragma once
// The one-writer rule of a record file. A writer holds an exclusive advisory
// lock on a side file next to its record ("DBfile_DB4.db.lock") for as long
// as it writes, so the panel, the multiple-readings dialog and rvctl, in one
// process or in several, never append to the same record at once. Readers
// and the sqlite3 shell do not look at the side file and are not held up.
//
// The holder writes its process number and program name into the side file,
// so a refused writer can say who has the record.
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordOutcome.h"

#include <string>

namespace desk {

class RecordLock {
public:
    RecordLock() = default;
    ~RecordLock() { Release(); }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // Takes the lock of the record file at `recordPath` without waiting. When
    // another writer holds it the outcome names the record and the holder.
    RecordOutcome Acquire(const std::string& recordPath, RecordNumber recordNumber);
    bool held() const { return fd_ >= 0; }
    void Release();
    // Takes the side file away while still holding it (the record itself is
    // gone), then releases.
    void RemoveAndRelease();

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace desk
