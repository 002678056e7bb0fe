/*
 * Helpers for the scanner card: reading its replies, building its command texts, counting readings
 * under four-wire pairing, turning fetched items into grid text and checking the dialog's edits. A
 * lower-half channel set to FourWire claims the channel half a card above it as its sense pair,
 * which CommandedChannels skips and ReadingsPerScan counts once.
 */
#include "desk/scanner/ScanFunctions.h"

#include "desk/app/NumberText.h"
#include "desk/link/InstrumentLink.h"

#include <algorithm>
#include <charconv>

namespace desk::scanner {

int FunctionIndexFromReply(std::string_view reply) {
    std::string name = WithoutQuotesAndLineFeeds(reply);
    if (name == "VOLT" || name == "CURR") name += ":DC";
    // The table is searched in order, so "VOLT:DC" matches Dcv before Dci.
    for (std::size_t i = 0; i < ScanFunctions.size(); ++i)
        if (name == ScanFunctions[i].sent) return static_cast<int>(i);
    return None;
}

bool IsSensePartner(const FunctionTable& functions, int channels, int channel) {
    const int half = channels / 2;
    return channel >= half && channel < channels && channel - half < MaxChannels &&
           functions[static_cast<std::size_t>(channel - half)] == FourWire;
}

int ReadingsPerScan(const FunctionTable& functions, int channels) {
    // Example, 20 channels with only channel 1 four-wire: 20, minus 1 for it and 9 for the empty
    // lower channels, then its partner kept and 9 empty upper channels dropped, gives 1.
    const int half = channels / 2;
    int readings = channels;
    for (int i = 0; i < half; ++i) {
        const int f = functions[static_cast<std::size_t>(i)];
        if (f == None || f == FourWire) --readings;
    }
    for (int i = half; i < channels; ++i)
        if (functions[static_cast<std::size_t>(i)] == None && !IsSensePartner(functions, channels, i)) --readings;
    return readings;
}

std::vector<int> CommandedChannels(const FunctionTable& functions, int channels) {
    std::vector<int> out;
    for (int i = 0; i < std::min(channels, MaxChannels); ++i)
        if (!IsSensePartner(functions, channels, i)) out.push_back(i + 1);
    return out;
}

std::string ChannelFunctionCommand(int channel, int function) {
    // An out-of-range index is clamped to None or FourWire; channel 3 with FourWire gives
    // rout:scan:func 3,"FRES".
    const int f = std::clamp(function, 0, static_cast<int>(ScanFunctions.size()) - 1);
    return "rout:scan:func " + std::to_string(channel) + ",\"" + ScanFunctions[static_cast<std::size_t>(f)].sent + "\"\n";
}

std::string CountCommand(int total) { return "Rout:scan:count " + std::to_string(total) + "\n"; }

std::string TimerCommand(double seconds) { return "Rout:scan:timer " + FormatFixed(seconds, 6) + "\n"; }

std::string ChannelFunctionQuery(int channel) { return "Rout:scan:func? " + std::to_string(channel) + "\n"; }

int ChannelCountFromReply(std::string_view reply) {
    if (reply.empty()) return 0;
    // Only the first character is read, so any reply starting with 1 means a 10-channel card.
    if (reply.front() == '1') return 10;
    if (reply.front() == '2') return 20;
    return 0;
}

int StepFetchDelayMs(double t) {
    // A 2 s timer waits 1300 ms and a 5 s one 5000 ms; below 1 s or above 10 s there is no extra
    // wait.
    if (t >= 1.0 && t <= 3.0) return static_cast<int>(300 + (t - 1.0) * 1000.0);
    if (t > 3.0 && t <= 10.0) return static_cast<int>(t * 1000.0);
    return 0;
}

int ReplyItemCount(std::string_view reply) {
    int items = 0;
    for (std::size_t from = 0; from < reply.size();) {
        const auto comma = reply.find(',', from);
        const auto end = comma == std::string_view::npos ? reply.size() : comma;
        // An empty item ends the count: "1,2,,3" gives 2, and a trailing comma adds nothing.
        if (end == from) break;
        ++items;
        from = end + 1;
    }
    return items;
}

std::string ScanCellText(std::string_view item, bool currentColumn, double shunt, double offset) {
    if (item == "+9.90000000E+37") return "OVLD";
    double value = TextToNumber(item);
    // A current column turns the shunt voltage into amperes plus the offset: 0.5 over 10 Ω with
    // offset 0.01 gives 0.06.
    if (currentColumn && shunt != 0.0) value = value / shunt + offset;
    std::string text = FormatFixed(value, 8);
    if (text.size() > 13) text.resize(13);
    return text;
}

namespace {

bool numberCharactersOnly(std::string_view text) {
    int points = 0;
    int exponents = 0;
    for (char c : text) {
        if (c == '.') ++points;
        else if (c == 'e' || c == 'E') ++exponents;
        else if (!(c >= '0' && c <= '9') && c != '-') return false;
    }
    // '-' may sit anywhere and empty text passes; IsTimerEditText adds its own checks on top.
    return points <= 1 && exponents <= 1;
}

} // namespace

bool IsNumberEditText(std::string_view text) { return numberCharactersOnly(text); }

bool IsTimerEditText(std::string_view text) {
    if (text.empty() || !numberCharactersOnly(text)) return false;
    const char last = text.back();
    if (last == '.' || last == 'e' || last == 'E') return false;
    return TextToNumber(text) >= 0.0;
}

bool IsScanNumberText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string FormatBoundNumber(double value) {
    char buffer[64];
    // Six significant digits in the shortest form: 0.5 gives "0.5", 60 gives "60", and larger
    // values switch to exponent form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

} // namespace desk::scanner
