#include "desk/records/store/RecordLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace desk {

namespace {

std::string recordName(RecordNumber n) { return "Record " + std::to_string(n); }

// Who holds the lock, from what the holder wrote: "rvctl (process 4242)".
// Only printable characters are kept: the file may hold anything.
std::string holderOf(int fd) {
    char buffer[160];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return "another program";
    std::string text(buffer, static_cast<std::size_t>(n));
    text = text.substr(0, text.find('\n'));
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos || blank == 0) return "another program";
    const std::string pid = text.substr(0, blank);
    std::string program;
    for (char c : text.substr(blank + 1))
        if (c > ' ' && c < 0x7f) program += c;
    if (pid.find_first_not_of("0123456789") != std::string::npos || program.empty()) return "another program";
    return program + " (process " + pid + ")";
}

} // namespace

RecordOutcome RecordLock::Acquire(const std::string& recordPath, RecordNumber recordNumber) {
    Release();
    const std::string lockPath = RecordLockPath(recordPath);
    const std::string name = recordName(recordNumber);
    // A deleter removes the side file while holding it; whoever opened the old
    // file meanwhile finds it gone after locking, and tries again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        // Another user's side file: locking needs no write access to it.
        int error = errno;
        if (fd < 0 && error == EACCES) {
            fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno != ENOENT) error = errno;
        }
        if (fd < 0) {
            if (error == ELOOP) return {name + ": " + lockPath + " is a symbolic link, not a lock file"};
            return {name + ": cannot make its lock file " + lockPath + ": " + std::strerror(error)};
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return {name + ": " + lockPath + " is not a regular file, so the record cannot be locked"};
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            std::string outcome = error == EWOULDBLOCK
                                      ? name + " is already being written by " + holderOf(fd) + "."
                                      : name + ": cannot lock " + lockPath + ": " + std::strerror(error);
            ::close(fd);
            return {outcome};
        }
        struct stat named {};
        if (::lstat(lockPath.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string holder = std::to_string(::getpid()) + " " + program_invocation_short_name + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.data(), holder.size(), 0) < 0) {
            // The lock is what counts; the holder's name is a courtesy.
        }
        fd_ = fd;
        path_ = lockPath;
        return {};
    }
    return {name + ": the lock file " + lockPath + " keeps being replaced"};
}

void RecordLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
    fd_ = -1;
    path_.clear();
}

void RecordLock::RemoveAndRelease() {
    if (fd_ >= 0) ::unlink(path_.c_str());
    Release();
}

} // namespace desk
