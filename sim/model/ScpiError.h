#pragma once
// SCPI error numbers the meter reports through "SYST:ERR?", and the error
// queue with the standard event status register bits they set.
#include <cstdint>
#include <deque>
#include <string>

namespace sim {

namespace scpi_error {
inline constexpr int CommandError = -100;
inline constexpr int SyntaxError = -102;
inline constexpr int DataTypeError = -104;
inline constexpr int ParameterNotAllowed = -108;
inline constexpr int MissingParameter = -109;
inline constexpr int UndefinedHeader = -113;
inline constexpr int NumericDataError = -120;
inline constexpr int InvalidSuffix = -131;
inline constexpr int InvalidCharacterData = -141;
inline constexpr int InvalidStringData = -151;
inline constexpr int SettingsConflict = -221;
inline constexpr int DataOutOfRange = -222;
inline constexpr int TooMuchData = -223;
inline constexpr int IllegalParameterValue = -224;
inline constexpr int DataStale = -230;
inline constexpr int DeviceSpecificError = -300;
inline constexpr int QueueOverflow = -350;
} // namespace scpi_error

// Thrown inside the command handlers and caught per program message unit;
// it never leaves Meter::execute().
struct ScpiError {
    int code;
};

const char* scpiErrorText(int code);

// Standard event status register bits.
namespace esr_bit {
inline constexpr std::uint8_t OperationComplete = 1;
inline constexpr std::uint8_t QueryError = 4;
inline constexpr std::uint8_t DeviceError = 8;
inline constexpr std::uint8_t ExecutionError = 16;
inline constexpr std::uint8_t CommandError = 32;
} // namespace esr_bit

class ErrorQueue {
public:
    static constexpr std::size_t Capacity = 20;

    // Queues the error and sets the event status bit of its class
    // (-1xx command, -2xx execution, -3xx device, -4xx query).
    void push(int code);
    // "-113,\"Undefined header\"", or "+0,\"No error\"" when empty.
    std::string pop();
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    std::uint8_t& eventStatus() { return esr_; }
    std::uint8_t takeEventStatus();

private:
    std::deque<int> entries_;
    std::uint8_t esr_ = 0;
};

} // namespace sim
