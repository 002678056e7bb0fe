#pragma once
// A tiny file system of its own (a tmpfs mounted on a folder) for tests of a
// full disk: writes there fail with "No space left on device" once it is full.
// Mounting needs the right to mount; mounted() tells whether it worked.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class SmallDisk {
public:
    // A file system of `kilobytes` on `folder` (made when missing).
    SmallDisk(const std::string& folder, unsigned kilobytes) : folder_(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) mounted_ = true;
        else why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return why_; }
    const std::string& folder() const { return folder_; }

    // Fills the disk with a file of its own until nothing more fits.
    void fill() const {
        std::ofstream filler(folder_ + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace testing_support
