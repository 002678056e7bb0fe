/*
 * Finds meters through two VISA resource managers, opens a session to each candidate resource,
 * identifies it with L0 and *IDN?, and keeps device slots that point into the candidate list.
 * Identification commands address a candidate by its index and every other call addresses a device
 * slot; candidateFor and deviceSession turn either into a session. A failed or unfinished exchange
 * marks its candidate's needsClear, and the session is cleared before its next use. Exchanges that
 * may wait go through RunExchange, and a pending stop request keeps new ones from starting.
 */
#include "desk/link/InstrumentLink.h"
#include "desk/app/WaitTexts.h"

#include "desk/link/DeviceLabel.h"
#include "desk/link/ExchangeRunner.h"
#include "platform/visa/Backends.h"
#include "platform/visa/FindExpression.h"
#include "platform/visa/Visa.h"

#include <algorithm>

namespace desk {

using namespace visa;

namespace {

// A query has a '?' after its first character: "*IDN?\n" is one, while "L0\n" and a lone "?" are
// not.
bool isQuery(const std::string& command) {
    return command.size() > 1 && command.find('?', 1) != std::string::npos;
}

// Any command containing L0 or *IDN? counts, so its address is read as a candidate index rather
// than a device slot.
bool isIdentificationCommand(const std::string& command) {
    return command.find("L0") != std::string::npos || command.find("*IDN?") != std::string::npos;
}

bool isTrailingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

InstrumentLink::InstrumentLink(LinkOptions options) : options_(std::move(options)) {
    // Without a keep filter, only identities that IsSupportedIdentity accepts get a device slot.
    if (!options_.keep) options_.keep = [](const std::string& identity) { return IsSupportedIdentity(identity); };
}

InstrumentLink::~InstrumentLink() { CloseAll(); }

bool InstrumentLink::OpenManagers() {
    // Only null managers are opened, so an open one is reused. A failure leaves that entry null,
    // records its status and makes the result false, while the other managers are still tried.
    bool ok = true;
    for (auto& manager : managers_) {
        if (manager != VI_NULL) continue;
        const ViStatus st = viOpenDefaultRM(&manager);
        if (failed(st)) {
            manager = VI_NULL;
            lastStatus_ = st;
            ok = false;
        }
    }
    return ok;
}

const std::string& InstrumentLink::candidateName(int i) const {
    // A static empty string keeps the returned reference valid for an index out of range.
    static const std::string none;
    if (i < 0 || i >= candidateCount()) return none;
    return candidates_[static_cast<std::size_t>(i)].resourceName;
}

void InstrumentLink::DiscoverMeters() {
    // Sessions and slots are closed before searching; the managers are kept and opened only where
    // missing.
    CloseSessions();
    accessProblems_.clear();
    searchInterrupted_ = false;
    OpenManagers();
    for (const auto& group : options_.groups) {
        if (searchInterrupted_) break;
        discoverGroup(group);
        // Problems are gathered over all groups without duplicates; an interrupted search skips
        // the remaining groups.
        for (auto& p : lastSearchProblems())
            if (std::find(accessProblems_.begin(), accessProblems_.end(), p) == accessProblems_.end())
                accessProblems_.push_back(std::move(p));
    }
}

// Counts the group's candidates with one search, then walks them with a fresh
// search (the walk pattern may differ, as in the console); only names the walk
// really returned are opened, so a short walk never repeats a name. Searching
// and identifying each run as one exchange: either may wait on an instrument.
void InstrumentLink::discoverGroup(const SearchGroup& group) {
    // Manager 0 selects the first manager; any other value selects the second.
    const ViSession manager = managers_[group.manager == 0 ? 0 : 1];
    if (manager == VI_NULL) return;

    char name[VI_FIND_BUFLEN] = {};
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    bool found = false;
    RunExchange(SearchingForMetersText(), [&] {
        // The first search only counts: its list is closed at once and the count stays in `count`.
        lastStatus_ = viFindRsrc(manager, group.countPattern.c_str(), &list, &count, name);
        if (list != VI_NULL) viClose(list);
        list = VI_NULL;
        if (failed(lastStatus_) || count == 0) return;
        const bool ownWalk = !group.walkPattern.empty() && group.walkPattern != group.countPattern;
        ViUInt32 walkCount = 0;
        // With a walk pattern of its own, the walk's count goes to walkCount, so the loop still
        // runs over the first search's count. The walk writes the first name into `name`.
        lastStatus_ = viFindRsrc(manager, (ownWalk ? group.walkPattern : group.countPattern).c_str(), &list,
                                 ownWalk ? &walkCount : &count, name);
        found = !failed(lastStatus_);
    });
    if (!found) return;

    // The first name comes from viFindRsrc and each later one from viFindNext; a failed step ends
    // the walk early.
    for (ViUInt32 k = 0; k < count; ++k) {
        if (k > 0) {
            lastStatus_ = viFindNext(list, name);
            if (failed(lastStatus_)) break;
        }
        // A stop request ends the search: no meter is asked after it.
        if (StopRequestPending()) {
            searchInterrupted_ = true;
            break;
        }
        const std::string resource = name;
        if (options_.skip && options_.skip(resource)) continue;
        // Resetting the status keeps an abort left from an earlier exchange from ending this
        // search.
        lastExchangeStatus_ = VI_SUCCESS;
        RunExchange(SearchingResourceText(resource), [&] { identifyCandidate(manager, resource); });
        // Only a search made by SearchAgain ends on a cancelled identification; any other search
        // goes on to the next candidate.
        if (cancelEndsSearch_ && lastExchangeStatus_ == VI_ERROR_ABORT) {
            searchInterrupted_ = true;
            break;
        }
    }
    if (list != VI_NULL) viClose(list);
}

void InstrumentLink::identifyCandidate(visa::ViSession manager, const std::string& resource) {
    Candidate candidate;
    candidate.resourceName = resource;
    ViSession session = VI_NULL;
    lastStatus_ = viOpen(manager, resource.c_str(), 0, 0, &session);
    if (!failed(lastStatus_)) {
        candidate.session = session;
        viSetAttribute(session, VI_ATTR_TMO_VALUE, options_.timeoutMs);
    }
    // A candidate is stored even when its open fails, so candidate indexes follow the order of the
    // walk.
    candidates_.push_back(candidate);
    const int index = candidateCount() - 1;
    if (candidate.session == VI_NULL) {  // never addressed
        if (options_.listUnopened)
            devices_.push_back({candidate.resourceName, "", index, true, visa::statusDescription(lastStatus_)});
        return;
    }

    // The candidate index serves as the address because identification commands address
    // candidates; only the *IDN? status decides `answered`.
    exchange(index, "L0\n");
    const std::string identity = exchange(index, "*IDN?\n");
    const bool answered = !failed(lastExchangeStatus_);
    // The stored entry is updated through back(), since `candidate` is a separate object.
    candidates_.back().identity = identity;
    candidates_.back().answered = answered;
    // A silent meter has an empty identity, which the default keep filter rejects.
    if (options_.keep(identity)) devices_.push_back({candidate.resourceName, identity, index, answered, {}});
}

bool InstrumentLink::SearchAgain() {
    // The search runs in a separate link with its own managers, so the current sessions stay
    // usable until the new list is complete.
    InstrumentLink fresh(options_);
    fresh.cancelEndsSearch_ = true;
    fresh.DiscoverMeters();
    // An interrupted search leaves the current list untouched.
    if (fresh.searchInterrupted_ || StopRequestPending()) {
        searchInterrupted_ = true;
        return false;  // `fresh` closes what it opened
    }
    takeStateOf(fresh);  // and `fresh` closes the previous sessions and managers
    searchInterrupted_ = false;
    return true;
}

void InstrumentLink::takeStateOf(InstrumentLink& other) {
    // Only search results are swapped; options_, searchInterrupted_ and cancelEndsSearch_ stay
    // with each object.
    std::swap(managers_, other.managers_);
    std::swap(candidates_, other.candidates_);
    std::swap(devices_, other.devices_);
    std::swap(accessProblems_, other.accessProblems_);
    std::swap(lastStatus_, other.lastStatus_);
    std::swap(lastExchangeStatus_, other.lastExchangeStatus_);
    std::swap(lastReplyTruncated_, other.lastReplyTruncated_);
}

// Reopens meters from an earlier list without querying them; identity and answered come from the
// saved entries. A meter is taken by the first group whose walk pattern (or count pattern, when
// there is no walk pattern) matches its name.
void InstrumentLink::UseKnownMeters(const std::vector<KnownMeter>& known) {
    CloseSessions();
    accessProblems_.clear();
    searchInterrupted_ = false;
    OpenManagers();
    for (const auto& group : options_.groups) {
        const ViSession manager = managers_[group.manager == 0 ? 0 : 1];
        const auto pattern = FindExpression::compile(group.walkPattern.empty() ? group.countPattern : group.walkPattern);
        // A group is skipped when it has no open manager or its pattern does not compile.
        if (manager == VI_NULL || !pattern) continue;
        for (const KnownMeter& meter : known) {
            if (!pattern->matches(meter.resourceName)) continue;
            // A name opened by an earlier group is not opened twice.
            if (std::any_of(candidates_.begin(), candidates_.end(),
                            [&](const Candidate& c) { return c.resourceName == meter.resourceName; }))
                continue;
            Candidate candidate;
            candidate.resourceName = meter.resourceName;
            candidate.identity = meter.identity;
            candidate.answered = meter.answered;
            ViSession session = VI_NULL;
            RunExchange(OpeningResourceText(meter.resourceName),
                        [&] { lastStatus_ = viOpen(manager, meter.resourceName.c_str(), 0, 0, &session); });
            if (!failed(lastStatus_)) {
                candidate.session = session;
                viSetAttribute(session, VI_ATTR_TMO_VALUE, options_.timeoutMs);
            }
            candidates_.push_back(candidate);
            // An unopened meter gets a slot only with listUnopened; an opened one gets a slot only
            // when keep accepts its saved identity.
            if (candidate.session == VI_NULL && options_.listUnopened)
                devices_.push_back({meter.resourceName, "", candidateCount() - 1, true, visa::statusDescription(lastStatus_)});
            if (candidate.session != VI_NULL && options_.keep(meter.identity))
                devices_.push_back({meter.resourceName, meter.identity, candidateCount() - 1, meter.answered, {}});
        }
    }
}

std::vector<KnownMeter> InstrumentLink::knownMeters() const {
    // Only opened candidates are recorded, so UseKnownMeters reopens just those.
    std::vector<KnownMeter> known;
    for (const auto& c : candidates_)
        if (c.session != VI_NULL) known.push_back({c.resourceName, c.identity, c.answered});
    return known;
}

std::string NotAnsweringLabel(std::string_view resource, std::string_view notAnswering) {
    // For example, ("GPIB0::7::INSTR", "no reply") gives "no reply (GPIB0::7::INSTR)".
    return std::string(notAnswering) + " (" + std::string(resource) + ")";
}

std::string ListedDeviceLabel(const DeviceSlot& device, std::string_view notAnswering) {
    // A slot that did not answer shows its resource name instead of a label built from an
    // identity.
    if (!device.answered) return NotAnsweringLabel(device.resourceName, notAnswering);
    return MakeDeviceLabel(device.resourceName, device.identity);
}

std::string InstrumentLink::QueryMeter(int address, const std::string& command) {
    const int candidate = candidateFor(address, command);
    // These checks come before RunExchange, so an unknown address or a pending stop returns an
    // empty reply without waiting, and lastExchangeStatus_ says which case it was.
    if (candidate < 0) {
        lastReplyTruncated_ = false;
        lastExchangeStatus_ = VI_ERROR_INV_OBJECT;
        return {};
    }
    if (StopRequestPending()) {
        lastReplyTruncated_ = false;
        lastExchangeStatus_ = VI_ERROR_ABORT;
        return {};
    }
    std::string reply;
    RunExchange(WaitingForText(candidateName(candidate)), [&] { reply = exchange(address, command); });
    return reply;
}

// The candidate session a command goes to: the identification commands
// address a candidate, every other command a device slot. -1 when there is
// no open session for it.
int InstrumentLink::candidateFor(int address, const std::string& command) const {
    int candidate = -1;
    if (isIdentificationCommand(command)) {
        candidate = address;
    } else if (address >= 0 && address < deviceCount()) {
        candidate = devices_[static_cast<std::size_t>(address)].candidateIndex;
    }
    if (candidate < 0 || candidate >= candidateCount() || candidates_[static_cast<std::size_t>(candidate)].session == VI_NULL)
        return -1;
    return candidate;
}

std::string InstrumentLink::exchange(int address, const std::string& command) {
    lastReplyTruncated_ = false;
    const int candidate = candidateFor(address, command);
    if (candidate < 0) {
        lastExchangeStatus_ = VI_ERROR_INV_OBJECT;
        return {};
    }
    Candidate& target = candidates_[static_cast<std::size_t>(candidate)];
    const ViSession session = target.session;
    // Bytes left by a failed or cut-off exchange are cleared first, so they never answer this
    // command.
    if (target.needsClear) {
        viClear(session);
        target.needsClear = false;
    }

    lastExchangeStatus_ = viPrintf(session, "%s", command.c_str());
    target.needsClear = failed(lastExchangeStatus_);
    // A command that is not a query returns an empty string once it is written.
    if (!isQuery(command)) return {};
    if (failed(lastExchangeStatus_)) return {};

    // *IDN? replies use their own read style; every other query uses the general one.
    const ReadStyle style = command.find("*IDN?") != std::string::npos ? options_.identityReadStyle : options_.readStyle;
    auto read = ReadReply(session, style, options_.maxReplyBytes);
    lastExchangeStatus_ = read.status;
    lastReplyTruncated_ = read.truncated;
    target.needsClear = read.leftovers();
    // A reply that did not arrive in full gives an empty string, not its partial bytes.
    if (!read.arrived()) return {};
    return CleanReply(std::move(read.bytes), options_.cleanup);
}

visa::ViSession InstrumentLink::deviceSession(int address) const {
    // Returns VI_NULL for an address outside the slots or for a slot whose candidate index is out
    // of range.
    if (address < 0 || address >= deviceCount()) return VI_NULL;
    const int candidate = devices_[static_cast<std::size_t>(address)].candidateIndex;
    if (candidate < 0 || candidate >= candidateCount()) return VI_NULL;
    return candidates_[static_cast<std::size_t>(candidate)].session;
}

ViStatus InstrumentLink::WriteText(int address, std::string_view text) {
    lastReplyTruncated_ = false;
    const ViSession session = deviceSession(address);
    if (session == VI_NULL) return lastExchangeStatus_ = VI_ERROR_INV_OBJECT;
    if (StopRequestPending()) return lastExchangeStatus_ = VI_ERROR_ABORT;
    Candidate& target = candidates_[static_cast<std::size_t>(devices_[static_cast<std::size_t>(address)].candidateIndex)];
    ViStatus st = VI_SUCCESS;
    RunExchange(WaitingForText(devices_[static_cast<std::size_t>(address)].resourceName), [&] {
        if (target.needsClear) {
            viClear(session);
            target.needsClear = false;
        }
        do {
            ViUInt32 written = 0;
            // The count is a ViUInt32, so at most 1 << 30 bytes go per call. The loop advances by
            // what was written: a 10-byte text with 4 bytes written leaves 6 bytes for the next
            // call.
            const auto count = static_cast<ViUInt32>(std::min<std::size_t>(text.size(), 1u << 30));
            st = viWrite(session, reinterpret_cast<const ViByte*>(text.data()), count, &written);
            text.remove_prefix(std::min<std::size_t>(written, text.size()));
            // A call that succeeds but writes nothing ends the loop as VI_ERROR_IO instead of
            // repeating forever.
            if (!failed(st) && written == 0 && !text.empty()) st = VI_ERROR_IO;  // no progress
        } while (!failed(st) && !text.empty());
    });
    target.needsClear = failed(st);
    return lastExchangeStatus_ = st;
}

ReplyRead InstrumentLink::ReadText(int address, ReadStyle style) {
    lastReplyTruncated_ = false;
    const ViSession session = deviceSession(address);
    if (session == VI_NULL) {
        lastExchangeStatus_ = VI_ERROR_INV_OBJECT;
        return {{}, VI_ERROR_INV_OBJECT, false};
    }
    if (StopRequestPending()) {
        lastExchangeStatus_ = VI_ERROR_ABORT;
        return {{}, VI_ERROR_ABORT, false};
    }
    Candidate& target = candidates_[static_cast<std::size_t>(devices_[static_cast<std::size_t>(address)].candidateIndex)];
    ReplyRead read;
    RunExchange(WaitingForText(devices_[static_cast<std::size_t>(address)].resourceName), [&] {
        read = ReadReply(session, style, options_.maxReplyBytes);
        // A cut-off or unended reply is cleared within the same exchange.
        if (read.truncated || !read.ended) viClear(session);
    });
    // A cancelled read may still be answered: cleared before the next use.
    target.needsClear = read.leftovers() || read.status == VI_ERROR_ABORT;
    lastExchangeStatus_ = read.status;
    lastReplyTruncated_ = read.truncated;
    // The bytes are returned as read, with no cleanup.
    return read;
}

// Drops every '"' and '\n' anywhere in the text and trims nothing, so "\"ABC\"\n" becomes ABC.
std::string WithoutQuotesAndLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"' && c != '\n') out += c;
    return out;
}

// The chosen character is removed throughout, then trailing white space is trimmed, while leading
// space stays. With QuotesAndTrailingSpace, "\"RV\"\r\n" becomes RV\r\n and then RV.
std::string InstrumentLink::CleanReply(std::string reply, ReplyCleanup cleanup) {
    switch (cleanup) {
    case ReplyCleanup::QuotesAndTrailingSpace:
        reply.erase(std::remove(reply.begin(), reply.end(), '"'), reply.end());
        break;
    case ReplyCleanup::LineFeedsAndTrailingSpace:
        reply.erase(std::remove(reply.begin(), reply.end(), '\n'), reply.end());
        break;
    case ReplyCleanup::TrailingSpace:
        break;
    }
    while (!reply.empty() && isTrailingSpace(reply.back())) reply.pop_back();
    return reply;
}

std::vector<std::string> InstrumentLink::deviceLabels() const {
    // There is one label per slot, in slot order, so a label's index is its address.
    std::vector<std::string> labels;
    for (const auto& d : devices_) labels.push_back(ListedDeviceLabel(d));
    return labels;
}

// Collects opened candidates that did not answer and have no slot, such as a silent meter the keep
// filter rejected.
std::vector<std::string> InstrumentLink::silentResources() const {
    std::vector<std::string> silent;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        if (c.session == VI_NULL || c.answered) continue;
        const bool listed = std::any_of(devices_.begin(), devices_.end(),
                                        [i](const DeviceSlot& d) { return d.candidateIndex == static_cast<int>(i); });
        if (!listed) silent.push_back(c.resourceName);
    }
    return silent;
}

void InstrumentLink::CloseSessions() {
    for (auto& c : candidates_)
        if (c.session != VI_NULL) viClose(c.session);
    candidates_.clear();
    // Slots are cleared with the candidates because they hold candidate indexes.
    devices_.clear();
}

void InstrumentLink::CloseAll() {
    CloseSessions();
    for (auto& manager : managers_) {
        if (manager != VI_NULL) viClose(manager);
        // Nulling each manager makes the next OpenManagers open it again.
        manager = VI_NULL;
    }
}

} // namespace desk
