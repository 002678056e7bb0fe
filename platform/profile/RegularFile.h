#pragma once
// Reading a file that must be a plain file, with a bound on its size. A FIFO,
// a device (a link to /dev/zero, a terminal), a socket or a folder planted
// where a file is expected is refused without being read and without
// blocking: the path is looked at first and then opened non-blocking, and the
// kind is checked again on the opened file.
#include <cstddef>
#include <string>

namespace profile {

struct RegularFileRead {
    enum class Status {
        Ok,
        Missing,      // no such file
        NotRegular,   // a FIFO, device, socket or folder
        TooLarge,     // more than the bound; nothing is returned
        Unreadable,   // permission, a path through something that is not a folder, I/O error
    };
    Status status = Status::Missing;
    std::string bytes;
    // For everything but Ok and Missing: what is wrong, in words, starting
    // with the path ("/x/y: is a FIFO, not a regular file").
    std::string problem;

    bool ok() const { return status == Status::Ok; }
};

// Reads the regular file at `path` whole when it holds at most `maxBytes`.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);

} // namespace profile
