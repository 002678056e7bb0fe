/*
 * Wraps one file descriptor as a buffered byte stream. Received bytes collect in buffer_ between
 * head_ (the first unread byte) and tail_ (the end of received data). read hands them out a line
 * at a time, and fill or receiveWaiting append more. fill never waits. receiveWaiting makes one
 * blocking receive bounded by SO_RCVTIMEO and is used only for the first wait of a socket read.
 * Every later wait polls until the deadline. lost_ is set once the peer closes or the link fails;
 * from then on write and clear fail at once, and read hands out only what is still buffered.
 */
#include "platform/visa/backends/StreamChannel.h"

#include "platform/visa/WaitInterrupt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace visa::backends {

namespace {
// The least free space kept behind tail_ before each receive, so every receive can take up to 64
// KiB.
constexpr std::size_t kChunk = 64 * 1024;

// Only write uses this test, to tell a lost link (VI_ERROR_CONN_LOST) from other I/O failures
// (VI_ERROR_IO).
bool isLostLink(int error) {
    // EIO: the other end of a terminal line closed; the rest: a socket's peer went away.
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN || error == EIO ||
           error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH || error == ENODEV;
}
} // namespace

StreamChannel::StreamChannel(UniqueFd fd, Kind kind) : fd_(std::move(fd)), kind_(kind) {
    // A socket blocks only in receiveWaiting; every other call says MSG_DONTWAIT.
    setNonBlocking(fd_.get(), kind_ == Kind::Terminal);
}

// The caller must ensure n does not exceed buffered(). Resetting both indices when the buffer
// empties lets the next receive start at the front without a memmove.
std::size_t StreamChannel::take(ViByte* out, std::size_t n) {
    std::memcpy(out, buffer_.data() + head_, n);
    head_ += n;
    if (head_ == tail_) head_ = tail_ = 0;
    return n;
}

// Compacts first and grows only if that is not enough. Example: size 64 KiB, head_ 10 KiB, tail_
// 60 KiB leaves 4 KiB free. Moving 50 KiB to the front makes tail_ 50 KiB, but 14 KiB free is
// still short, so the vector grows to 50 + 64 = 114 KiB.
void StreamChannel::makeRoom() {
    if (buffer_.size() - tail_ < kChunk) {
        if (head_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + head_, tail_ - head_);
            tail_ -= head_;
            head_ = 0;
        }
        if (buffer_.size() - tail_ < kChunk) buffer_.resize(tail_ + kChunk);
    }
}

// Reads what the peer has sent so far, without waiting.
StreamChannel::Fill StreamChannel::fill() {
    makeRoom();
    for (;;) {
        char* at = buffer_.data() + tail_;
        const std::size_t room = buffer_.size() - tail_;
        // A terminal is not a socket, so it is read with read(). Its non-blocking mode comes from
        // the constructor instead of MSG_DONTWAIT.
        const ssize_t n = kind_ == Kind::Socket ? ::recv(fd_.get(), at, room, MSG_DONTWAIT) : ::read(fd_.get(), at, room);
        if (n > 0) {
            tail_ += static_cast<std::size_t>(n);
            return Fill::Got;
        }
        // A zero-byte result is end of stream, meaning the peer closed.
        if (n == 0) return Fill::Lost;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Fill::WouldBlock;
        // Any other error also ends the stream.
        return Fill::Lost;
    }
}

// Waits for bytes in the kernel, at most `timeout`; WouldBlock when none came.
StreamChannel::Fill StreamChannel::receiveWaiting(std::chrono::milliseconds timeout) {
    // The last value set is cached so that repeated reads with the same time-out skip the
    // setsockopt call. Example: 1500 ms splits into tv {1, 500000}.
    if (timeout != receiveTimeout_) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        const timeval tv{static_cast<time_t>(seconds.count()),
                         static_cast<suseconds_t>(std::chrono::microseconds(timeout - seconds).count())};
        // If the option cannot be set, the read falls back to a non-blocking receive.
        // receiveTimeout_ stays unchanged, so the next read tries again.
        if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return fill();
        receiveTimeout_ = timeout;
    }
    makeRoom();
    // Flags of 0: this receive blocks, bounded only by SO_RCVTIMEO.
    const ssize_t n = ::recv(fd_.get(), buffer_.data() + tail_, buffer_.size() - tail_, 0);
    if (n > 0) {
        tail_ += static_cast<std::size_t>(n);
        return Fill::Got;
    }
    // A time-out or EINTR reports WouldBlock, so read checks its deadline and polls. waitFor then
    // reports any pending interruption as VI_ERROR_ABORT.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Fill::WouldBlock;
    return Fill::Lost;
}

