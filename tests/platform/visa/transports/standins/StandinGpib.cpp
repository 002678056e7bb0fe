// A stand-in for the linux-gpib user library: the entry points the GPIB
// transport binds, over simulated meters on board 0. The bench comes from
// RV_STANDIN_GPIB_BENCH (gpib=ADDRESS entries) and is read again whenever it
// changed while no descriptor is open. RV_STANDIN_GPIB_BOARD0_ERRNO makes
// board 0 fail with a driver error (EDVR) carrying that errno.
// Built twice: with the thread-local status accessors and, with
// STANDIN_GLOBALS_ONLY, with only the global status words.
#include "StandinDevice.h"

#include <map>
#include <mutex>

// Marks each entry point for C linkage and export, so dlsym finds it by its plain name.
#define EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// The global status words, which finish rewrites after every call. A client that binds no
// thread-local accessors reads these.
__attribute__((visibility("default"))) volatile int ibsta;
__attribute__((visibility("default"))) volatile int iberr;
__attribute__((visibility("default"))) volatile int ibcnt;
__attribute__((visibility("default"))) volatile long ibcntl;
}

namespace {

// finish adds ERR whenever an error code is passed, and CMPL on every call.
constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, CMPL = 0x100;
constexpr int EDVR = 0, ENOL = 2, EARG = 4, EABO = 6, ENEB = 7;

// Per-thread copies behind ThreadIbsta and the other accessors. A thread sees the result of its
// own last call even if another thread calls in between.
thread_local int threadSta = 0, threadErr = 0;
thread_local long threadCnt = 0;

struct Descriptor {
    standin::Device* device = nullptr;
    std::unique_ptr<sim::MeterEndpoint> endpoint;
    // The default index 11 is 1 s in duration's table. ibdev always overwrites it with its timo
    // argument.
    int timeoutIndex = 11;
};

// Guards all state below. ibrd releases it while it waits.
std::mutex mutex;
std::string benchText;
std::vector<standin::Device> bench;
std::map<int, Descriptor> descriptors;
// Descriptors count up from 32 and are never reused, so a descriptor taken offline keeps failing
// with EARG.
int nextDescriptor = 32;
int listenerQueries = 0;

// An error of -1 means success, and any error code from 0 up sets ERR. Example: finish(TIMO, EABO,
// 0) yields TIMO|ERR|CMPL with iberr 6 and count 0. For EDVR, the count carries the errno that
// boardError read.
int finish(int status, int error, long count) {
    if (error >= 0) status |= ERR;
    threadSta = status | CMPL;
    threadErr = error < 0 ? 0 : error;
    threadCnt = count;
    ibsta = threadSta;
    iberr = threadErr;
    ibcntl = count;
    ibcnt = static_cast<int>(count);
    return threadSta;
}

// The bench is rebuilt only when no descriptor is open, because descriptors point at Device
// entries in bench that a rebuild would free.
void refreshBench() {
    const char* text = std::getenv("RV_STANDIN_GPIB_BENCH");
    const std::string now = text ? text : "";
    if (now == benchText || !descriptors.empty()) return;
    benchText = now;
    bench = standin::benchFrom("RV_STANDIN_GPIB_BENCH");
}

// Returns the first GPIB meter at pad. USB entries are skipped whatever their address.
standin::Device* deviceAt(int pad) {
    for (auto& d : bench)
        if (d.bus == sim::Bus::Gpib && d.gpibAddress == pad) return &d;
    return nullptr;
}

// Returns -1 when board 0 answers, else the iberr code to fail with.
int boardError(int board, long* errnoOut) {
    if (board != 0) return ENEB;
    if (const char* e = std::getenv("RV_STANDIN_GPIB_BOARD0_ERRNO")) {
        *errnoOut = std::atol(e);
        return EDVR;
    }
    return -1;
}

// Maps a time-out index from 0 to 17 onto a duration: 0 is taken as one hour, 11 as 1 s and 17 as
// 1000 s. ibdev and ibtmo check the range before storing an index.
std::chrono::microseconds duration(int index) {
    using namespace std::chrono;
    static const microseconds table[] = {
        hours(1), microseconds(10), microseconds(30), microseconds(100), microseconds(300), milliseconds(1),
        milliseconds(3), milliseconds(10), milliseconds(30), milliseconds(100), milliseconds(300), seconds(1),
        seconds(3), seconds(10), seconds(30), seconds(100), seconds(300), seconds(1000)};
    return table[index];
}

} // namespace

// Writes *found only when the board answers. Each call is counted, failures included.
EXPORT int ibln(int ud, int pad, int, short* found) {
    std::lock_guard lock(mutex);
    ++listenerQueries;
    refreshBench();
    long error = 0;
    const int board = boardError(ud, &error);
    if (board >= 0) return finish(0, board, error);
    *found = deviceAt(pad) ? 1 : 0;
    return finish(0, -1, 0);
}

