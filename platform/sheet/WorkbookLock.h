#pragma once
// One writer per workbook file, across programs: cellpump, rvctl and RV-DESK
// take the same lock, a file in the user's runtime folder named after the
// workbook's real path (WorkbookLockPath), never a file beside the workbook.
// The lock file holds the holder's program name and process id, so a refused
// writer can say who is writing; it is removed when the lock is let go.
//
// A program that holds the lock for a long time (a logging run) saves the
// workbook as often as it likes: Workbook::SaveAs sees that this process
// holds the lock already.
#include <string>

namespace sheet {

class WorkbookLock {
public:
    // Tries to take the lock of the workbook at `workbook` without waiting.
    explicit WorkbookLock(const std::string& workbook);
    ~WorkbookLock();
    WorkbookLock(const WorkbookLock&) = delete;
    WorkbookLock& operator=(const WorkbookLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock is not held: "rvctl (process 123) is writing /x/run.xlsx".
    const std::string& problem() const { return problem_; }
    const std::string& lockFile() const { return lockFile_; }

    // Whether a WorkbookLock of this process holds the lock of `workbook`.
    static bool HeldHere(const std::string& workbook);

private:
    int fd_ = -1;
    std::string lockFile_;
    std::string problem_;
};

}  // namespace sheet
