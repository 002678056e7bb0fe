#pragma once
// The instrument session of a dialog: its resource managers, the discovery of
// the connected meters, one session per candidate, and the command/query
// exchange. Each dialog that talks to meters owns one; nothing is shared.
#include "desk/link/ReplyReader.h"
#include "platform/visa/VisaTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

struct DeviceSlot {
    std::string resourceName;
    std::string identity;        // the cleaned "*IDN?" reply
    int candidateIndex = -1;     // which candidate session belongs to this meter
    bool answered = true;        // false: "*IDN?" got no reply (a silent instrument)
    // Why its session could not be opened (only with LinkOptions::listUnopened);
    // empty for an instrument that was opened.
    std::string openProblem;
};

// A meter a search found, as another dialog may use it without searching again.
struct KnownMeter {
    std::string resourceName;
    std::string identity;
    bool answered = true;
};

// What the program already knows of the connected meters (the panel's latest
// search); a dialog given one opens with these instead of searching.
using KnownMetersSource = std::function<std::vector<KnownMeter>()>;

// The line that lists a device: its label, or "not answering (<resource>)"
// for an instrument that did not answer its identification (the words in
// the user's language when given).
std::string ListedDeviceLabel(const DeviceSlot& device, std::string_view notAnswering = "not answering");
// "not answering (<resource>)": the line of an instrument that did not answer.
std::string NotAnsweringLabel(std::string_view resource, std::string_view notAnswering = "not answering");

// How a reply is cleaned before it is returned.
enum class ReplyCleanup {
    QuotesAndTrailingSpace,      // every '"' removed, trailing blanks/tabs/CR/LF stripped
    TrailingSpace,               // only trailing white space stripped; quotes kept
    LineFeedsAndTrailingSpace,   // every line feed removed, then trailing white space stripped
};

struct SearchGroup {
    std::string countPattern;    // the search that counts the candidates of this bus
    std::string walkPattern;     // the search that walks them (empty: the same)
    int manager = 0;             // 0: the USB resource manager, 1: the GPIB one
};

struct LinkOptions {
    // USB first, then GPIB, then LAN resources listed by the user.
    std::vector<SearchGroup> groups = {
        {"USB[0-9]::?*INSTR", "", 0},
        {"GPIB[0-9]?*INSTR", "", 1},
        {"TCPIP?*SOCKET", "", 1},
        {"TCPIP?*INSTR", "", 1},
    };
    std::uint32_t timeoutMs = 20000;
    ReplyCleanup cleanup = ReplyCleanup::QuotesAndTrailingSpace;
    ReadStyle readStyle = ReadStyle::Single60;
    ReadStyle identityReadStyle = ReadStyle::Single60;
    // Which candidates become listed devices; the default keeps the supported models.
    std::function<bool(const std::string& identity)> keep;
    // Whether a candidate whose session fails to open is listed all the same
    // (with the reason in DeviceSlot::openProblem), as a console lists every
    // instrument whatever it answered.
    bool listUnopened = false;
    // Resources a search leaves alone: not opened, not asked, not listed
    // (one the caller has just asked itself, for example).
    std::function<bool(const std::string& resource)> skip;
    // Upper bound of an assembled reply; a peer that streams on is cut here.
    std::size_t maxReplyBytes = 1 << 20;
};

// A reply with every double quote and line feed removed ("\"VOLT\"\n" gives
// "VOLT"), as function names are compared.
std::string WithoutQuotesAndLineFeeds(std::string_view text);

class InstrumentLink {
public:
    explicit InstrumentLink(LinkOptions options = {});
    ~InstrumentLink();
    InstrumentLink(const InstrumentLink&) = delete;
    InstrumentLink& operator=(const InstrumentLink&) = delete;

    // Opens the two resource managers, the USB one first. Safe to call
    // again: managers already open stay.
    bool OpenManagers();

    // Closes the sessions of the previous discovery, then finds, opens and
    // identifies every candidate and fills the device slots in discovery order.
    void DiscoverMeters();

