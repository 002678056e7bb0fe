#pragma once
// An exclusive advisory lock on a side file, held for the object's life, and
// the write-then-rename that makes a file appear only complete.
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
    // Takes the lock only when nobody holds it.
    bool TryLock(std::string* error);

private:
    bool Take(bool wait, std::string* error);
    std::string path_;
    int fd_ = -1;
};

// Writes `contents` to a temporary file beside `path`, flushes it to disk
// and renames it over `path`.
bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error);

}  // namespace sheet
