/*
 * Gives error codes their reply text and keeps the meter's error queue. push files each error and
 * raises the status-register bit for its hundred, pop hands the oldest entry out as a SYST:ERR?
 * reply, and takeEventStatus reads and clears the register that push fills.
 */
#include "sim/model/ScpiError.h"

namespace sim {

// Any code not listed, including any positive one, reads "Unknown error".
const char* scpiErrorText(int code)
{
    using namespace scpi_error;
    switch (code) {
    case 0: return "No error";
    case CommandError: return "Command error";
    case SyntaxError: return "Syntax error";
    case DataTypeError: return "Data type error";
    case ParameterNotAllowed: return "Parameter not allowed";
    case MissingParameter: return "Missing parameter";
    case UndefinedHeader: return "Undefined header";
    case NumericDataError: return "Numeric data error";
    case InvalidSuffix: return "Invalid suffix";
    case InvalidCharacterData: return "Invalid character data";
    case InvalidStringData: return "Invalid string data";
    case SettingsConflict: return "Settings conflict";
    case DataOutOfRange: return "Data out of range";
    case TooMuchData: return "Too much data";
    case IllegalParameterValue: return "Illegal parameter value";
    case DataStale: return "Data stale";
    case DeviceSpecificError: return "Device-specific error";
    case QueueOverflow: return "Queue overflow";
    default: return "Unknown error";
    }
}

void ErrorQueue::push(int code)
{
    // The class follows the code's hundred: -222 lies in (-300, -200] and sets ExecutionError
    // (16). A code outside -100..-499, such as -500, sets no bit but is still queued.
    if (code <= -100 && code > -200)
        esr_ |= esr_bit::CommandError;
    else if (code <= -200 && code > -300)
        esr_ |= esr_bit::ExecutionError;
    else if (code <= -300 && code > -400)
        esr_ |= esr_bit::DeviceError;
    else if (code <= -400 && code > -500)
        esr_ |= esr_bit::QueryError;

    // A full queue keeps its oldest entries and reports the loss in its last
    // place, as SCPI instruments do.
    if (entries_.size() >= Capacity) {
        // The last slot is overwritten, so the queue never exceeds 20 entries, and further
        // overflows only rewrite -350. The status bit above is still raised for the dropped error.
        entries_.back() = scpi_error::QueueOverflow;
        return;
    }
    entries_.push_back(code);
}

std::string ErrorQueue::pop()
{
    int code = 0;
    if (!entries_.empty()) {
        code = entries_.front();
        entries_.pop_front();
    }
    // An empty queue yields code 0 and "+0,\"No error\"". Negative codes keep the minus sign that
    // to_string writes.
    std::string text = code == 0 ? "+0" : std::to_string(code);
    text += ",\"";
    text += scpiErrorText(code);
    text += '"';
    return text;
}

std::uint8_t ErrorQueue::takeEventStatus()
{
    // Read-and-clear, so a second call returns 0 until push sets a bit again.
    const std::uint8_t value = esr_;
    esr_ = 0;
    return value;
}

} // namespace sim
