#pragma once
// A byte stream to an instrument whose replies end with a line feed: a TCP
// socket, or a terminal line standing in for a device node. Bytes that arrived
// but were not handed out stay here for the next read.
//
// A read hands out one reply at most: up to and including its line feed
// (VI_SUCCESS), or `count` bytes of it (VI_SUCCESS_MAX_CNT, the rest follows).
// When the time-out passes before the line feed, the read hands out nothing
// and returns VI_ERROR_TMO; the bytes of the unfinished line stay buffered, so
// a caller that reads again gets the reply whole, never its tail alone. clear()
// drops them. When the peer closes, what it sent of an unfinished line comes
// with VI_ERROR_CONN_LOST, and every later call returns VI_ERROR_CONN_LOST.
//
// On a socket the first wait of a read is a blocking receive bounded by the
// kernel's receive time-out (SO_RCVTIMEO, exact to the kernel's clock tick),
// so a reply that comes whole costs one system call, as in the plainest
// client; any further wait of the read polls for the time left.
#include "platform/visa/Backend.h"
#include "platform/visa/VisaTypes.h"
#include "platform/visa/backends/Fd.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace visa::backends {

class StreamChannel {
public:
    enum class Kind { Socket, Terminal };

    StreamChannel(UniqueFd fd, Kind kind);

    ViStatus write(const ViByte* data, std::size_t count, std::size_t* written, Clock::time_point deadline);
    ViStatus read(ViByte* buffer, std::size_t count, std::size_t* got, std::chrono::milliseconds timeout);
    // Drops buffered input and whatever the peer has already sent.
    ViStatus clear();

    int fd() const { return fd_.get(); }

private:
    enum class Fill { Got, WouldBlock, Lost };
    void makeRoom();
    Fill fill();
    Fill receiveWaiting(std::chrono::milliseconds timeout);
    std::size_t buffered() const { return tail_ - head_; }
    std::size_t take(ViByte* out, std::size_t n);

    UniqueFd fd_;
    Kind kind_;
    std::vector<char> buffer_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    bool lost_ = false;
    std::chrono::milliseconds receiveTimeout_{-1};  // SO_RCVTIMEO as last set
};

// An instrument session over a stream channel: sockets, and device nodes
// without the usbtmc ioctls.
//
// A raw socket has no END line as USB and GPIB have: the line feed is the
// only mark of a message's end. With `terminateWrites` a write that does not
// end with a line feed gets one, sent with the message in one piece, so a
// meter answers "func?" written as five bytes and two commands written one
// after the other never run together ("trig:count 1init"). The count written
// is that of the caller's bytes.
class StreamConnection final : public Connection {
public:
    StreamConnection(UniqueFd fd, StreamChannel::Kind kind, bool terminateWrites = false)
        : channel_(std::move(fd), kind), terminateWrites_(terminateWrites) {}

    ViStatus write(const ViByte* data, std::size_t count, std::size_t* written,
                   std::chrono::milliseconds timeout) override {
        if (!terminateWrites_ || (count > 0 && data[count - 1] == '\n'))
            return channel_.write(data, count, written, deadlineAfter(timeout));
        std::vector<ViByte> message(data, data + count);
        message.push_back('\n');
        const ViStatus status = channel_.write(message.data(), message.size(), written, deadlineAfter(timeout));
        *written = std::min(*written, count);
        return status;
    }
    ViStatus read(ViByte* buffer, std::size_t count, std::size_t* got, std::chrono::milliseconds timeout) override {
        return channel_.read(buffer, count, got, timeout);
    }
    ViStatus clear() override { return channel_.clear(); }

private:
    StreamChannel channel_;
    bool terminateWrites_;
};

} // namespace visa::backends
