#pragma once
// What a scanner card channel can measure, the four-wire pairing of its
// channels, and the texts exchanged with the card for them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk::scanner {

// The index is also the line in the dialog's function list.
enum ScanFunctionIndex : int { None = 0, Dcv, Acv, Dci, Aci, Freq, TwoWire, FourWire };

struct ScanFunction {
    const char* shown;   // the function list's line and the grid heading's name
    const char* sent;    // what the card is told
};

inline constexpr std::array<ScanFunction, 8> ScanFunctions = {{
    {"None", "NONE"},
    {"DCV", "VOLT:DC"},
    {"ACV", "VOLT:AC"},
    {"DCI", "VOLT:DC"},
    {"ACI", "VOLT:AC"},
    {"Freq", "FREQ"},
    {"2W", "RES"},
    {"4W", "FRES"},
}};

inline constexpr int MaxChannels = 20;
// One function index per channel, channel 1 first.
using FunctionTable = std::array<int, MaxChannels>;

// A card's reply to "Rout:scan:func? %d" as a function index: quotes and line
// feeds go, a bare "VOLT" or "CURR" means its DC function, and the first
// entry sent under that name wins, so DCI and ACI read back as DCV and ACV.
// Anything else is None.
int FunctionIndexFromReply(std::string_view reply);

// Whether channel `channel` (from 0) of an M-channel card is the sense pair of
// a four-wire channel in the lower half.
bool IsSensePartner(const FunctionTable& functions, int channels, int channel);

// Readings one sweep over the card gives: every channel with a function, a
// four-wire pair once.
int ReadingsPerScan(const FunctionTable& functions, int channels);

// The channels (from 1) that get a function command, in order: all but the
// sense partners of four-wire channels.
std::vector<int> CommandedChannels(const FunctionTable& functions, int channels);

// The card's commands.
std::string ChannelFunctionCommand(int channel, int function);
std::string CountCommand(int total);
std::string TimerCommand(double seconds);
inline constexpr const char* RouteStateQuery = "Rout:state?\n";
std::string ChannelFunctionQuery(int channel);
inline constexpr const char* ScanGoCommand = "route:scan\n";
inline constexpr const char* StepGoCommand = "route:scan:step\n";
inline constexpr const char* ProgressQuery = "Rout:scan:state?\n";
inline constexpr const char* FetchQuery = "fetch?\n";
// Stops a scan in progress: the meter's SCPI abort, which also halts its card.
inline constexpr const char* StopScanCommand = "ABOR\n";

// The channel count a reply to "Rout:state?" names: 10, 20, or 0 for no card.
int ChannelCountFromReply(std::string_view reply);

// How much longer than the fixed second a STEP scan's fetch waits: the last
// channel's dwell must end before its reading exists.
int StepFetchDelayMs(double timerSeconds);

// How many readings a "fetch?" reply holds, read as the grid reads them:
// items up to each comma, the first empty one ending the reply.
int ReplyItemCount(std::string_view reply);

// One grid cell from one item of a "fetch?" reply.
std::string ScanCellText(std::string_view item, bool currentColumn, double shunt, double offset);

// The characters an R or offset edit may hold: digits, '-', '.', 'e', 'E',
// with at most one '.' and at most one exponent letter.
bool IsNumberEditText(std::string_view text);
// Start Reading's check of the timer edit.
bool IsTimerEditText(std::string_view text);
// Start Reading's check of the N edit: not empty, digits only.
bool IsScanNumberText(std::string_view text);

// How a bound floating-point value is written back into its edit ("0.5", "60").
std::string FormatBoundNumber(double value);

} // namespace desk::scanner
