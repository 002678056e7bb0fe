#include "desk/link/ReplyReader.h"

#include "platform/visa/Visa.h"

#include <algorithm>
#include <chrono>

namespace desk {

using namespace visa;

namespace {
constexpr ViUInt32 kShortRead = 60;
constexpr ViUInt32 kPiece = 1024;
// A reply longer than the bytes kept is drained to its end in these pieces,
// within the time-out, so its tail never becomes the answer to the next
// query. A short reply that runs on past the limit is no reading at all.
constexpr ViUInt32 kDrainPiece = 4096;
constexpr std::size_t kDrainLimit = 64 * 1024;

using Clock = std::chrono::steady_clock;

// One deadline for all the reads of a reply: before each further read the
// session's time-out is lowered to what is left, and put back at the end.
class ReplyDeadline {
public:
    explicit ReplyDeadline(ViSession session) : session_(session) {
        bounded_ = !failed(viGetAttribute(session_, VI_ATTR_TMO_VALUE, &timeoutMs_)) && timeoutMs_ != VI_TMO_INFINITE;
        deadline_ = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    }
    ~ReplyDeadline() {
        if (lowered_) viSetAttribute(session_, VI_ATTR_TMO_VALUE, timeoutMs_);
    }
    ReplyDeadline(const ReplyDeadline&) = delete;
    ReplyDeadline& operator=(const ReplyDeadline&) = delete;

    // Before a read after the first; false when no time is left for it. (A
    // session that refuses the lower time-out still stops at the deadline,
    // one read late.)
    bool beforeNextRead() {
        if (!bounded_) return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0) return false;
        lowered_ = true;
        viSetAttribute(session_, VI_ATTR_TMO_VALUE, static_cast<ViUInt32>(left));
        return true;
    }

private:
    ViSession session_;
    ViUInt32 timeoutMs_ = 0;
    bool bounded_ = false;
    bool lowered_ = false;
    Clock::time_point deadline_;
};

bool endsMessage(ViStatus st) { return !failed(st) && st != VI_SUCCESS_MAX_CNT; }

// Reads and drops the rest of a reply that goes on, while the deadline allows.
// Returns the status of the last read, VI_ERROR_TMO when time ran out first,
// and counts the bytes dropped that are more than line ends.
ViStatus dropRest(ViSession session, ReplyDeadline& deadline, std::size_t* dropped) {
    std::string scratch(kDrainPiece, '\0');
    for (;;) {
        if (!deadline.beforeNextRead()) return VI_ERROR_TMO;
        ViUInt32 n = 0;
        const ViStatus st = viRead(session, reinterpret_cast<ViByte*>(scratch.data()), kDrainPiece, &n);
        for (ViUInt32 i = 0; i < std::min(n, kDrainPiece); ++i)
            if (scratch[i] != '\n' && scratch[i] != '\r') ++*dropped;
        if (st != VI_SUCCESS_MAX_CNT) return st;
    }
}

} // namespace

ReplyRead ReadReply(ViSession session, ReadStyle style, std::size_t maxReplyBytes) {
    ReplyRead result;
    ReplyDeadline deadline(session);
    if (style == ReadStyle::Single60) {
        char buffer[kShortRead];
        ViUInt32 got = 0;
        result.status = viRead(session, reinterpret_cast<ViByte*>(buffer), kShortRead, &got);
        result.bytes.assign(buffer, std::min(got, kShortRead));
        if (result.status == VI_SUCCESS_MAX_CNT) {
            std::size_t dropped = 0;
            const ViStatus st = dropRest(session, deadline, &dropped);
            result.truncated = dropped > 0;
            result.cut = dropped > kDrainLimit;
            if (failed(st)) result.status = st;
            result.ended = endsMessage(st);
        } else {
            result.ended = endsMessage(result.status);
        }
        return result;
    }

    std::string piece(kPiece, '\0');
    for (bool first = true;; first = false) {
        if (!first && !deadline.beforeNextRead()) {
            // A full piece that ended the message was the reply (a reply of
            // exactly 1024 bytes); otherwise the rest did not come in time.
            if (!result.ended) result.status = VI_ERROR_TMO;
            break;
        }
        ViUInt32 got = 0;
        const ViStatus st = viRead(session, reinterpret_cast<ViByte*>(piece.data()), kPiece, &got);
        result.bytes.append(piece.data(), std::min(got, kPiece));
        // A read after a full piece that had ended the message finds nothing
        // and times out; the reply it follows is still whole.
        if (!(result.ended && failed(st) && got == 0)) {
            result.status = st;
            result.ended = endsMessage(st);
        }
        if (got < kPiece) break;
        if (result.bytes.size() >= maxReplyBytes) {
            if (result.bytes.size() > maxReplyBytes || !result.ended) result.truncated = result.cut = true;
            result.bytes.resize(maxReplyBytes);
            if (!result.ended) {
                std::size_t dropped = 0;
                const ViStatus rest = dropRest(session, deadline, &dropped);
                result.ended = endsMessage(rest);
                if (failed(rest)) result.status = rest;
            }
            break;
        }
    }
    return result;
}

} // namespace desk
