// A stand-in for a vendor VISA library: the C entry points the vendor
// transport binds, over simulated meters. The bench comes from
// RV_STANDIN_VISA_BENCH (USB and GPIB meters, see sim/BenchSpec.h); each name
// in RV_STANDIN_VISA_SOCKETS (";"-separated) is a LAN socket to an RV-7310.
// Both are read again by viOpenDefaultRM when no session is open.
//
// Like a real library, INSTR reads end at the message end (VI_SUCCESS), and
// socket reads end only at the termination character when it is enabled
// (VI_SUCCESS_TERM_CHAR), else at the count or the time-out.
#include "StandinDevice.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>

// Marks each VISA entry point for C linkage and export, so the vendor backend finds it by its
// standard name.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using ViStatus = std::int32_t;
using ViUInt32 = std::uint32_t;
using ViSession = std::uint32_t;

constexpr ViStatus VI_SUCCESS = 0;
constexpr ViStatus VI_SUCCESS_TERM_CHAR = 0x3FFF0005;
constexpr ViStatus VI_SUCCESS_MAX_CNT = 0x3FFF0006;
// Cast into the signed ViStatus, every error code is negative, while the success codes stay
// positive.
constexpr ViStatus VI_ERROR_INV_OBJECT = static_cast<ViStatus>(0xBFFF000E);
constexpr ViStatus VI_ERROR_INV_EXPR = static_cast<ViStatus>(0xBFFF0010);
constexpr ViStatus VI_ERROR_RSRC_NFOUND = static_cast<ViStatus>(0xBFFF0011);
constexpr ViStatus VI_ERROR_TMO = static_cast<ViStatus>(0xBFFF0015);
constexpr ViStatus VI_ERROR_NSUP_ATTR = static_cast<ViStatus>(0xBFFF001D);
constexpr ViStatus VI_ERROR_CONN_LOST = static_cast<ViStatus>(0xBFFF00A6);
constexpr ViStatus VI_ERROR_NLISTENERS = static_cast<ViStatus>(0xBFFF005F);
// The only attributes viSetAttribute accepts; any other returns VI_ERROR_NSUP_ATTR.
constexpr ViUInt32 VI_ATTR_TMO_VALUE = 0x3FFF001A, VI_ATTR_TERMCHAR = 0x3FFF0018, VI_ATTR_TERMCHAR_EN = 0x3FFF0038;

struct Resource {
    std::string name;
    // True for names from RV_STANDIN_VISA_SOCKETS. This changes how viRead ends and which error a
    // failed write returns.
    bool socket = false;
    std::shared_ptr<sim::Meter> meter;
    sim::Faults faults;
};

struct Session {
    ViSession manager = 0;
    Resource* resource = nullptr;
    std::unique_ptr<sim::MeterEndpoint> endpoint;
    // Defaults hold until viSetAttribute changes them. Because the termination character starts
    // disabled, a socket read runs to the count or the time-out.
    ViUInt32 timeoutMs = 2000;
    char termChar = '\n';
    bool termCharEnabled = false;
};

struct FindList {
    std::vector<std::string> names;
    // Starts at 1 because viFindRsrc already handed out names[0].
    std::size_t next = 1;
};

std::mutex mutex;
std::string benchText;
std::vector<Resource> resources;
std::set<ViSession> managers;
std::map<ViSession, Session> sessions;
std::map<ViSession, FindList> findLists;
// Managers, sessions and find lists draw handles from this one counter, so no two objects share a
// number. viClose relies on this to tell them apart.
ViSession nextHandle = 0x1000;

// Truncates to 255 characters plus the terminator, so desc must hold 256 bytes.
void copyName(const std::string& name, char* desc) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    std::memcpy(desc, name.data(), n);
    desc[n] = '\0';
}

