#pragma once
// The linux-gpib user library, bound by name at run time so the programs run
// (without GPIB) where it is not installed. Only the entry points the GPIB
// transport needs are bound; the status words are read through the library's
// thread-local accessors where it has them, else from its global variables
// under a lock.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace visa::backends {

// ibsta bits and iberr codes of linux-gpib.
namespace gpib {
constexpr int ERR = 0x8000;
constexpr int TIMO = 0x4000;
constexpr int END = 0x2000;
constexpr int EDVR = 0;
constexpr int ENEB = 7;
constexpr int kNoSecondaryAddress = 0;
} // namespace gpib

// The smallest entry of linux-gpib's time-out table (10 µs … 1000 s) that is
// not shorter than `timeout`; 17 (1000 s) for longer finite time-outs, and 0
// (no time-out) for a year or more, which the VISA layer uses for "infinite".
int gpibTimeoutIndex(std::chrono::milliseconds timeout);

class LinuxGpib {
public:
    struct Result {
        int status = 0;     // ibsta after the call
        int error = 0;      // iberr, meaningful when status has ERR
        long count = 0;     // ibcntl: bytes moved, or errno after EDVR
        bool failed() const { return (status & gpib::ERR) != 0; }
        bool timedOut() const { return (status & gpib::TIMO) != 0; }
    };

    // The library at `path`; nullptr with `error` set when it cannot be
    // loaded or lacks an entry point. The library stays loaded for the
    // process's life (unloading a driver library under live handles is unsafe).
    static std::shared_ptr<LinuxGpib> load(const std::string& path, std::string* error);
    ~LinuxGpib();

    // ibdev; `ud` receives the descriptor (negative on failure).
    Result dev(int board, int pad, int sad, int timeoutIndex, int* ud);
    Result write(int ud, const void* data, long count);
    Result read(int ud, void* buffer, long count);
    Result timeout(int ud, int index);
    Result clear(int ud);
    Result offline(int ud);
    // ibln: whether a listener answers at pad/sad on board descriptor `ud`.
    Result listener(int ud, int pad, int sad, bool* found);

private:
    struct Api;
    explicit LinuxGpib(std::unique_ptr<Api> api);
    template <typename Call> Result call(Call&& c);

    std::unique_ptr<Api> api_;
    std::mutex globalsLock_;  // only used when the thread-local accessors are missing
};

} // namespace visa::backends