    // Searches every bus again, as DiscoverMeters() does, but keeps the
    // current meters and sessions until the search is through: a search that
    // the user cancelled (the Cancel of the wait ends it, not just the one
    // instrument waited for) or that a stop request ended leaves the link as
    // it was and returns false.
    bool SearchAgain();
    // Whether the latest search ended early (a stop request, or a cancel
    // during SearchAgain()); its lists are then incomplete.
    bool searchInterrupted() const { return searchInterrupted_; }

    // Takes the meters another link found instead of searching: opens a
    // session for each that this link's searches would walk and keeps those
    // its options keep, in the same order; no meter is asked anything.
    void UseKnownMeters(const std::vector<KnownMeter>& known);
    // The meters of the latest search or UseKnownMeters(), for another link.
    std::vector<KnownMeter> knownMeters() const;

    // Writes one command; when it is a query ('?' after the first character)
    // reads and cleans the reply. `address` is a candidate number for the two
    // identification commands ("L0", "*IDN?") and a device slot otherwise.
    // An unknown address, a failed write or read, or a reply that did not end
    // within the cap gives an empty reply; the link is then cleared before
    // its next exchange, so no late or left-over bytes answer a later query.
    // Runs through the installed ExchangeRunner, so a window keeps painting
    // while it waits.
    std::string QueryMeter(int address, const std::string& command);

    // The raw exchange of a console with listed device `address`: the text is
    // written whole and unchanged, whatever its length or bytes, and a reply
    // is read whether or not the text was a query. A reply cut at
    // maxReplyBytes, or one that did not end within the time-out, clears the
    // session, and the next write clears it again, so its tail never answers
    // later.
    // An address with no session gives VI_ERROR_INV_OBJECT.
    visa::ViStatus WriteText(int address, std::string_view text);
    ReplyRead ReadText(int address, ReadStyle style);

    void CloseSessions();
    // Sessions first, then the managers in the order they were opened.
    void CloseAll();

    const std::vector<DeviceSlot>& devices() const { return devices_; }
    int deviceCount() const { return static_cast<int>(devices_.size()); }
    bool noDevice() const { return devices_.empty(); }
    // The device-list lines of the listed meters.
    std::vector<std::string> deviceLabels() const;
    // Resources that did not answer their identification and are no listed
    // device (so no device slot ever reaches them), in discovery order.
    std::vector<std::string> silentResources() const;
    int candidateCount() const { return static_cast<int>(candidates_.size()); }
    const std::string& candidateName(int i) const;

    // Result of the last search or open of the latest discovery.
    visa::ViStatus lastStatus() const { return lastStatus_; }
    // Result of the latest exchange: the read's status for a query, the
    // write's otherwise (VI_ERROR_INV_OBJECT for an address with no session).
    visa::ViStatus lastExchangeStatus() const { return lastExchangeStatus_; }
    // Whether the latest reply lost bytes: past the 60 bytes kept, or cut at
    // the cap (then the reply counts as not arrived).
    bool lastReplyTruncated() const { return lastReplyTruncated_; }
    // Problems the transports reported during the latest discovery.
    const std::vector<std::string>& accessProblems() const { return accessProblems_; }

    const LinkOptions& options() const { return options_; }

    static std::string CleanReply(std::string reply, ReplyCleanup cleanup);

private:
    struct Candidate {
        std::string resourceName;
        visa::ViSession session = 0;   // 0 when the open failed
        bool needsClear = false;       // the last exchange failed or left bytes behind
        std::string identity;
        bool answered = false;
    };

    void discoverGroup(const SearchGroup& group);
    void takeStateOf(InstrumentLink& other);
    visa::ViSession deviceSession(int address) const;
    void identifyCandidate(visa::ViSession manager, const std::string& resource);
    int candidateFor(int address, const std::string& command) const;
    // One exchange, carried out on the calling thread.
    std::string exchange(int address, const std::string& command);

    LinkOptions options_;
    visa::ViSession managers_[2] = {0, 0};    // USB, GPIB
    std::vector<Candidate> candidates_;
    std::vector<DeviceSlot> devices_;
    std::vector<std::string> accessProblems_;
    visa::ViStatus lastStatus_ = 0;
    visa::ViStatus lastExchangeStatus_ = 0;
    bool lastReplyTruncated_ = false;
    bool cancelEndsSearch_ = false;
    bool searchInterrupted_ = false;
};

} // namespace desk
