#pragma once
// The state model of one simulated bench meter: it executes SCPI program
// messages the way an RV-7310 or RV-7320 does and answers in the meter's own
// reply formats. Transport behaviour (delays, silence, dropped links) is not
// here; see MeterEndpoint.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class Model { RV7310, RV7320, Foreign };

struct MeterConfig {
    Model model = Model::RV7320;
    std::string maker = "RIVO";      // first field of "*IDN?"; "KOVA" gives the KOVA variant
    std::string serial = "SIM00001";
    std::string firmware = "1.05";
    int scannerChannels = 0;         // 0, 10 or 20; RV-7320 only
    std::uint64_t seed = 1;          // readings are deterministic for a seed
};

std::string modelName(Model model);  // "RV-7310", "RV-7320", or the foreign instrument's model

class Meter {
public:
    explicit Meter(MeterConfig config);
    ~Meter();
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    // Executes one program message: a line without its terminator, which may
    // hold several commands separated by ";". Returns the response message
    // (without terminator) when the line held at least one query.
    std::optional<std::string> execute(std::string_view line);

    // Device clear (what a bus clear does to the meter): drops partial input.
    void deviceClear();

    std::string identity() const;
    const MeterConfig& config() const;

    // The signal applied to the meter's input for a function, given by its
    // SCPI root ("VOLT:DC", "RES", "TEMP", ...). Readings are this value plus a
    // little deterministic noise; a value beyond a manual range reads as overload.
    void setInput(std::string_view functionRoot, double value);

    // Where the meter's time comes from (a scan of the scanner card runs on
    // it); the steady clock unless a test puts its own in.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock);
    // The signal on one input channel of the scanner card (channels from 1).
    void setScanInput(int channel, double value);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace sim
