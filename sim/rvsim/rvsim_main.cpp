// rvsim: a simulated RV-7310 / RV-7320 on a TCP port of 127.0.0.1.
#include "sim/rvsim/RvsimOptions.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {
// Points at the server only between a successful start and the end of run(), so a signal outside
// that span does nothing.
sim::SocketServer* running = nullptr;

// Does nothing but stop(), which only writes one byte to the wake pipe.
extern "C" void onSignal(int) {
    if (running) running->stop();
}
} // namespace

int main(int argc, char** argv) {
    const auto command = sim::parseRvsimArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (command.help) {
        std::cout << sim::rvsimUsage();
        return 0;
    }
    if (!command.error.empty()) {
        std::cerr << "rvsim: " << command.error << "\n\n" << sim::rvsimUsage();
        // Exit code 2 marks a command-line error; failures after parsing return 1.
        return 2;
    }

    sim::SocketServer server(command.server);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "rvsim: " << error << "\n";
        return 1;
    }
    running = &server;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Ignored so that a send to a closed socket cannot end the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("rvsim: listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    // Flushed so a parent reading stdout through a pipe sees the port before the server blocks in
    // poll.
    std::fflush(stdout);
    const bool ok = server.run();
    running = nullptr;
    return ok ? 0 : 1;
}