// The key joins both variables with "|", so a change in either one rebuilds the resources. Nothing
// is rebuilt while sessions are open, because they point into resources.
void refreshBench() {
    const char* b = std::getenv("RV_STANDIN_VISA_BENCH");
    const char* s = std::getenv("RV_STANDIN_VISA_SOCKETS");
    const std::string now = std::string(b ? b : "") + "|" + (s ? s : "");
    if (now == benchText || !sessions.empty()) return;
    benchText = now;
    resources.clear();
    for (auto& d : standin::benchFrom("RV_STANDIN_VISA_BENCH")) resources.push_back({d.resourceName, false, d.meter, d.faults});
    std::string list = s ? s : "";
    // For the last name find returns npos, and min clamps it to the size. Empty names, such as
    // between ";;", are skipped.
    for (std::size_t start = 0; start < list.size();) {
        const auto end = std::min(list.find(';', start), list.size());
        const std::string name = list.substr(start, end - start);
        if (!name.empty()) {
            sim::MeterConfig config;
            config.model = sim::Model::RV7310;
            // The serial counts all resources before it. With no bench meters, the first socket is
            // LAN0; after one bench meter, it is LAN1.
            config.serial = "LAN" + std::to_string(resources.size());
            resources.push_back({name, true, std::make_shared<sim::Meter>(config), {}});
        }
        start = end + 1;
    }
}

} // namespace

// Each call creates a new manager. This is the only place the bench is reloaded.
EXPORT ViStatus viOpenDefaultRM(ViSession* rm) {
    std::lock_guard lock(mutex);
    refreshBench();
    *rm = nextHandle++;
    managers.insert(*rm);
    return VI_SUCCESS;
}

// Only "?*" is accepted, and the list holds USB, GPIB and socket resources alike. *count is
// written even when it is zero, and then no list handle is created.
EXPORT ViStatus viFindRsrc(ViSession rm, const char* expr, ViSession* list, ViUInt32* count, char* desc) {
    std::lock_guard lock(mutex);
    if (!managers.count(rm)) return VI_ERROR_INV_OBJECT;
    if (std::strcmp(expr, "?*") != 0) return VI_ERROR_INV_EXPR;  // all the transport ever asks for
    FindList found;
    for (const auto& r : resources) found.names.push_back(r.name);
    *count = static_cast<ViUInt32>(found.names.size());
    if (found.names.empty()) return VI_ERROR_RSRC_NFOUND;
    copyName(found.names.front(), desc);
    *list = nextHandle++;
    findLists.emplace(*list, std::move(found));
    return VI_SUCCESS;
}

EXPORT ViStatus viFindNext(ViSession list, char* desc) {
    std::lock_guard lock(mutex);
    auto it = findLists.find(list);
    if (it == findLists.end()) return VI_ERROR_INV_OBJECT;
    // Once the list is used up this returns VI_ERROR_RSRC_NFOUND. The list itself stays until
    // viClose.
    if (it->second.next >= it->second.names.size()) return VI_ERROR_RSRC_NFOUND;
    copyName(it->second.names[it->second.next++], desc);
    return VI_SUCCESS;
}

// Names match without regard to case. Each open builds its own endpoint, so two sessions on one
// resource keep separate reply queues.
EXPORT ViStatus viOpen(ViSession rm, const char* name, ViUInt32, ViUInt32, ViSession* vi) {
    std::lock_guard lock(mutex);
    if (!managers.count(rm)) return VI_ERROR_INV_OBJECT;
    for (auto& r : resources) {
        if (::strcasecmp(r.name.c_str(), name) != 0) continue;
        Session s;
        s.manager = rm;
        s.resource = &r;
        s.endpoint = std::make_unique<sim::MeterEndpoint>(r.meter, r.faults);
        *vi = nextHandle++;
        sessions.emplace(*vi, std::move(s));
        return VI_SUCCESS;
    }
    return VI_ERROR_RSRC_NFOUND;
}

EXPORT ViStatus viClose(ViSession object) {
    std::lock_guard lock(mutex);
    // A session or find-list handle closes on its own. A manager handle also removes every session
    // it opened but none of its find lists, and a second close of it returns VI_ERROR_INV_OBJECT.
    if (sessions.erase(object) || findLists.erase(object)) return VI_SUCCESS;
    if (!managers.erase(object)) return VI_ERROR_INV_OBJECT;
    std::erase_if(sessions, [&](const auto& s) { return s.second.manager == object; });
    return VI_SUCCESS;
}