ViStatus StreamChannel::read(ViByte* buffer, std::size_t count, std::size_t* got, std::chrono::milliseconds timeout) {
    *got = 0;
    // The deadline is fixed once, so every later wait in this read shares the same total time-out.
    const auto deadline = deadlineAfter(timeout);
    // SO_RCVTIMEO of 0 would mean "wait for ever", so an immediate read never
    // blocks. A program whose waits can be interrupted always polls: a signal
    // that comes just before a blocking receive would not end it.
    bool kernelWait = kind_ == Kind::Socket && timeout.count() > 0 && waitInterruptFd() < 0;
    for (;;) {
        const std::size_t available = buffered();
        if (available > 0) {
            const std::size_t limit = std::min(available, count);
            // The search covers only the first min(available, count) bytes. Example: with "ab\ncd"
            // buffered and count 2, no line feed is found in "ab", so "ab" comes out with
            // VI_SUCCESS_MAX_CNT. A next read then finds the line feed at offset 0 and returns
            // "\n" alone with VI_SUCCESS.
            const void* lineFeed = std::memchr(buffer_.data() + head_, '\n', limit);
            if (lineFeed) {
                const auto n = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - (buffer_.data() + head_)) + 1;
                *got = take(buffer, n);
                return VI_SUCCESS;
            }
            // A partial line shorter than `count` is held back until its line feed arrives or the
            // buffer reaches `count`.
            if (available >= count) {
                *got = take(buffer, count);
                return VI_SUCCESS_MAX_CNT;
            }
        }
        // This check comes after the buffered lines so that complete replies received before the
        // close still go out with success first.
        if (lost_) {
            *got = take(buffer, std::min(available, count));
            return VI_ERROR_CONN_LOST;
        }
        const Fill filled = kernelWait ? receiveWaiting(timeout) : fill();
        // Only the first wait of a read is a kernel wait; later rounds use fill and poll.
        kernelWait = false;
        switch (filled) {
        case Fill::Got:
            continue;
        case Fill::Lost:
            lost_ = true;
            continue;
        case Fill::WouldBlock:
            // With a zero time-out the deadline has already passed, so the read returns
            // VI_ERROR_TMO after one non-blocking receive.
            if (Clock::now() >= deadline) return VI_ERROR_TMO;
            switch (waitFor(fd_.get(), POLLIN, deadline)) {
            case WaitResult::Ready: continue;
            case WaitResult::TimedOut: return VI_ERROR_TMO;
            case WaitResult::Failed: return VI_ERROR_SYSTEM_ERROR;
            case WaitResult::Interrupted: return VI_ERROR_ABORT;
            }
        }
    }
}

// Sends until all `count` bytes are out. *written counts the bytes sent even when an error ends
// the loop. MSG_NOSIGNAL keeps a closed socket from raising SIGPIPE.
ViStatus StreamChannel::write(const ViByte* data, std::size_t count, std::size_t* written, Clock::time_point deadline) {
    *written = 0;
    if (lost_) return VI_ERROR_CONN_LOST;
    while (*written < count) {
        const ViByte* from = data + *written;
        const std::size_t left = count - *written;
        const ssize_t n = kind_ == Kind::Socket ? ::send(fd_.get(), from, left, MSG_NOSIGNAL | MSG_DONTWAIT)
                                                : ::write(fd_.get(), from, left);
        if (n > 0) {
            *written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            switch (waitFor(fd_.get(), POLLOUT, deadline)) {
            case WaitResult::Ready: continue;
            case WaitResult::TimedOut: return VI_ERROR_TMO;
            case WaitResult::Failed: return VI_ERROR_SYSTEM_ERROR;
            case WaitResult::Interrupted: return VI_ERROR_ABORT;
            }
        }
        // A write of zero bytes, or an errno that isLostLink accepts, marks the link lost for
        // good.
        if (n < 0 && !isLostLink(errno)) return VI_ERROR_IO;
        lost_ = true;
        return VI_ERROR_CONN_LOST;
    }
    return VI_SUCCESS;
}

// Empties the buffer, then drains the kernel until a receive would block. Resetting the indices
// after each chunk keeps the buffer from growing. If the peer has closed, or the link was already
// lost, the result is VI_ERROR_CONN_LOST.
ViStatus StreamChannel::clear() {
    head_ = tail_ = 0;
    while (!lost_) {
        switch (fill()) {
        case Fill::Got: head_ = tail_ = 0; continue;
        case Fill::Lost: lost_ = true; break;
        case Fill::WouldBlock: return VI_SUCCESS;
        }
    }
    return VI_ERROR_CONN_LOST;
}

} // namespace visa::backends
