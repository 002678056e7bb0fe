#pragma once
// rvctl for tests: run in this process with its two streams caught, or (with
// ProgramInFolder) the built program run as a process of its own.
#include "desk/cli/Rvctl.h"
#include "support/ProgramInFolder.h"

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct RvctlOutcome {
    int status;
    std::string out;
    std::string err;
};

// rvctl's command line run in this process, in its current folder.
inline RvctlOutcome rvctl(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = desk::cli::RunRvctl(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace testing_support
