#pragma once
// The command line of rvsim.
#include "sim/rvsim/SocketServer.h"

#include <string>
#include <vector>

namespace sim {

struct RvsimCommand {
    ServerOptions server;
    bool help = false;
    std::string error;  // empty when the arguments were understood
};

RvsimCommand parseRvsimArguments(const std::vector<std::string>& args);
std::string rvsimUsage();

} // namespace sim
