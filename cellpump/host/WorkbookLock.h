#pragma once
// One writer per workbook: a run holds an exclusive lock on a side file of
// its output ("<file>.lock") from start to last save.
#include <string>

namespace cellpump::host {

class WorkbookLock {
public:
    explicit WorkbookLock(const std::string& workbook);
    ~WorkbookLock();
    WorkbookLock(const WorkbookLock&) = delete;
    WorkbookLock& operator=(const WorkbookLock&) = delete;

    bool held() const { return fd_ >= 0; }
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

} // namespace cellpump::host
