/*
 * Runs the TCP side of rvsim: a loopback listener, a wake pipe and up to kMaxClients non-blocking
 * client sockets, all watched by one poll loop in run(). start() must succeed before run(). Each
 * round accepts new connections, feeds received bytes to each client's MeterEndpoint, moves
 * replies whose time has come into that client's out buffer and sends what the socket takes. Every
 * endpoint shares the one Meter in meter_, while line assembly, faults and pending output stay per
 * client. stop() writes a byte to the pipe, which makes poll return and run() end.
 */
#include "sim/rvsim/SocketServer.h"

#include "sim/MeterEndpoint.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {
using Clock = MeterEndpoint::Clock;
// At this count the listener is left out of the poll and acceptClients stops, so further
// connections wait in the listen backlog.
constexpr std::size_t kMaxClients = 16;
// A client that sends queries without reading the replies is not read from
// while this much waits for it, so the server's memory stays bounded.
constexpr std::size_t kMaxPendingOutput = 1 << 20;

// Closing and setting -1 together lets the destructor run on descriptors that were never opened or
// are already closed.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}
} // namespace

// Owns its socket, so erasing a Client from clients_ closes that connection.
struct SocketServer::Client {
    Client(int socket, std::shared_ptr<Meter> meter, const Faults& faults) : fd(socket), endpoint(std::move(meter), faults) {}
    ~Client() { closeFd(fd); }
    int fd;
    MeterEndpoint endpoint;
    std::string out;  // reply bytes not yet taken by the socket
};

SocketServer::SocketServer(ServerOptions options)
    : options_(std::move(options)), meter_(std::make_shared<Meter>(options_.meter)) {}

SocketServer::~SocketServer() {
    // Clients go first, closing their sockets before the listener and the pipe.
    clients_.clear();
    closeFd(listenFd_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

bool SocketServer::start(std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    int wake[2];
    // Non-blocking so stop() never blocks on a full pipe. The wake byte is never read, because
    // run() returns as soon as the pipe is readable.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return fail("socket");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Bound to loopback only, so only this host can reach the meter.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(options_.port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fail(("bind 127.0.0.1:" + std::to_string(options_.port)).c_str());
    if (::listen(listenFd_, 8) != 0) return fail("listen");
    socklen_t length = sizeof address;
    // Reads back the bound port, so port() reports the kernel's choice when the options asked for
    // 0.
    if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return fail("getsockname");
    port_ = ntohs(address.sin_port);
    return true;
}

void SocketServer::stop() {
    if (wakeWrite_ < 0) return;
    const char byte = 1;
    // write may be called from a signal handler, which is how onSignal can use stop(); its result
    // is ignored because one byte in the pipe is enough.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
}

void SocketServer::acceptClients() {
    // Takes connections until none are pending (accept4 fails) or the cap is reached.
    while (clients_.size() < kMaxClients) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;  // EAGAIN, or a connection that vanished before it was taken
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        clients_.push_back(std::make_unique<Client>(fd, meter_, options_.faults));
    }
}

// Returns false when the connection is to be closed.
bool SocketServer::serviceInput(Client& client) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            client.endpoint.receive(std::string_view(buffer, static_cast<std::size_t>(n)), Clock::now());
            if (client.endpoint.dropped()) return false;  // the drop fault: the link goes down here
            // A short read means the socket is drained for now, while a full 64 KiB buffer may
            // leave more, so the loop reads again.
            if (static_cast<std::size_t>(n) < sizeof buffer) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Zero is the peer's orderly close and other errors are failures; both return false. Only
        // would-block keeps the client.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

bool SocketServer::flushReplies(Client& client) {
    const auto now = Clock::now();
    // Consuming each ready reply lets the next readyReply call yield the following one, so all
    // replies due by now are queued in order.
    while (const std::string* reply = client.endpoint.readyReply(now)) {
        client.out += *reply;
        client.endpoint.consume(reply->size());
    }
    while (!client.out.empty()) {
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE in this process.
        const ssize_t n = ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            client.out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // On would-block the rest stays in out until POLLOUT is reported; any other error closes
        // the client.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

bool SocketServer::run() {
    std::vector<pollfd> fds;
    std::vector<char> keep;
    for (;;) {
        fds.clear();
        fds.push_back({wakeRead_, POLLIN, 0});
        // Listener events are 0 at the cap, so a pending connection does not wake poll every
        // round.
        fds.push_back({listenFd_, static_cast<short>(clients_.size() < kMaxClients ? POLLIN : 0), 0});
        int waitMs = -1;
        const auto now = Clock::now();
        for (const auto& c : clients_) {
            // Input is not polled while kMaxPendingOutput (1 MiB) or more waits in out. Reading
            // resumes once the client has taken enough of it.
            const short input = c->out.size() < kMaxPendingOutput ? POLLIN : 0;
            fds.push_back({c->fd, static_cast<short>(input | (c->out.empty() ? 0 : POLLOUT)), 0});
            if (const auto readyAt = c->endpoint.nextReadyAt()) {
                // Rounded up so poll never wakes just before a reply is ready and spins: 2.3 ms
                // left gives 3. A time already past gives 0, and with no timers waitMs stays -1,
                // so poll waits without limit.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*readyAt - now).count();
                const int ms = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
                waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
            }
        }
        if (::poll(fds.data(), fds.size(), waitMs) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A stop request ends run() before that round's input or replies are handled.
        if (fds[0].revents) return true;
        if (fds[1].revents & POLLIN) acceptClients();

        // fds[2 + i] belongs to clients_[i] of this round; clients accepted
        // just now come after and are served from the next round on.
        keep.assign(clients_.size(), 1);
        for (std::size_t i = 0; i + 2 < fds.size(); ++i) {
            Client& c = *clients_[i];
            const bool reading = fds[i + 2].events & POLLIN;
            // POLLHUP and POLLERR also go through recv, which then returns 0 or an error and drops
            // the client.
            if (reading && (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) keep[i] = serviceInput(c);
            // Replies are flushed for every client each round, even one without events, because a
            // delayed reply may have come due on the poll timeout.
            if (keep[i]) keep[i] = flushReplies(c);
        }
        // Erasing from the back keeps the indices of the clients not yet visited valid.
        for (std::size_t i = keep.size(); i-- > 0;)
            if (!keep[i]) clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace sim
