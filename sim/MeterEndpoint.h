#pragma once
// One link to a simulated meter: bytes from the controller go in, are split
// into lines and executed; replies queue up with the moment they become ready.
// The link faults (delay, silence, drop, garbage, overlong) are applied here,
// so every transport that serves a simulated meter shows the same behaviour.
#include "sim/Faults.h"
#include "sim/model/Meter.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class MeterEndpoint {
public:
    using Clock = std::chrono::steady_clock;

    MeterEndpoint(std::shared_ptr<Meter> meter, Faults faults);

    // Replies waiting to be read may take this many bytes. A controller that
    // keeps asking without reading (easy to do against a slow meter) drops
    // the link here instead of filling the simulator's memory.
    static constexpr std::size_t kMaxQueuedReplyBytes = 1 << 20;

    // Takes bytes from the controller; executes every completed line. Returns
    // false (and takes nothing) once the link has dropped.
    bool receive(std::string_view bytes, Clock::time_point now);

    bool dropped() const { return dropped_; }

    // The reply bytes that are ready at `now`, or nullptr. The front reply is
    // consumed with consume(); its rest stays for the next read.
    const std::string* readyReply(Clock::time_point now) const;
    // When the front reply becomes ready; nullopt when nothing is queued.
    std::optional<Clock::time_point> nextReadyAt() const;
    void consume(std::size_t bytes);

    // Device clear: drops partial input and queued replies.
    void clear();

    Meter& meter() { return *meter_; }
    const Faults& faults() const { return faults_; }
    // New faults apply from the next line on; replies already queued keep theirs.
    void setFaults(const Faults& faults) { faults_ = faults; }

private:
    struct Pending {
        std::string bytes;
        Clock::time_point readyAt;
    };

    void executeLine(std::string_view line, Clock::time_point now);

    std::shared_ptr<Meter> meter_;
    Faults faults_;
    std::string input_;
    std::deque<Pending> replies_;
    std::size_t queuedBytes_ = 0;
    int linesSeen_ = 0;
    bool dropped_ = false;
};

} // namespace sim
