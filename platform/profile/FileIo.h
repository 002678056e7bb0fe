#pragma once
// Whole-file reads and crash-safe whole-file replacement for profile files.
#include <string>
#include <string_view>

namespace profile {

enum class LoadStatus { Ok, Missing, Unreadable };

struct Loaded {
    LoadStatus status = LoadStatus::Missing;
    std::string bytes;
};

// Reads a regular file whole (see ReadRegularFile, which also bounds the
// size). A path that does not exist is Missing; a directory, a FIFO, a device
// or an unreadable file is Unreadable, and none of them blocks.
Loaded LoadFile(const std::string& path);

// Replaces the file at path with bytes: writes a temporary file in the same
// folder, flushes it and renames it over the target, so readers see either the
// old or the new file, never a part. An existing file keeps its permission
// bits; a symbolic link is followed and its target replaced. False on any
// failure, with the target untouched.
bool ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace profile
