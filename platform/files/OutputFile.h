#pragma once
// Writing a file the user named as an output (an export, a picture, a
// workbook). The new contents go to a temporary file beside the target and
// take the target's name only when they are complete, so a failure, a full
// disk or a signal leaves the earlier file as it was and no partial one.
//
// Only a name that is free or holds a regular file is written: a FIFO, a
// device, a folder, a socket or a symbolic link (dangling or not) planted
// there is refused with what it is, never opened, never replaced. The
// temporary name is short whatever the target's (".rv.partXXXXXX"), and
// the writer holds a lock on it for its whole life, so a later run can tell
// the temporaries of killed runs from those still being written and removes
// the former.
#include <string>
#include <string_view>

namespace files {

// "-" names standard output.
bool IsStandardOutput(std::string_view name);

// Empty when `path` may be written as an output; otherwise what is wrong, in
// words starting with the path ("/x/y: is a FIFO, not a regular file").
std::string OutputTargetProblem(const std::string& path);

// Removes the temporaries that runs killed while writing left in `folder`.
void RemoveStaleTemporaries(const std::string& folder);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // an output that was not committed is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts writing `path` (a relative path is taken from the current
    // folder): checks the target, clears stale temporaries beside it and
    // makes the temporary file. False with the reason otherwise.
    bool open(const std::string& path, std::string* problem);

    // Appends bytes to the temporary file; false with the reason (a full
    // disk: "No space left on device").
    bool write(std::string_view bytes, std::string* problem);

    // For writers that write a file by its name (libxlsxwriter): the
    // temporary path, which they may truncate and fill.
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& targetPath() const { return target_; }

    // Flushes the contents to the disk, closes the file and gives it the
    // target's name. False with the reason, and nothing left, on failure.
    bool commit(std::string* problem);

    // Removes the temporary file; the target stays as it was.
    void discard();

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    unsigned mode_ = 0;
};

} // namespace files
