#pragma once
// Whether any logging run of the host is alive, across processes: each run
// holds a shared lock on one file in the runtime folder. The add-in's bar is
// saved with the spreadsheet profile, so a run that was killed leaves START
// disabled and the other buttons hidden; the first run to start while no
// other run lives puts the bar back in its idle state.
#include <string>

namespace cellpump::host {

class RunPresence {
public:
    RunPresence();
    ~RunPresence();
    RunPresence(const RunPresence&) = delete;
    RunPresence& operator=(const RunPresence&) = delete;

    // True when no other run was alive as this one came.
    bool alone() const { return alone_; }

private:
    int fd_ = -1;
    bool alone_ = false;
};

} // namespace cellpump::host
