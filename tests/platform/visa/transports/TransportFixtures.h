#pragma once
// Peers for the transport tests: rvsim served in-process on a thread, a
// loopback server whose behaviour a test scripts byte by byte, and a VISA
// session that closes with its manager.
#include "platform/visa/Visa.h"
#include "sim/rvsim/SocketServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace transport_test {

using Clock = std::chrono::steady_clock;

inline std::string socketResource(unsigned port) {
    return "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
}

// rvsim's server on a free port, served by a thread for the life of the object.
class RvsimThread {
public:
    explicit RvsimThread(sim::ServerOptions options = defaults()) : server_(withFreePort(options)) {
        std::string error;
        if (!server_.start(&error)) throw std::runtime_error(error);
        thread_ = std::thread([this] { server_.run(); });
    }
    ~RvsimThread() {
        server_.stop();
        thread_.join();
    }
    unsigned port() const { return server_.port(); }
    std::string resource() const { return socketResource(port()); }

    static sim::ServerOptions defaults() {
        sim::ServerOptions o;
        o.meter.model = sim::Model::RV7310;
        o.meter.serial = "LAN7310";
        return o;
    }

private:
    static sim::ServerOptions withFreePort(sim::ServerOptions o) {
        o.port = 0;
        return o;
    }
    sim::SocketServer server_;
    std::thread thread_;
};

// A loopback server that hands every accepted connection, one after another,
// to a script running on its own thread.
class LoopbackPeer {
public:
    using Script = std::function<void(int fd)>;

    explicit LoopbackPeer(Script script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0)
            throw std::runtime_error("loopback peer cannot listen");
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (::pipe(stop_) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPeer() {
        [[maybe_unused]] auto n = ::write(stop_[1], "x", 1);
        thread_.join();
        ::close(listen_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    unsigned port() const { return port_; }
    std::string resource() const { return socketResource(port_); }
    int connectionsAccepted() const { return accepted_; }

    // Reads one line (without its line feed) from a script's connection; false at end of stream.
    static bool readLine(int fd, std::string* line) {
        line->clear();
        char c;
        while (::recv(fd, &c, 1, 0) == 1) {
            if (c == '\n') return true;
            *line += c;
        }
        return false;
    }
    static void sendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

private:
    void serve() {
        for (;;) {
            pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            ::poll(fds, 2, -1);
            if (fds[1].revents) return;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            ++accepted_;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            script_(fd);
            ::close(fd);
        }
    }

    Script script_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    unsigned port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

// A resource manager with one session on it; both close with the object.
struct VisaSession {
    visa::ViSession rm = visa::VI_NULL;
    visa::ViSession vi = visa::VI_NULL;
    visa::ViStatus openStatus = visa::VI_ERROR_SYSTEM_ERROR;

    explicit VisaSession(const std::string& resource, visa::ViUInt32 timeoutMs = 2000, visa::ViUInt32 openTimeoutMs = 0) {
        visa::viOpenDefaultRM(&rm);
        openStatus = visa::viOpen(rm, resource.c_str(), 0, openTimeoutMs, &vi);
        if (!visa::failed(openStatus)) visa::viSetAttribute(vi, visa::VI_ATTR_TMO_VALUE, timeoutMs);
    }
    ~VisaSession() { visa::viClose(rm); }
    VisaSession(const VisaSession&) = delete;
    VisaSession& operator=(const VisaSession&) = delete;

    visa::ViStatus write(const std::string& text) {
        visa::ViUInt32 n = 0;
        return visa::viWrite(vi, reinterpret_cast<const visa::ViByte*>(text.data()),
                             static_cast<visa::ViUInt32>(text.size()), &n);
    }
    // One read of at most `count` bytes.
    std::string read(std::size_t count, visa::ViStatus* status) {
        std::string buffer(count, '\0');
        visa::ViUInt32 got = 0;
        *status = visa::viRead(vi, reinterpret_cast<visa::ViByte*>(buffer.data()), static_cast<visa::ViUInt32>(count), &got);
        buffer.resize(got);
        return buffer;
    }
    // Writes a line and reads one reply of at most `count` bytes.
    std::string query(const std::string& line, visa::ViStatus* status, std::size_t count = 256) {
        *status = write(line + "\n");
        if (visa::failed(*status)) return {};
        return read(count, status);
    }
};

// Open file descriptors of this process.
inline int openFdCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// Sockets of this process connected to 127.0.0.1:port (the client ends only,
// so a server in the same process does not count).
inline int socketsConnectedTo(unsigned port) {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            const int fd = std::atoi(e->d_name);
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            if (e->d_name[0] != '.' && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 &&
                peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
                ++n;
        }
        ::closedir(d);
    }
    return n;
}

template <typename F> std::chrono::milliseconds timed(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Every name a search with `expression` returns, in order.
inline std::vector<std::string> search(const char* expression) {
    using namespace visa;
    ViSession rm = VI_NULL;
    viOpenDefaultRM(&rm);
    char name[VI_FIND_BUFLEN];
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    std::vector<std::string> names;
    if (!failed(viFindRsrc(rm, expression, &list, &count, name))) {
        names.push_back(name);
        while (names.size() < count && !failed(viFindNext(list, name))) names.push_back(name);
    }
    viClose(rm);
    return names;
}

} // namespace transport_test
