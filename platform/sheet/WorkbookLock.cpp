#include "platform/sheet/WorkbookLock.h"

#include "platform/sheet/Workbook.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace sheet {
namespace {

std::mutex heldMutex;
std::multiset<std::string>& HeldLockFiles() {
    static std::multiset<std::string> held;
    return held;
}

// "rvctl (process 123)" from a lock file's contents "123 rvctl".
std::string HolderOf(int fd) {
    char text[256] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "another program";
    std::string line(text, static_cast<std::size_t>(n));
    if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end);
    // Only printable ASCII: any program may have written the file.
    std::erase_if(line, [](char c) { return c < 32 || c > 126; });
    const auto space = line.find(' ');
    if (space == std::string::npos || space + 1 >= line.size()) return "another program";
    return line.substr(space + 1) + " (process " + line.substr(0, space) + ")";
}

}  // namespace

WorkbookLock::WorkbookLock(const std::string& workbook) : lockFile_(WorkbookLockPath(workbook)) {
    // A holder removes the file when it lets go: a lock taken on a file that
    // was removed meanwhile is no lock, so take it again on the new file.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            problem_ = "cannot open the lock " + lockFile_ + " of " + workbook + ": " + std::strerror(errno);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            problem_ = error == EWOULDBLOCK ? HolderOf(fd) + " is writing " + workbook
                                            : "cannot lock " + workbook + ": " + std::strerror(error);
            ::close(fd);
            return;
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(lockFile_.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string holder = std::to_string(::getpid()) + " " + program_invocation_short_name + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.data(), holder.size(), 0) < 0) {
            // The lock is what counts; the holder's name is a courtesy.
        }
        fd_ = fd;
        std::lock_guard lock(heldMutex);
        HeldLockFiles().insert(lockFile_);
        return;
    }
    problem_ = "the lock " + lockFile_ + " of " + workbook + " keeps being replaced";
}

WorkbookLock::~WorkbookLock() {
    if (fd_ < 0) return;
    {
        std::lock_guard lock(heldMutex);
        HeldLockFiles().erase(HeldLockFiles().find(lockFile_));
    }
    // Removed while still locked: a writer waiting on the old file finds it
    // gone and takes a new one.
    ::unlink(lockFile_.c_str());
    ::close(fd_);
}

bool WorkbookLock::HeldHere(const std::string& workbook) {
    const std::string file = WorkbookLockPath(workbook);
    std::lock_guard lock(heldMutex);
    return HeldLockFiles().count(file) > 0;
}

}  // namespace sheet
