#pragma once
// The rvctl command line: list meters, talk to one instrument, and (with the
// record store) log readings and list records. Kept apart from main() so the
// tests run it in-process against simulated meters.
#include <iosfwd>
#include <string>
#include <vector>

namespace desk::cli {

// Runs one rvctl invocation; returns the process exit status.
int RunRvctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string RvctlUsage();

} // namespace desk::cli
