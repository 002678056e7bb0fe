#pragma once
// One instrument session opened by its resource name, without discovery:
// what a script or the command line uses to talk to a known instrument.
#include "desk/link/InstrumentLink.h"

#include <string>

namespace desk {

class DirectSession {
public:
    DirectSession() = default;
    ~DirectSession();
    DirectSession(const DirectSession&) = delete;
    DirectSession& operator=(const DirectSession&) = delete;

    // Opens its own resource manager and the session; on failure returns
    // false and error() says why.
    bool Open(const std::string& resourceName, std::uint32_t timeoutMs);
    void Close();

    // Writes the text unchanged; a query's reply is read in 1024-byte pieces
    // and cleaned of line ends and trailing white space. A reply that did not
    // end within 1 MiB is a failed exchange (lastStatus() VI_ERROR_IO) whose
    // first MiB is returned. After any failed exchange the session is cleared
    // before the next one, so the rest of a reply never answers a later query.
    std::string Query(const std::string& command);
    bool Write(const std::string& command);

    visa::ViStatus lastStatus() const { return lastStatus_; }
    bool lastReplyTruncated() const { return truncated_; }
    const std::string& error() const { return error_; }

private:
    visa::ViSession manager_ = 0;
    visa::ViSession session_ = 0;
    visa::ViStatus lastStatus_ = 0;
    bool truncated_ = false;
    bool needsClear_ = false;
    std::string error_;
};

} // namespace desk
