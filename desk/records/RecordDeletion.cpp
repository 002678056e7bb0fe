/*
 * Deletes a record only if the exclusive flock on its lock file can be taken at once: a lock held
 * elsewhere gives InUse with no text, a failure to open or lock gives Failed with the system's
 * text, and otherwise DeleteRecord runs while the lock is held.
 */
#include "desk/records/RecordDeletion.h"

#include "desk/records/RecordFolder.h"
#include "desk/records/RecordNames.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace desk {

std::string RecordLockPath(const std::string& recordPath) { return recordPath + ".lock"; }

DeleteOutcome DeleteRecordIfUnused(const std::string& folder, int recordNumber) {
    DeleteOutcome outcome;
    const std::string lockPath = RecordLockPath(RecordFilePath(folder, recordNumber));
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        outcome.end = DeleteOutcome::End::Failed;
        outcome.error = lockPath + ": " + std::strerror(errno);
        return outcome;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved first because close may change it.
        const int error = errno;
        ::close(fd);
        // Only EWOULDBLOCK counts as InUse.
        outcome.end = error == EWOULDBLOCK ? DeleteOutcome::End::InUse : DeleteOutcome::End::Failed;
        if (outcome.end == DeleteOutcome::End::Failed) outcome.error = lockPath + ": " + std::strerror(error);
        return outcome;
    }
    const RecordOutcome deleted = DeleteRecord(folder, recordNumber);
    ::close(fd);  // releases the lock
    if (!deleted.ok()) {
        outcome.end = DeleteOutcome::End::Failed;
        outcome.error = deleted.error;
    }
    return outcome;
}

} // namespace desk
