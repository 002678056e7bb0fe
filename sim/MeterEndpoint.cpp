/*
 * Carries one simulated meter's side of a link. receive gathers bytes into lines and runs each
 * through the meter. Replies pass through the content faults and wait in a queue, each with the
 * time it becomes ready. The reader takes the front reply from readyReply, sends some of it and
 * calls consume with that count. A drop fault or an overfull queue ends the link for good.
 */
#include "sim/MeterEndpoint.h"

#include <algorithm>

namespace sim {

namespace {
// A runaway controller must not make the simulator hold unbounded input.
constexpr std::size_t kMaxLineLength = 64 * 1024;
} // namespace

std::string replyOnTheWire(const std::string& reply, const Faults& faults) {
    std::string out = reply;
    if (faults.garbage) {
        // Bytes no meter sends: control characters, high bytes and a stray
        // quote, the same length as the reply so framing stays intact.
        static const char pattern[] = {'\x01', '#', '\xFE', '"', '\x7F', '%', '\x1B', '?'};
        // For example, a 15-byte reply with both content faults becomes 15 pattern bytes; 18
        // appended fields bring it to 303 bytes, and the line feed makes 304.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = pattern[i % sizeof pattern];
        if (out.empty()) out = "\x01#\xFE";
    }
    if (faults.overlong) {
        while (out.size() < 300) out += ",+0.00000000E+00";
    }
    out += '\n';
    return out;
}

MeterEndpoint::MeterEndpoint(std::shared_ptr<Meter> meter, Faults faults)
    : meter_(std::move(meter)), faults_(faults) {}

bool MeterEndpoint::receive(std::string_view bytes, Clock::time_point now) {
    if (dropped_) return false;
    for (char c : bytes) {
        if (c == '\n') {
            executeLine(input_, now);
            input_.clear();
            if (dropped_) return true;  // the bytes were taken; the link goes down after them
        } else if (input_.size() < kMaxLineLength) {
            input_ += c;
        }
    }
    return true;
}

void MeterEndpoint::executeLine(std::string_view line, Clock::time_point now) {
    // One trailing carriage return is removed, so lines ending in CR LF run the same as LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto reply = meter_->execute(line);
    ++linesSeen_;
    // A silent meter still executes the line and counts it toward dropAfter.
    if (reply && !faults_.silent) {
        std::string bytes = replyOnTheWire(*reply, faults_);
        if (queuedBytes_ + bytes.size() > kMaxQueuedReplyBytes) {
            dropped_ = true;
            replies_.clear();
            queuedBytes_ = 0;
            return;
        }
        queuedBytes_ += bytes.size();
        replies_.push_back({std::move(bytes), now + faults_.replyDelay});
    }
    // With drop=3 the third line still runs, but its queued reply is cleared here and never sent.
    if (faults_.dropAfter > 0 && linesSeen_ >= faults_.dropAfter) {
        dropped_ = true;
        replies_.clear();
        queuedBytes_ = 0;
    }
}

const std::string* MeterEndpoint::readyReply(Clock::time_point now) const {
    if (replies_.empty() || replies_.front().readyAt > now) return nullptr;
    return &replies_.front().bytes;
}

std::optional<MeterEndpoint::Clock::time_point> MeterEndpoint::nextReadyAt() const {
    if (replies_.empty()) return std::nullopt;
    return replies_.front().readyAt;
}

void MeterEndpoint::consume(std::size_t bytes) {
    if (replies_.empty()) return;
    auto& front = replies_.front().bytes;
    const std::size_t taken = std::min(bytes, front.size());
    queuedBytes_ -= taken;
    // A partial send leaves the rest of the reply at the front, so the next read continues it
    // before any later reply.
    if (taken == front.size()) replies_.pop_front();
    else front.erase(0, taken);
}

// dropped_ and linesSeen_ are left as they are, so a drop still stands after a clear.
void MeterEndpoint::clear() {
    input_.clear();
    replies_.clear();
    queuedBytes_ = 0;
    meter_->deviceClear();
}

} // namespace sim
