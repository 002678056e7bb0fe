/*
 * Finds and enters the record folder, and inspects or removes record files and their -wal and -shm
 * journals. LocateRecordFolder changes the process's current directory, so it must run before any
 * path relative to that folder is used; RecordFolder wraps it with a message to the user.
 * DeleteRecord holds a RecordLock while it removes the file and its journals. RemoveOrphanJournals
 * clears the journals only when their record file is gone.
 */
#include "desk/records/store/RecordFolder.h"

#include "desk/records/store/RecordLock.h"
#include "desk/records/store/RecordNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace desk {

std::string RecordFolderOf(const std::string& current) {
    // Any "DB" in the path counts: "/home/x/DBtools" is kept as it is, while "/home/x" becomes
    // "/home/x/DB".
    if (current.find("DB") != std::string::npos) return current;
    return current + (current.ends_with('/') ? "DB" : "/DB");
}

FolderResult LocateRecordFolder(FolderUse use) {
    FolderResult result;
    std::error_code ec;
    const std::string current = std::filesystem::current_path(ec).string();
    if (ec) {
        result.reason = "cannot read the current directory: " + ec.message();
        return result;
    }
    const std::string folder = RecordFolderOf(current);
    // Only Write creates the folder; an existing one (EEXIST) is accepted, and the 0777 mode is
    // narrowed by the process umask.
    if (use == FolderUse::Write && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        result.reason = folder + ": " + std::strerror(errno);
        return result;
    }
    // With Read, a missing folder fails here, and the system's text becomes the reason.
    if (::chdir(folder.c_str()) != 0) {
        result.reason = folder + ": " + std::strerror(errno);
        return result;
    }
    result.path = folder;
    return result;
}

std::optional<std::string> RecordFolder(ui::Prompter& prompter, std::string_view caption, FolderUse use) {
    FolderResult found = LocateRecordFolder(use);
    if (!found.ok()) {
        prompter.ask(kRecordFolderNotFound, std::string(caption), ui::PromptIcon::None, ui::PromptButtons::Ok);
        return std::nullopt;
    }
    return found.path;
}

bool RecordExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

RecordFileKind InspectRecordFile(const std::string& path) {
    RecordFileKind found;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return found;
    if (S_ISREG(st.st_mode)) {
        found.kind = RecordFileKind::Regular;
        return found;
    }
    found.kind = RecordFileKind::Other;
    if (S_ISFIFO(st.st_mode)) found.what = "a FIFO";
    else if (S_ISLNK(st.st_mode)) found.what = "a symbolic link";
    else if (S_ISDIR(st.st_mode)) found.what = "a folder";
    else if (S_ISSOCK(st.st_mode)) found.what = "a socket";
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) found.what = "a device";
    else found.what = "not a regular file";
    return found;
}

namespace {

// Removes one file; a file that is not there counts as removed.
bool removeFile(const std::string& path, std::string& reason) {
    // ENOENT counts as success, so a journal that was never created does not make the deletion
    // fail.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    reason = path + ": " + std::strerror(errno);
    return false;
}

} // namespace

RecordOutcome DeleteRecord(const std::string& folder, RecordNumber recordNumber) {
    RecordOutcome outcome;
    if (!IsRecordNumber(recordNumber)) {
        outcome.error = "there is no record " + std::to_string(recordNumber);
        return outcome;
    }
    const std::string path = RecordFilePath(folder, recordNumber);
    if (!RecordExists(path)) {
        outcome.error = "record " + std::to_string(recordNumber) + " does not exist";
        return outcome;
    }
    // Held through the removal, so no writer can start on the file meanwhile.
    RecordLock lock;
    // Acquire fails when a writer holds the record; its message gets the reason for refusing the
    // deletion appended.
    if (RecordOutcome locked = lock.Acquire(path, recordNumber); !locked.ok()) {
        outcome.error = locked.error + " It cannot be deleted while it is written.";
        return outcome;
    }
    std::string reason;
    if (!removeFile(path, reason)) {
        outcome.error = "cannot delete record " + std::to_string(recordNumber) + ": " + reason;
        return outcome;
    }
    // A failed journal removal only sets the error, and the loop goes on, so the outcome can carry
    // a message even though the record file is already gone; a later failure overwrites an earlier
    // message.
    for (const char* suffix : {"-wal", "-shm"}) {
        if (!removeFile(path + suffix, reason))
            outcome.error = "record " + std::to_string(recordNumber) + " was deleted, but not its journal " + reason;
    }
    // Runs even when a journal could not be removed, because the record file itself is already
    // deleted.
    lock.RemoveAndRelease();
    return outcome;
}

void RemoveOrphanJournals(const std::string& recordPath) {
    if (RecordExists(recordPath)) return;
    // Only journal files: anything else of that name is someone else's.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string journal = recordPath + suffix;
        // The lstat-based check means a link named like a journal is neither followed nor removed;
        // the result of unlink is not checked.
        if (InspectRecordFile(journal).kind == RecordFileKind::Regular) ::unlink(journal.c_str());
    }
}

} // namespace desk
