/*
 * Reads a file only after checking, both through the path and on the opened descriptor, that it is
 * a regular file within a size bound. Every outcome is returned as a status, plus a message that
 * starts with the path. A small descriptor owner closes the file on every return, early failures
 * included. The read loop keeps its own bound, because the file can grow after the size check.
 */
#include "platform/profile/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    return "not a plain file";
}

RegularFileRead notRegular(const std::string& path, mode_t mode) {
    RegularFileRead r;
    r.status = RegularFileRead::Status::NotRegular;
    r.problem = path + ": is " + kindOf(mode) + ", not a regular file";
    return r;
}

// ENOENT maps to Missing with no problem text. Every other errno becomes Unreadable, with the
// wording std::strerror gives.
RegularFileRead failure(const std::string& path, int error) {
    RegularFileRead r;
    if (error == ENOENT) {
        r.status = RegularFileRead::Status::Missing;
        return r;
    }
    r.status = RegularFileRead::Status::Unreadable;
    r.problem = path + ": cannot be read (" + std::strerror(error) + ")";
    return r;
}

RegularFileRead tooLarge(const std::string& path, std::size_t maxBytes) {
    RegularFileRead r;
    r.status = RegularFileRead::Status::TooLarge;
    r.problem = path + ": is larger than " + std::to_string(maxBytes) + " bytes; it is not read";
    return r;
}

// Owns one descriptor and closes it when it goes out of scope, so each early return in
// ReadRegularFile releases the file. Copying is deleted so that no two owners close the same
// descriptor. A negative value, as a failed open returns, is never closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    // A look before opening: opening some devices has effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failure(path, errno);
    if (!S_ISREG(st.st_mode)) return notRegular(path, st.st_mode);

    // Non-blocking, so a FIFO swapped in after the look cannot hold the open.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return failure(path, errno);
    // The kind is checked again on the opened descriptor, so a path swapped between the stat and
    // the open is still caught.
    if (::fstat(fd.get(), &st) != 0) return failure(path, errno);
    if (!S_ISREG(st.st_mode)) return notRegular(path, st.st_mode);
    // st_size is compared only when positive. A file that reports size 0 is still read, and the
    // loop's own limit bounds it.
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge(path, maxBytes);

    RegularFileRead r;
    // The file may grow while it is read: read at most one byte past the bound.
    const std::size_t limit = maxBytes + (maxBytes < SIZE_MAX ? 1 : 0);
    char buffer[65536];
    // With maxBytes 100, limit is 101, so receiving more than 100 bytes shows the file outgrew the
    // bound without reading all of it. At SIZE_MAX the limit cannot grow and stays equal to it.
    while (r.bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - r.bytes.size());
        const ssize_t n = ::read(fd.get(), buffer, want);
        if (n == 0) break;
        if (n < 0) {
            // EINTR simply retries the read. Any other error throws away what was already read.
            if (errno == EINTR) continue;
            return failure(path, errno);
        }
        r.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // Catches a file that grew past the bound after the fstat size check.
    if (r.bytes.size() > maxBytes) return tooLarge(path, maxBytes);
    r.status = RegularFileRead::Status::Ok;
    return r;
}

} // namespace profile