// Returns a descriptor even when no meter sits at pad. That descriptor has no endpoint, so its
// reads, writes and clears fail with ENOL. A bad board or a timo outside 0 to 17 returns -1 with
// iberr set.
EXPORT int ibdev(int board, int pad, int, int timo, int, int) {
    std::lock_guard lock(mutex);
    refreshBench();
    long error = 0;
    if (const int e = boardError(board, &error); e >= 0) {
        finish(0, e, error);
        return -1;
    }
    if (timo < 0 || timo > 17) {
        finish(0, EARG, 0);
        return -1;
    }
    Descriptor d;
    d.device = deviceAt(pad);
    if (d.device) d.endpoint = std::make_unique<sim::MeterEndpoint>(d.device->meter, d.device->faults);
    d.timeoutIndex = timo;
    const int ud = nextDescriptor++;
    descriptors.emplace(ud, std::move(d));
    finish(0, -1, 0);
    return ud;
}

EXPORT int ibwrt(int ud, const void* data, long count) {
    std::lock_guard lock(mutex);
    auto it = descriptors.find(ud);
    if (it == descriptors.end()) return finish(0, EARG, 0);
    if (!it->second.endpoint) return finish(0, ENOL, 0);
    // A write the endpoint refuses is reported as ENOL, the same as a missing listener.
    if (!it->second.endpoint->receive(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(count)),
                                      standin::Clock::now()))
        return finish(0, ENOL, 0);
    return finish(0, -1, count);
}

EXPORT int ibrd(int ud, void* buffer, long count) {
    sim::MeterEndpoint* endpoint = nullptr;
    int timeoutIndex = 0;
    {
        std::lock_guard lock(mutex);
        auto it = descriptors.find(ud);
        if (it == descriptors.end()) return finish(0, EARG, 0);
        if (!it->second.endpoint) return finish(0, ENOL, 0);
        endpoint = it->second.endpoint.get();
        timeoutIndex = it->second.timeoutIndex;
    }
    // The wait runs unlocked, as on a real bus; a descriptor is used by one thread at a time.
    std::size_t got = 0;
    // The deadline runs from now, using the descriptor's current time-out index.
    const auto end = standin::takeReply(*endpoint, static_cast<char*>(buffer), static_cast<std::size_t>(count), &got,
                                        standin::Clock::now() + duration(timeoutIndex));
    std::lock_guard lock(mutex);
    switch (end) {
    // END is set only when the whole reply was taken. A partial read leaves END clear, so the
    // caller reads again for the rest.
    case standin::ReadEnd::Complete: return finish(END, -1, static_cast<long>(got));
    case standin::ReadEnd::Partial: return finish(0, -1, static_cast<long>(got));
    case standin::ReadEnd::TimedOut: return finish(TIMO, EABO, 0);
    case standin::ReadEnd::Dropped: break;
    }
    return finish(0, ENOL, 0);
}

EXPORT int ibtmo(int ud, int index) {
    std::lock_guard lock(mutex);
    auto it = descriptors.find(ud);
    if (it == descriptors.end() || index < 0 || index > 17) return finish(0, EARG, 0);
    it->second.timeoutIndex = index;
    return finish(0, -1, 0);
}

EXPORT int ibclr(int ud) {
    std::lock_guard lock(mutex);
    auto it = descriptors.find(ud);
    if (it == descriptors.end()) return finish(0, EARG, 0);
    if (!it->second.endpoint) return finish(0, ENOL, 0);
    it->second.endpoint->clear();
    return finish(0, -1, 0);
}

EXPORT int ibonl(int ud, int online) {
    std::lock_guard lock(mutex);
    auto it = descriptors.find(ud);
    if (it == descriptors.end()) return finish(0, EARG, 0);
    // Going offline erases the descriptor and frees its endpoint. online=1 leaves it as it is.
    if (!online) descriptors.erase(it);
    return finish(0, -1, 0);
}

#ifndef STANDIN_GLOBALS_ONLY
EXPORT int ThreadIbsta() { return threadSta; }
EXPORT int ThreadIberr() { return threadErr; }
EXPORT long ThreadIbcntl() { return threadCnt; }
#endif

// For tests: descriptors ibdev handed out and ibonl has not taken back; the
// time-out index of the newest descriptor (-1 when none); ibln calls so far.
EXPORT int standin_open_descriptors() {
    std::lock_guard lock(mutex);
    return static_cast<int>(descriptors.size());
}
EXPORT int standin_last_timeout_index() {
    std::lock_guard lock(mutex);
    // The map sorts by descriptor number, and numbers only grow, so rbegin is the newest
    // descriptor.
    return descriptors.empty() ? -1 : descriptors.rbegin()->second.timeoutIndex;
}
EXPORT int standin_listener_queries() {
    std::lock_guard lock(mutex);
    return listenerQueries;
}
