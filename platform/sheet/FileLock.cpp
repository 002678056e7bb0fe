/*
 * Opens, and creates if needed, a side file and takes an exclusive flock on it through Take, which
 * Lock, TryLock and LockWithin all share. The descriptor stays open, so the lock lasts until the
 * object is destroyed. After taking the lock, the holder writes its process name and pid into the
 * file; a caller that finds the lock busy reads that text back to name the holder in its error.
 * WriteFileAtomically writes a temporary file beside the target, syncs it and renames it over the
 * target, so readers see either the old file or the whole new one.
 */
#include "platform/sheet/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace sheet {

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool FileLock::Take(bool wait, std::string* error, bool* busy) {
    if (busy) *busy = false;
    // The descriptor is opened once and kept, so a later attempt after a busy result reuses it
    // instead of opening the file again.
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (error) *error = path_ + ": " + std::strerror(errno);
        return false;
    }
    int rc;
    // A blocking flock can be interrupted by a signal; retrying on EINTR keeps that from being
    // reported as a failure.
    do rc = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // EWOULDBLOCK arises only with LOCK_NB, so busy can be true only for the non-waiting
        // attempts.
        if (busy) *busy = errno == EWOULDBLOCK;
        if (error) *error = path_ + ": " + (errno == EWOULDBLOCK ? "held by " + Holder()
                                                                 : std::string(std::strerror(errno)));
        return false;
    }
    SignHolder();
    return true;
}

// Builds text such as "cellpump (pid 4242)" from /proc/self/comm and getpid. When comm cannot be
// read, the text is just " (pid 4242)". A failed write is ignored and leaves the file empty or
// partly written, which Holder reports as best it can.
void FileLock::SignHolder() {
    char name[64] = {};
    const int comm = ::open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    ssize_t n = comm >= 0 ? ::read(comm, name, sizeof name - 1) : -1;
    if (comm >= 0) ::close(comm);
    while (n > 0 && (name[n - 1] == '\n' || name[n - 1] == '\0')) --n;
    const std::string who = std::string(name, n > 0 ? static_cast<std::size_t>(n) : 0) + " (pid " +
                            std::to_string(::getpid()) + ")";
    // Truncating first keeps a longer name left by an earlier holder from showing past the end of
    // this one.
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd_, who.data(), who.size(), 0);
    }
}

std::string FileLock::Holder() const {
    char text[128] = {};
    // At most 127 bytes are read, so the buffer keeps its zero terminator.
    const ssize_t n = fd_ >= 0 ? ::pread(fd_, text, sizeof text - 1, 0) : -1;
    std::string who;
    // Only printable ASCII: the file may have been written by anyone.
    for (ssize_t i = 0; i < n; ++i)
        if (text[i] >= 32 && text[i] < 127) who += text[i];
    // An empty or unreadable file, or one with no printable characters, still gives a readable
    // phrase for the error text.
    return who.empty() ? "another program" : who;
}

bool FileLock::Lock(std::string* error) { return Take(true, error, nullptr); }
bool FileLock::TryLock(std::string* error, bool* busy) { return Take(false, error, busy); }

// flock has no timeout, so this polls with non-blocking attempts every 20 ms. Any failure other
// than "busy" returns at once with Take's error.
bool FileLock::LockWithin(std::chrono::milliseconds wait, std::string* error) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        bool busy = false;
        if (Take(false, error, &busy)) return true;
        if (!busy) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (error) {
                const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(wait).count();
                char shown[32];
                // %g drops trailing zeros: a wait of 10000 ms shows as "10" and 1500 ms as "1.5".
                std::snprintf(shown, sizeof shown, "%g", seconds);
                *error = path_ + ": held by " + Holder() + " for more than " + shown + " s";
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error) {
    // The pid in the name keeps two processes saving the same path from sharing one temporary
    // file, e.g. "book.xlsx.tmp4242".
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto fail = [&](const std::string& what) {
        // The message is built before close and unlink run, so it reports the errno of the step
        // that failed.
        if (error) *error = what + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    if (fd < 0) return fail(temp);
    std::size_t done = 0;
    // write may take fewer bytes than asked; the loop continues from where it stopped and retries
    // after EINTR.
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(temp);
        }
        done += static_cast<std::size_t>(n);
    }
    // Syncing before the rename puts the contents on disk before the target name is switched to
    // them.
    if (::fsync(fd) != 0) return fail(temp);
    // The descriptor is gone after close, even on error, so this path unlinks without calling
    // fail, which would close it again.
    if (::close(fd) != 0) {
        if (error) *error = temp + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The temporary file sits beside path, on the same file system, so rename replaces the target
    // in one step.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace sheet
