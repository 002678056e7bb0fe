/*
 * Loads the linux-gpib user library with dlopen, binds its entry points into an Api table of
 * function pointers, and turns each GPIB operation into a call that returns the status, error and
 * count words it left behind. load succeeds only when all seven operation entry points are present
 * and, in addition, either all three per-thread accessors or all three global status variables.
 * Every operation runs through call, which invokes the library function and then reads the three
 * words. It prefers the per-thread accessors; with only the globals, it holds a mutex across both
 * the call and the reads.
 */
#include "platform/visa/backends/LinuxGpib.h"

#include <dlfcn.h>
#include <iterator>

namespace visa::backends {

// Function pointers and pointers into the library's own status variables, all null until bind
// finds them. The status pointers are volatile because the library, not this code, writes what
// they point to.
struct LinuxGpib::Api {
    int (*ibdev)(int, int, int, int, int, int) = nullptr;
    int (*ibwrt)(int, const void*, long) = nullptr;
    int (*ibrd)(int, void*, long) = nullptr;
    int (*ibtmo)(int, int) = nullptr;
    int (*ibclr)(int) = nullptr;
    int (*ibonl)(int, int) = nullptr;
    int (*ibln)(int, int, int, short*) = nullptr;
    int (*threadIbsta)() = nullptr;
    int (*threadIberr)() = nullptr;
    long (*threadIbcntl)() = nullptr;
    volatile int* ibsta = nullptr;
    volatile int* iberr = nullptr;
    volatile long* ibcntl = nullptr;
};

// Scans the ascending table for the first entry at least as long as `timeout` and returns its
// position plus one. For example, 250 ms first fits 300 ms at position 9, giving 10, and 2000 s
// fits no entry, giving 17. A time-out of 0 or below fits 10 µs and gives 1, so it never means "no
// time-out".
int gpibTimeoutIndex(std::chrono::milliseconds timeout) {
    using namespace std::chrono;
    static constexpr microseconds table[] = {
        microseconds(10), microseconds(30), microseconds(100), microseconds(300),
        milliseconds(1), milliseconds(3), milliseconds(10), milliseconds(30), milliseconds(100), milliseconds(300),
        seconds(1), seconds(3), seconds(10), seconds(30), seconds(100), seconds(300), seconds(1000)};
    // The one-year test comes before the scan so that very long time-outs map to 0 instead of 17.
    if (timeout >= hours(24 * 365)) return 0;
    for (int i = 0; i < static_cast<int>(std::size(table)); ++i)
        if (table[i] >= timeout) return i + 1;
    return 17;
}

namespace {
// Casts the dlsym result to the pointer type of `out`. It returns false when the symbol is
// missing, which leaves `out` null.
template <typename T> bool bind(void* handle, const char* name, T& out) {
    out = reinterpret_cast<T>(::dlsym(handle, name));
    return out != nullptr;
}
} // namespace

std::shared_ptr<LinuxGpib> LinuxGpib::load(const std::string& path, std::string* error) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = ::dlerror();
        return nullptr;
    }
    auto api = std::make_unique<Api>();
    // The && chain stops at the first missing entry point, leaving the later ones null; load then
    // fails, so they are never called.
    const bool complete = bind(handle, "ibdev", api->ibdev) && bind(handle, "ibwrt", api->ibwrt) &&
                          bind(handle, "ibrd", api->ibrd) && bind(handle, "ibtmo", api->ibtmo) &&
                          bind(handle, "ibclr", api->ibclr) && bind(handle, "ibonl", api->ibonl) &&
                          bind(handle, "ibln", api->ibln);
    // The status-word bindings are optional one by one, so their results are not checked here; the
    // two tests below decide which set is usable.
    bind(handle, "ThreadIbsta", api->threadIbsta);
    bind(handle, "ThreadIberr", api->threadIberr);
    bind(handle, "ThreadIbcntl", api->threadIbcntl);
    bind(handle, "ibsta", api->ibsta);
    bind(handle, "iberr", api->iberr);
    bind(handle, "ibcntl", api->ibcntl);
    const bool threadWords = api->threadIbsta && api->threadIberr && api->threadIbcntl;
    const bool globalWords = api->ibsta && api->iberr && api->ibcntl;
    if (!complete || (!threadWords && !globalWords)) {
        if (error) *error = path + " lacks entry points of the linux-gpib library";
        return nullptr;  // the handle stays: unloading is not worth the risk
    }
    // The constructor is private, so make_shared cannot reach it and the object is built with new.
    return std::shared_ptr<LinuxGpib>(new LinuxGpib(std::move(api)));
}

LinuxGpib::LinuxGpib(std::unique_ptr<Api> api) : api_(std::move(api)) {}
LinuxGpib::~LinuxGpib() = default;

// A call uses the per-thread accessors only when all three were bound; otherwise it uses the
// globals.
template <typename Call> LinuxGpib::Result LinuxGpib::call(Call&& c) {
    Result r;
    if (api_->threadIbsta && api_->threadIberr && api_->threadIbcntl) {
        c();
        r.status = api_->threadIbsta();
        r.error = api_->threadIberr();
        r.count = api_->threadIbcntl();
        return r;
    }
    // Without the lock, another thread's library call could overwrite the global words between c()
    // and the reads below, and this thread would get the other call's status.
    std::lock_guard lock(globalsLock_);
    c();
    r.status = *api_->ibsta;
    r.error = *api_->iberr;
    r.count = *api_->ibcntl;
    return r;
}

LinuxGpib::Result LinuxGpib::dev(int board, int pad, int sad, int timeoutIndex, int* ud) {
    // send EOI with the last byte; no end-of-string character
    return call([&] { *ud = api_->ibdev(board, pad, sad, timeoutIndex, 1, 0); });
}
LinuxGpib::Result LinuxGpib::write(int ud, const void* data, long count) {
    return call([&] { api_->ibwrt(ud, data, count); });
}
LinuxGpib::Result LinuxGpib::read(int ud, void* buffer, long count) {
    return call([&] { api_->ibrd(ud, buffer, count); });
}
LinuxGpib::Result LinuxGpib::timeout(int ud, int index) {
    return call([&] { api_->ibtmo(ud, index); });
}
LinuxGpib::Result LinuxGpib::clear(int ud) {
    return call([&] { api_->ibclr(ud); });
}
LinuxGpib::Result LinuxGpib::offline(int ud) {
    return call([&] { api_->ibonl(ud, 0); });
}
// `answer` starts at 0, so `found` stays false whenever ibln fails or leaves it unset.
LinuxGpib::Result LinuxGpib::listener(int ud, int pad, int sad, bool* found) {
    short answer = 0;
    auto r = call([&] { api_->ibln(ud, pad, sad, &answer); });
    *found = !r.failed() && answer != 0;
    return r;
}

} // namespace visa::backends
