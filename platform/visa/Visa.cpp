/*
 * Implements the VISA calls on top of installable backends, keeping every object in one
 * process-wide Registry of handle tables under a single mutex. viOpenDefaultRM creates a manager.
 * viFindRsrc lists names from each backend, filters them with a FindExpression, drops repeats by
 * resourceKey and stores them as a find list that viFindNext walks. viOpen hands the name to the
 * first backend that claims it and wraps the resulting Connection in a Session. I/O calls fetch
 * the session's shared_ptr, release the table lock and then hold the session's own io mutex.
 * viClose removes objects from the tables and destroys their connections only after the table lock
 * is released.
 */
#include "platform/visa/Visa.h"

#include "platform/visa/Backends.h"
#include "platform/visa/FindExpression.h"
#include "platform/visa/ResourceName.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace visa {

namespace {

// This is the timeout of a new session, and also the connect time when viOpen is given an open
// timeout of 0.
constexpr ViUInt32 kDefaultTimeoutMs = 2000;

// A Session is held by shared_ptr, so an I/O call that has already fetched it keeps it alive after
// viClose removes it. viClose then resets connection, and later calls see it null and answer
// VI_ERROR_INV_OBJECT.
struct Session {
    ViSession manager = VI_NULL;
    std::string resourceName;
    std::unique_ptr<Connection> connection;
    ViUInt32 timeoutMs = kDefaultTimeoutMs;
    std::mutex io;  // one exchange at a time on a session
};

// next starts at 1 because viFindRsrc has already handed out names[0].
struct FindList {
    ViSession manager = VI_NULL;
    std::vector<std::string> names;
    std::size_t next = 1;
};

struct Manager {
    // Holds the handles of the sessions and find lists opened under this manager, which viClose
    // closes along with it.
    std::set<ViObject> children;
};

// The handle tables. Every handle is a distinct 32-bit number; numbers are not
// reused for a long time so a stale handle cannot reach a newer object.
class Registry {
public:
    static Registry& instance() {
        static Registry registry;
        return registry;
    }

    // Guards the backends, the problems and all three tables. It is never held while a backend
    // lists or opens a resource, or during an exchange.
    std::mutex mutex;
    std::vector<std::shared_ptr<Backend>> backends;
    // Holds the problems reported by the most recent viFindRsrc, without repeats.
    std::vector<std::string> problems;
    std::unordered_map<ViObject, Manager> managers;
    std::unordered_map<ViObject, std::shared_ptr<Session>> sessions;
    std::unordered_map<ViObject, FindList> findLists;

    // The caller must hold mutex. The counter skips VI_NULL by restarting at 0x100 and skips any
    // number still present in a table, so the first handle issued is 0x101.
    ViObject newHandle() {
        do {
            ++lastHandle_;
            if (lastHandle_ == VI_NULL) lastHandle_ = 0x100;
        } while (managers.count(lastHandle_) || sessions.count(lastHandle_) || findLists.count(lastHandle_));
        return lastHandle_;
    }

    // Returns a copy of the pointer, so the caller can use the session after the table lock is
    // dropped.
    std::shared_ptr<Session> session(ViSession vi) {
        std::lock_guard lock(mutex);
        auto it = sessions.find(vi);
        return it == sessions.end() ? nullptr : it->second;
    }

private:
    ViObject lastHandle_ = 0x100;
};

// Writes at most VI_FIND_BUFLEN - 1 bytes plus a terminator, so desc must hold VI_FIND_BUFLEN
// bytes. A null desc is ignored.
void copyName(const std::string& name, char* desc) {
    if (!desc) return;
    const std::size_t n = std::min<std::size_t>(name.size(), VI_FIND_BUFLEN - 1);
    std::memcpy(desc, name.data(), n);
    desc[n] = '\0';
}

std::chrono::milliseconds asDuration(ViUInt32 ms) {
    // An infinite timeout becomes one year, so a connection always receives a finite duration.
    if (ms == VI_TMO_INFINITE) return std::chrono::hours(24 * 365);
    return std::chrono::milliseconds(ms);
}

} // namespace

// A backend with the same name is replaced in place and keeps its position, otherwise it is
// appended. This order is the order in which viFindRsrc and viOpen ask the backends.
void installBackend(std::shared_ptr<Backend> backend) {
    auto& r = Registry::instance();
    std::lock_guard lock(r.mutex);
    const auto name = backend->name();
    auto it = std::find_if(r.backends.begin(), r.backends.end(), [&](auto& b) { return b->name() == name; });
    if (it != r.backends.end()) *it = std::move(backend);
    else r.backends.push_back(std::move(backend));
}

