/*
 * Takes an exclusive, non-blocking flock on "<workbook>.lock" and holds it until the destructor
 * closes the descriptor; on failure fd_ stays -1 and problem_ tells why.
 */
#include "cellpump/host/WorkbookLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cellpump::host {

WorkbookLock::WorkbookLock(const std::string& workbook) {
    const std::string path = workbook + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        problem_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    // EWOULDBLOCK means another open descriptor holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem_ = errno == EWOULDBLOCK ? "another program is writing " + workbook
                                        : "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

WorkbookLock::~WorkbookLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace cellpump::host
