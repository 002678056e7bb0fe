#pragma once
// An exclusive advisory lock on a side file, held for the object's life, and
// the write-then-rename that makes a file appear only complete.
#include <chrono>
#include <string>

namespace sheet {

class FileLock {
public:
    explicit FileLock(std::string path) : path_(std::move(path)) {}
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Waits for the lock.
    bool Lock(std::string* error);
    // Takes the lock only when nobody holds it; `busy` tells that someone does.
    bool TryLock(std::string* error, bool* busy = nullptr);
    // Waits at most `wait` for the lock; then the error names the program
    // that holds it ("held by cellpump (pid 4242) for more than 10 s").
    bool LockWithin(std::chrono::milliseconds wait, std::string* error);

private:
    bool Take(bool wait, std::string* error, bool* busy);
    // The holder writes its name into the lock file, for those who wait.
    void SignHolder();
    std::string Holder() const;
    std::string path_;
    int fd_ = -1;
};

// Writes `contents` to a temporary file beside `path`, flushes it to disk
// and renames it over `path`.
bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error);

}  // namespace sheet