// Sessions already opened through the removed backend keep their connections.
void removeBackend(const std::string& name) {
    auto& r = Registry::instance();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.backends, [&](auto& b) { return b->name() == name; });
}

std::vector<std::shared_ptr<Backend>> installedBackends() {
    auto& r = Registry::instance();
    std::lock_guard lock(r.mutex);
    return r.backends;
}

std::vector<std::string> lastSearchProblems() {
    auto& r = Registry::instance();
    std::lock_guard lock(r.mutex);
    return r.problems;
}

// Each call creates a new manager with its own handle.
ViStatus viOpenDefaultRM(ViSession* rm) {
    if (!rm) return VI_ERROR_INV_PARAMETER;
    auto& r = Registry::instance();
    std::lock_guard lock(r.mutex);
    const ViObject handle = r.newHandle();
    r.managers.emplace(handle, Manager{});
    *rm = handle;
    return VI_SUCCESS;
}

ViStatus viFindRsrc(ViSession rm, const char* expr, ViFindList* list, ViUInt32* count, char* desc) {
    // The outputs are cleared first, so every failure leaves count at 0 and list at VI_NULL.
    if (count) *count = 0;
    if (list) *list = VI_NULL;
    auto& r = Registry::instance();
    std::vector<std::shared_ptr<Backend>> backends;
    {
        std::lock_guard lock(r.mutex);
        if (!r.managers.count(rm)) return VI_ERROR_INV_OBJECT;
        backends = r.backends;
    }
    if (!expr) return VI_ERROR_INV_EXPR;
    const auto expression = FindExpression::compile(expr);
    if (!expression) return VI_ERROR_INV_EXPR;

    // Backends are asked without the table lock: listing may touch devices.
    std::vector<std::string> matches;
    std::unordered_set<std::string> seen;  // resourceKey of every match
    std::vector<std::string> problems;
    for (const auto& backend : backends) {
        auto listing = backend->list();
        for (auto& name : listing.names) {
            if (!expression->matches(name)) continue;
            // The first spelling found is kept, so "GPIB0::7::INSTR" from one backend and
            // "gpib::7" from a later one yield a single entry when both match.
            if (seen.insert(resourceKey(name)).second) matches.push_back(std::move(name));
        }
        // Problems are deduplicated by exact text and kept in the order they were first reported.
        for (auto& p : listing.problems)
            if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(std::move(p));
    }

    std::lock_guard lock(r.mutex);
    // The problems are stored even when the manager has gone or nothing matched.
    r.problems = std::move(problems);
    auto managerIt = r.managers.find(rm);
    if (managerIt == r.managers.end()) return VI_ERROR_INV_OBJECT;  // closed meanwhile
    // When nothing matches, no find list is created and desc is set to an empty string.
    if (matches.empty()) {
        copyName("", desc);
        return VI_ERROR_RSRC_NFOUND;
    }
    copyName(matches.front(), desc);
    if (count) *count = static_cast<ViUInt32>(matches.size());
    const ViObject handle = r.newHandle();
    // The stored list still contains the first match, and next = 1 makes viFindNext start at the
    // second.
    r.findLists.emplace(handle, FindList{rm, std::move(matches), 1});
    managerIt->second.children.insert(handle);
    if (list) *list = handle;
    return VI_SUCCESS;
}

ViStatus viFindNext(ViFindList list, char* desc) {
    auto& r = Registry::instance();
    std::lock_guard lock(r.mutex);
    auto it = r.findLists.find(list);
    if (it == r.findLists.end()) return VI_ERROR_INV_OBJECT;
    FindList& fl = it->second;
    // Once every name has been handed out, each further call again returns VI_ERROR_RSRC_NFOUND
    // with an empty desc. The list stays open until viClose.
    if (fl.next >= fl.names.size()) {
        copyName("", desc);
        return VI_ERROR_RSRC_NFOUND;
    }
    copyName(fl.names[fl.next++], desc);
    return VI_SUCCESS;
}

