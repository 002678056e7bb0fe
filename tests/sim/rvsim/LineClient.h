#pragma once
// A plain TCP client that sends SCPI lines and reads replies, independent of
// the VISA layer, to check the server from outside.
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace rvsim_test {

class LineClient {
public:
    explicit LineClient(unsigned port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~LineClient() { ::close(fd_); }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& text) { [[maybe_unused]] auto n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

    // The next reply up to and including its line feed; nothing when none
    // came within `wait` or the server closed the connection (see closed()).
    std::optional<std::string> reply(std::chrono::milliseconds wait = std::chrono::seconds(2)) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        std::string line;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char c;
            const ssize_t n = ::recv(fd_, &c, 1, 0);
            if (n <= 0) {
                closed_ = true;
                return std::nullopt;
            }
            line += c;
            if (c == '\n') return line;
        }
    }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

} // namespace rvsim_test
