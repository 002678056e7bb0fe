#include "cellpump/host/RunPresence.h"

#include "platform/sheet/Workbook.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace cellpump::host {

RunPresence::RunPresence() {
    // The lock folder of the workbooks is the runtime folder of the suite.
    const std::string folder = std::filesystem::path(sheet::WorkbookLockPath("/")).parent_path().string();
    fd_ = ::open((folder + "/cellpump-runs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    alone_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    ::flock(fd_, LOCK_SH | LOCK_NB);
}

RunPresence::~RunPresence() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace cellpump::host
