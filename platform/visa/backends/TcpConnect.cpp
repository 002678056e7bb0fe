/*
 * Resolves a host and port to a list of addresses and tries them in order with non-blocking
 * connects, all within one deadline. A numeric address resolves on the calling thread. A host name
 * resolves on a detached thread; the caller waits on a shared Lookup with a condition variable. A
 * refused address moves on to the next one, while a time-out or an interruption ends the whole
 * attempt.
 */
#include "platform/visa/backends/TcpConnect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <vector>

namespace visa::backends {

namespace {

// A copy of one resolved address, so it outlives freeaddrinfo.
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

std::vector<Address> toAddresses(const addrinfo* list) {
    std::vector<Address> out;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        // Entries larger than sockaddr_storage are skipped rather than truncated.
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        out.push_back(a);
    }
    return out;
}

// getaddrinfo has no time-out of its own, so a lookup of a host name runs on
// a helper thread that the caller stops waiting for at the deadline; the
// thread finishes on its own and frees what it shares.
struct Lookup {
    // The mutex guards `finished` and `addresses`, which the helper thread writes and the caller
    // reads.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<Address> addresses;
};

enum class Resolved { Ok, Unknown, TimedOut };

Resolved resolve(const std::string& host, int port, Clock::time_point deadline, std::vector<Address>& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST makes getaddrinfo fail at once for a name instead of querying, so a literal
    // address never starts a thread.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) == 0) {
        out = toAddresses(list);
        ::freeaddrinfo(list);
        return out.empty() ? Resolved::Unknown : Resolved::Ok;
    }

    auto lookup = std::make_shared<Lookup>();
    try {
        // The thread captures a copy of the shared_ptr and copies of the strings. It can therefore
        // finish after resolve has returned on a time-out, and the last owner frees the Lookup.
        std::thread([lookup, host, service] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            // AI_ADDRCONFIG returns only the address families configured on this host.
            hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
            addrinfo* list = nullptr;
            std::vector<Address> found;
            if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) == 0) {
                found = toAddresses(list);
                ::freeaddrinfo(list);
            }
            std::lock_guard lock(lookup->mutex);
            lookup->addresses = std::move(found);
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return Resolved::Unknown;
    }
    std::unique_lock lock(lookup->mutex);
    // The predicate covers a lookup that finished before the wait began, and spurious wake-ups. On
    // time-out the thread's late result is dropped.
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) return Resolved::TimedOut;
    out = std::move(lookup->addresses);
    return out.empty() ? Resolved::Unknown : Resolved::Ok;
}

enum class Attempt { Connected, Refused, TimedOut, Interrupted };

Attempt connectOne(const Address& address, Clock::time_point deadline, UniqueFd& out) {
    UniqueFd fd(::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // A socket that cannot be created counts as a refusal, so the next address is tried.
    if (!fd.valid()) return Attempt::Refused;
    const int one = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        // After EINTR the connect goes on in the background, so it is waited for like EINPROGRESS.
        if (errno != EINPROGRESS && errno != EINTR) return Attempt::Refused;
        switch (waitFor(fd.get(), POLLOUT, deadline)) {
        case WaitResult::Ready: break;
        case WaitResult::Interrupted: return Attempt::Interrupted;
        case WaitResult::TimedOut:
        // A failed poll is reported as a time-out, which ends the whole attempt.
        case WaitResult::Failed: return Attempt::TimedOut;
        }
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR carries the outcome of the background connect; a nonzero value is a refusal.
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Attempt::Refused;
    }
    // `out` is assigned only on success; a failed attempt leaves the caller's descriptor
    // untouched.
    out = std::move(fd);
    return Attempt::Connected;
}

} // namespace

ViStatus connectTcp(const std::string& host, int port, Clock::time_point deadline, UniqueFd& out) {
    std::vector<Address> addresses;
    switch (resolve(host, port, deadline, addresses)) {
    case Resolved::Ok: break;
    case Resolved::Unknown: return VI_ERROR_RSRC_NFOUND;
    case Resolved::TimedOut: return VI_ERROR_TMO;
    }
    for (const auto& address : addresses) {
        switch (connectOne(address, deadline, out)) {
        case Attempt::Connected: return VI_SUCCESS;
        // The deadline is shared, so a time-out on one address leaves no time for the rest.
        case Attempt::TimedOut: return VI_ERROR_TMO;
        case Attempt::Interrupted: return VI_ERROR_ABORT;
        case Attempt::Refused: break;
        }
    }
    // resolve reports Ok only with at least one address, so reaching this line means every address
    // was refused.
    return VI_ERROR_RSRC_NFOUND;
}

} // namespace visa::backends
