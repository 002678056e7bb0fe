#pragma once
// The scanner card an RV-7320 can carry: 10 or 20 input channels, each with
// its own function, that the meter switches through by itself. A scan takes
// `count` readings, cycling over the channels that have a function (the upper
// partner of a four-wire channel is its sense pair and gives no reading of
// its own), one reading per channel timer. Progress follows the meter's
// clock, so a scan runs in real time or in a test's time.
//
// SCAN mode counts a reading once it is measured. STEP mode counts it as soon
// as its channel closes and measures it at the end of the channel's dwell, so
// "Rout:scan:state?" reaches the total one dwell before the last reading can
// be fetched.
#include "sim/model/Functions.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class MeterCore;

class ScannerCard {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // 0 channels: no card fitted.
    explicit ScannerCard(int channels);

    int channels() const { return static_cast<int>(functions_.size()); }
    bool fitted() const { return channels() > 0; }

    // The reply of "ROUTe:STATe?": "1" for a 10-channel card, "2" for a
    // 20-channel one, "0" without a card.
    std::string stateReply() const;

    // Channels count from 1. Throws ScpiError for a channel the card does not
    // have, a function it cannot measure, or a four-wire function outside the
    // lower half or on a channel another four-wire channel uses as its sense pair.
    void setFunction(int channel, std::optional<Fn> fn);
    std::optional<Fn> function(int channel) const;

    void setCount(int count);
    int count() const { return count_; }
    void setTimer(double seconds);
    double timer() const { return timer_; }

    // Starts a scan at `now`; the readings of the previous one are dropped.
    void start(TimePoint now, bool step);
    // Stops a scan in progress; readings already taken stay.
    void abort(TimePoint now, MeterCore& meter);
    // Takes every reading that falls due up to `now`. Called before each command.
    void update(TimePoint now, MeterCore& meter);
    TimePoint now() const { return now_; }

    bool running() const { return running_; }
    // What "ROUTe:SCAN:STATe?" counts: readings taken (SCAN) or channels
    // closed (STEP) in the present or last scan.
    int progress() const;
    // The measured readings of the present or last scan, comma-separated.
    std::string readings() const;
    bool hasReadings() const { return !values_.empty(); }

    // The signal on one channel's input; without one the channel sees the
    // meter's own input of its function, a little apart from channel to channel.
    void setInput(int channel, double value);

private:
    struct Slot {
        Fn fn;
        int channel;
    };
    std::vector<Slot> activeChannels() const;
    std::chrono::nanoseconds readingTime() const;
    double measureChannel(const Slot& slot, MeterCore& meter);
    void checkChannel(int channel) const;

    std::vector<std::optional<Fn>> functions_;
    std::vector<std::optional<double>> inputs_;
    int count_ = 0;
    double timer_ = 0.0;

    bool running_ = false;
    bool step_ = false;
    TimePoint started_{};
    TimePoint now_{};
    int closed_ = 0;                  // STEP: channels closed so far
    std::vector<Slot> plan_;          // the channels of the running scan
    std::vector<std::string> values_; // readings in the meter's number format
};

// How long switching to a channel takes before its reading starts.
inline constexpr std::chrono::milliseconds ScannerSwitchTime{50};
inline constexpr int ScannerMaxCount = 2000;
inline constexpr double ScannerMaxTimer = 60.0;

} // namespace sim