EXPORT ViStatus viSetAttribute(ViSession vi, ViUInt32 attribute, std::uint64_t value) {
    std::lock_guard lock(mutex);
    auto it = sessions.find(vi);
    if (it == sessions.end()) return VI_ERROR_INV_OBJECT;
    switch (attribute) {
    case VI_ATTR_TMO_VALUE: it->second.timeoutMs = static_cast<ViUInt32>(value); return VI_SUCCESS;
    case VI_ATTR_TERMCHAR: it->second.termChar = static_cast<char>(value); return VI_SUCCESS;
    case VI_ATTR_TERMCHAR_EN: it->second.termCharEnabled = value != 0; return VI_SUCCESS;
    default: return VI_ERROR_NSUP_ATTR;
    }
}

EXPORT ViStatus viWrite(ViSession vi, const unsigned char* data, ViUInt32 count, ViUInt32* written) {
    std::lock_guard lock(mutex);
    auto it = sessions.find(vi);
    if (it == sessions.end()) return VI_ERROR_INV_OBJECT;
    *written = 0;
    if (!it->second.endpoint->receive(std::string_view(reinterpret_cast<const char*>(data), count), standin::Clock::now()))
        return it->second.resource->socket ? VI_ERROR_CONN_LOST : VI_ERROR_NLISTENERS;
    *written = count;
    return VI_SUCCESS;
}

EXPORT ViStatus viRead(ViSession vi, unsigned char* buffer, ViUInt32 count, ViUInt32* got) {
    Session* s = nullptr;
    {
        std::lock_guard lock(mutex);
        auto it = sessions.find(vi);
        if (it == sessions.end()) return VI_ERROR_INV_OBJECT;
        s = &it->second;
    }
    *got = 0;
    // One deadline covers the whole call, so the socket loop's many small takes share a single
    // time-out.
    const auto deadline = standin::Clock::now() + std::chrono::milliseconds(s->timeoutMs);
    char* out = reinterpret_cast<char*>(buffer);
    if (!s->resource->socket) {
        std::size_t n = 0;
        const auto end = standin::takeReply(*s->endpoint, out, count, &n, deadline);
        *got = static_cast<ViUInt32>(n);
        switch (end) {
        case standin::ReadEnd::Complete: return VI_SUCCESS;
        case standin::ReadEnd::Partial: return VI_SUCCESS_MAX_CNT;
        case standin::ReadEnd::TimedOut: return VI_ERROR_TMO;
        case standin::ReadEnd::Dropped: return VI_ERROR_NLISTENERS;
        }
    }
    // A socket has no message end: bytes flow until the termination character
    // (when enabled), the count, or the time-out.
    while (*got < count) {
        std::size_t n = 0;
        // With the termination character enabled, the read takes one byte per call so it can stop
        // right after that character. Example: "RIVO,RV-7310,LAN0,1.05\n" ends after 23 takes with
        // VI_SUCCESS_TERM_CHAR. With it disabled, the reply arrives whole and the loop waits for
        // more until VI_ERROR_TMO, with the reply left in *got.
        const std::size_t want = s->termCharEnabled ? 1 : count - *got;
        const auto end = standin::takeReply(*s->endpoint, out + *got, want, &n, deadline);
        if (end == standin::ReadEnd::TimedOut) return VI_ERROR_TMO;
        if (end == standin::ReadEnd::Dropped) return VI_ERROR_CONN_LOST;
        *got += static_cast<ViUInt32>(n);
        if (s->termCharEnabled && n == 1 && out[*got - 1] == s->termChar) return VI_SUCCESS_TERM_CHAR;
    }
    // Reached only when the count fills before any termination character.
    return VI_SUCCESS_MAX_CNT;
}

EXPORT ViStatus viClear(ViSession vi) {
    std::lock_guard lock(mutex);
    auto it = sessions.find(vi);
    if (it == sessions.end()) return VI_ERROR_INV_OBJECT;
    // Drops whatever reply bytes are still queued on this session's endpoint.
    it->second.endpoint->clear();
    return VI_SUCCESS;
}

// For tests: instrument sessions open in the library.
EXPORT int standin_open_sessions() {
    // Counts instrument sessions only, not managers or find lists.
    std::lock_guard lock(mutex);
    return static_cast<int>(sessions.size());
}
