/*
 * Keeps one growing file open under an exclusive flock and appends records at a tracked end
 * offset. open checks the name, opens without following links, confirms a regular file and takes
 * the lock without waiting; only then does it empty a created file. append writes with pwrite from
 * size_, which advances only once the whole record is written. sync makes the data durable with
 * fdatasync, and remove unlinks the file while the lock is still held. close drops the descriptor
 * and, with it, the lock.
 */
#include "platform/files/AppendFile.h"

#include "platform/files/OutputFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace files {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// A new directory entry survives a power cut only once its folder is synced.
void SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // An empty parent, as for a bare file name, means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AppendFile::~AppendFile() { close(); }

bool AppendFile::open(const std::string& path, Mode mode, std::string* problem) {
    close();
    if (std::string wrong = OutputTargetProblem(path); !wrong.empty()) {
        *problem = wrong;
        return false;
    }
    // O_NONBLOCK keeps the open from hanging on a FIFO planted at the name; it is cleared again
    // once a regular file is confirmed.
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (mode == Mode::Create ? O_CREAT : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        *problem = path + ": " + Reason(errno);
        return false;
    }
    struct stat st {};
    // fstat on the opened descriptor checks the object actually opened, not whatever the name may
    // point to later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *problem = path + ": is not a regular file";
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        *problem = error == EWOULDBLOCK ? path + ": is in use by another program" : path + ": " + Reason(error);
        ::close(fd);
        return false;
    }
    // Emptied only once it is ours: a holder's records are never cut away.
    if (mode == Mode::Create && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        *problem = path + ": " + Reason(errno);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    path_ = path;
    // size_ is the offset every append writes at; for an existing file it starts at the current
    // length.
    size_ = mode == Mode::Create ? 0 : static_cast<std::uint64_t>(st.st_size);
    if (mode == Mode::Create) SyncFolderOf(path);
    return true;
}

bool AppendFile::readAll(std::string* contents, std::string* problem) const {
    contents->clear();
    if (fd_ < 0) {
        *problem = path_ + ": the file is not open";
        return false;
    }
    char buffer[65536];
    // pread at an explicit offset reads from the start without moving the file position, and an
    // EINTR retries the same read.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            *problem = path_ + ": " + Reason(errno);
            return false;
        }
        if (n == 0) return true;
        contents->append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool AppendFile::append(std::string_view bytes, std::string* problem) {
    if (fd_ < 0) {
        *problem = path_ + ": the file is not open";
        return false;
    }
    // Writes start at size_, not at the file position, and size_ moves only after the last byte is
    // written. So a 10-byte record at size_ 100 that stops after 4 bytes leaves size_ at 100.
    std::uint64_t at = size_;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            // Nothing of a record that did not fit stays behind.
            if (at != size_ && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
            }
            *problem = path_ + ": " + Reason(error);
            return false;
        }
        at += static_cast<std::uint64_t>(n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    size_ = at;
    return true;
}

bool AppendFile::sync(std::string* problem) {
    if (fd_ < 0) {
        *problem = path_ + ": the file is not open";
        return false;
    }
    if (::fdatasync(fd_) != 0) {
        *problem = path_ + ": " + Reason(errno);
        return false;
    }
    return true;
}

bool AppendFile::remove(std::string* problem) {
    if (fd_ < 0) {
        *problem = path_ + ": the file is not open";
        return false;
    }
    // Unlinked while locked: nobody opens it between our last look and its end.
    const bool removed = ::unlink(path_.c_str()) == 0 || errno == ENOENT;
    if (!removed) *problem = path_ + ": " + Reason(errno);
    else SyncFolderOf(path_);
    close();
    return removed;
}

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

} // namespace files