// Checks run in this order: the manager, the parameters, the access mode, then the name's syntax.
// Only the first backend that claims the name is tried, and its failure status is returned without
// asking later backends.
ViStatus viOpen(ViSession rm, const char* name, ViAccessMode mode, ViUInt32 openTimeoutMs, ViSession* vi) {
    if (vi) *vi = VI_NULL;
    auto& r = Registry::instance();
    std::vector<std::shared_ptr<Backend>> backends;
    {
        std::lock_guard lock(r.mutex);
        if (!r.managers.count(rm)) return VI_ERROR_INV_OBJECT;
        backends = r.backends;
    }
    if (!vi || !name) return VI_ERROR_INV_PARAMETER;
    // Any access-mode bit outside the low three is rejected.
    if (mode & ~ViAccessMode{0x7}) return VI_ERROR_INV_ACC_MODE;
    const std::string resource(name);
    if (!parseResourceName(resource)) return VI_ERROR_INV_RSRC_NAME;

    for (const auto& backend : backends) {
        if (!backend->claims(resource)) continue;
        std::unique_ptr<Connection> connection;
        // An open time-out of 0 means "do not wait for a lock"; connecting
        // still needs some time, so the session default applies.
        const ViUInt32 connectMs = openTimeoutMs == 0 ? kDefaultTimeoutMs : openTimeoutMs;
        const ViStatus st = backend->open(resource, asDuration(connectMs), connection);
        if (failed(st)) return st;
        // A backend that reports success but gives no connection is treated as a system error.
        if (!connection) return VI_ERROR_SYSTEM_ERROR;
        auto session = std::make_shared<Session>();
        session->manager = rm;
        session->resourceName = resource;
        session->connection = std::move(connection);
        // The connection learns the session timeout before its first exchange.
        session->connection->timeoutChanged(asDuration(session->timeoutMs));

        std::lock_guard lock(r.mutex);
        auto managerIt = r.managers.find(rm);
        // If the manager was closed while connecting, the local session is destroyed on return,
        // which closes the new connection.
        if (managerIt == r.managers.end()) return VI_ERROR_INV_OBJECT;
        const ViObject handle = r.newHandle();
        r.sessions.emplace(handle, std::move(session));
        managerIt->second.children.insert(handle);
        *vi = handle;
        return VI_SUCCESS;
    }
    return VI_ERROR_RSRC_NFOUND;
}

// The handle is looked up among sessions, then find lists, then managers, since a handle is never
// present in more than one table. Closing a manager also closes all of its children.
ViStatus viClose(ViObject object) {
    auto& r = Registry::instance();
    std::vector<std::shared_ptr<Session>> closing;  // destroyed after the lock is released
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.sessions.find(object); it != r.sessions.end()) {
            if (auto m = r.managers.find(it->second->manager); m != r.managers.end())
                m->second.children.erase(object);
            closing.push_back(std::move(it->second));
            r.sessions.erase(it);
        } else if (auto fl = r.findLists.find(object); fl != r.findLists.end()) {
            if (auto m = r.managers.find(fl->second.manager); m != r.managers.end())
                m->second.children.erase(object);
            r.findLists.erase(fl);
        } else if (auto m = r.managers.find(object); m != r.managers.end()) {
            for (ViObject child : m->second.children) {
                if (auto s = r.sessions.find(child); s != r.sessions.end()) {
                    closing.push_back(std::move(s->second));
                    r.sessions.erase(s);
                }
                // The child is erased from findLists unconditionally; when the child is a session
                // this finds nothing, because handles are distinct across tables.
                r.findLists.erase(child);
            }
            r.managers.erase(m);
        } else {
            return VI_ERROR_INV_OBJECT;
        }
    }
    for (auto& s : closing) {
        // Taking io makes viClose wait for an exchange already running on another thread to return
        // before the connection is destroyed.
        std::lock_guard io(s->io);  // let a running exchange finish first
        s->connection.reset();
    }
    return VI_SUCCESS;
}

// Managers and find lists are valid objects but have no attributes, so they get
// VI_ERROR_NSUP_ATTR; an unknown handle gets VI_ERROR_INV_OBJECT.
ViStatus viSetAttribute(ViObject object, ViAttr attribute, ViAttrState value) {
    auto session = Registry::instance().session(object);
    if (!session) {
        auto& r = Registry::instance();
        std::lock_guard lock(r.mutex);
        if (r.managers.count(object) || r.findLists.count(object)) return VI_ERROR_NSUP_ATTR;
        return VI_ERROR_INV_OBJECT;
    }
    switch (attribute) {
    case VI_ATTR_TMO_VALUE: {
        // Values above VI_TMO_INFINITE are rejected. The io lock makes a new timeout apply between
        // exchanges, never during one.
        if (value > VI_TMO_INFINITE) return VI_ERROR_NSUP_ATTR_STATE;
        std::lock_guard io(session->io);
        session->timeoutMs = static_cast<ViUInt32>(value);
        if (session->connection) session->connection->timeoutChanged(asDuration(session->timeoutMs));
        return VI_SUCCESS;
    }
    case VI_ATTR_TERMCHAR:
    case VI_ATTR_TERMCHAR_EN:
    case VI_ATTR_SEND_END_EN:
        // Message ends are decided by the transport (END, or the line feed on
        // sockets); accepting these keeps ordinary client set-up working.
        return VI_SUCCESS;
    default:
        return VI_ERROR_NSUP_ATTR;
    }
}

