#pragma once
// A file that only grows, written by one holder at a time: records go to its
// end with write(2) and reach the disk when the holder asks (fdatasync). The
// holder keeps an exclusive lock on it for its whole life, so a second writer
// or a reader that would take the file over is refused while it lives.
//
// An append that fails part-way (a full disk) is cut off again, so the file
// never holds the first half of a record behind which the next one follows.
// A symbolic link, a FIFO, a device or a folder at the name is refused.
#include <cstdint>
#include <string>
#include <string_view>

namespace files {

class AppendFile {
public:
    enum class Mode {
        Create,    // a new, empty file; one left at the name is emptied
        Existing,  // the file at the name, as it is; it must exist
    };

    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` and takes its lock without waiting. False with the reason
    // (another holder: "… is in use by another program") otherwise.
    bool open(const std::string& path, Mode mode, std::string* problem);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    std::uint64_t size() const { return size_; }

    // The whole contents as they are on the disk now.
    bool readAll(std::string* contents, std::string* problem) const;
    // Appends all of `bytes` or, on failure, nothing.
    bool append(std::string_view bytes, std::string* problem);
    // Makes what was appended durable.
    bool sync(std::string* problem);
    // Removes the file from its folder while still holding it, then closes it.
    bool remove(std::string* problem);
    void close();

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace files
