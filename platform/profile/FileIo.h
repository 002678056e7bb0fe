#pragma once
// Whole-file reads and crash-safe whole-file replacement for profile files.
#include <cstddef>
#include <string>
#include <string_view>

namespace profile {

enum class LoadStatus { Ok, Missing, Unreadable, TooLarge };

struct Loaded {
    LoadStatus status = LoadStatus::Missing;
    std::string bytes;
};

// The largest file LoadFile reads unless told otherwise.
inline constexpr std::size_t kDefaultMaxFileBytes = 16u << 20;

// Reads a regular file whole through ReadRegularFile, never blocking on what
// is not one. A path that
// does not exist is Missing; a directory, a FIFO, a device, a path through a
// non-folder or an unreadable file is Unreadable; a file of more than
// maxBytes (or one that grows past it while read) is TooLarge. Only Ok
// carries bytes.
Loaded LoadFile(const std::string& path, std::size_t maxBytes = kDefaultMaxFileBytes);

// Identity and change stamp of a file: enough to tell that it was replaced
// or rewritten since it was last read.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    long long changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of path (following links); exists is false when it cannot be
// examined. Never opens the file.
FileStamp StampOf(const std::string& path);

// Replaces the file at path with bytes: writes a temporary file in the same
// folder, flushes it and renames it over the target, so readers see either the
// old or the new file, never a part. An existing file keeps its permission
// bits; a symbolic link is followed and its target replaced. False on any
// failure, with the target untouched.
bool ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace profile
