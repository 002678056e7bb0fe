#pragma once
// One simulated meter served over TCP on 127.0.0.1, the way a LAN meter
// serves SCPI on its socket port: every connection gets its own link (line
// assembly, reply queue and faults, see MeterEndpoint), and all connections
// share the one meter, so settings made by one client are seen by the next.
//
// A single thread serves every connection with poll(); a delayed reply is a
// timer, so it holds up no other connection.
#include "sim/Faults.h"
#include "sim/model/Meter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct ServerOptions {
    MeterConfig meter;
    Faults faults;
    std::uint16_t port = 5025;  // 0: any free port
};

class SocketServer {
public:
    explicit SocketServer(ServerOptions options);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Binds and listens; false with `error` set when that fails.
    bool start(std::string* error);
    // The port listened on (the one chosen when the options asked for 0).
    std::uint16_t port() const { return port_; }

    // Serves until stop() is called; returns false if polling failed.
    bool run();
    // Ends run() soon. Safe from any thread and from a signal handler.
    void stop();

    Meter& meter() { return *meter_; }

private:
    struct Client;
    void acceptClients();
    bool serviceInput(Client& client);
    bool flushReplies(Client& client);

    ServerOptions options_;
    std::shared_ptr<Meter> meter_;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t port_ = 0;
    std::vector<std::unique_ptr<Client>> clients_;
};

} // namespace sim