// For VI_ATTR_TMO_VALUE, value must point to a ViUInt32; for VI_ATTR_RSRC_NAME it must point to a
// buffer of VI_FIND_BUFLEN bytes.
ViStatus viGetAttribute(ViObject object, ViAttr attribute, void* value) {
    if (!value) return VI_ERROR_INV_PARAMETER;
    auto session = Registry::instance().session(object);
    if (!session) {
        auto& r = Registry::instance();
        std::lock_guard lock(r.mutex);
        if (r.managers.count(object) || r.findLists.count(object)) return VI_ERROR_NSUP_ATTR;
        return VI_ERROR_INV_OBJECT;
    }
    switch (attribute) {
    case VI_ATTR_TMO_VALUE: {
        std::lock_guard io(session->io);
        const ViUInt32 v = session->timeoutMs;
        std::memcpy(value, &v, sizeof v);
        return VI_SUCCESS;
    }
    case VI_ATTR_RSRC_NAME:
        // This is the name exactly as it was passed to viOpen, not its canonical form.
        copyName(session->resourceName, static_cast<char*>(value));
        return VI_SUCCESS;
    default:
        return VI_ERROR_NSUP_ATTR;
    }
}

// A null buf is accepted when count is 0. written receives the byte count the connection reports,
// even when the write fails.
ViStatus viWrite(ViSession vi, const ViByte* buf, ViUInt32 count, ViUInt32* written) {
    if (written) *written = 0;
    auto session = Registry::instance().session(vi);
    if (!session) return VI_ERROR_INV_OBJECT;
    if (!buf && count > 0) return VI_ERROR_USER_BUF;
    std::lock_guard io(session->io);
    // The connection is null when viClose ran after this call fetched the session.
    if (!session->connection) return VI_ERROR_INV_OBJECT;
    std::size_t n = 0;
    const ViStatus st = session->connection->write(buf, count, &n, asDuration(session->timeoutMs));
    if (written) *written = static_cast<ViUInt32>(n);
    return st;
}

// The text is formatted twice. A copy of the arguments measures the length, because a va_list
// cannot be reused, and the second pass fills a buffer one byte larger. The terminator is then
// dropped so it is not sent: "%s\n" with "*IDN?" measures 6, fills 7 bytes and writes 6.
ViStatus viPrintf(ViSession vi, const char* format, ...) {
    if (!format) return VI_ERROR_USER_BUF;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return VI_ERROR_INV_PARAMETER;
    }
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(needed));
    ViUInt32 written = 0;
    return viWrite(vi, reinterpret_cast<const ViByte*>(text.data()), static_cast<ViUInt32>(text.size()), &written);
}

// A null buffer or a count of 0 is refused. got is clamped to count whatever length the connection
// reports.
ViStatus viRead(ViSession vi, ViByte* buf, ViUInt32 count, ViUInt32* got) {
    if (got) *got = 0;
    auto session = Registry::instance().session(vi);
    if (!session) return VI_ERROR_INV_OBJECT;
    if (!buf || count == 0) return VI_ERROR_USER_BUF;
    std::lock_guard io(session->io);
    if (!session->connection) return VI_ERROR_INV_OBJECT;
    std::size_t n = 0;
    const ViStatus st = session->connection->read(buf, count, &n, asDuration(session->timeoutMs));
    if (got) *got = static_cast<ViUInt32>(std::min<std::size_t>(n, count));
    return st;
}

// The clear waits for any running exchange on the session, because it takes the same io lock.
ViStatus viClear(ViSession vi) {
    auto session = Registry::instance().session(vi);
    if (!session) return VI_ERROR_INV_OBJECT;
    std::lock_guard io(session->io);
    if (!session->connection) return VI_ERROR_INV_OBJECT;
    return session->connection->clear();
}

// The object handle is not used, so any value is accepted.
ViStatus viStatusDesc(ViObject, ViStatus st, char* desc) {
    if (!desc) return VI_ERROR_INV_PARAMETER;
    copyName(statusDescription(st), desc);
    return VI_SUCCESS;
}

} // namespace visa
