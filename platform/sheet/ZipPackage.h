#pragma once
// Reads and replaces parts of a saved .xlsx package (a zip file) in place:
// libzip writes the changed archive to a temporary file and renames it when
// Commit succeeds. Failures are an AutomationError.
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace sheet {

struct ZipCalls;

class ZipPackage {
public:
    explicit ZipPackage(const std::string& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    std::vector<std::string> PartNames() const;
    std::optional<std::string> Read(const std::string& part) const;
    // Adds the part or replaces its contents.
    void Write(const std::string& part, std::string contents);
    void Commit();

private:
    std::string path_;
    const ZipCalls& zip_;
    zip* archive_ = nullptr;
    std::deque<std::string> buffers_;  // kept until the archive is written
};

}  // namespace sheet
