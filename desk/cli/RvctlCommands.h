#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace desk::cli {

struct Options {
    bool simulate = false;
    std::uint32_t timeoutMs = 20000;
};

int CommandList(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CommandQuery(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CommandWrite(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace desk::cli
