/*
 * Talks to one instrument by resource name through a resource manager of its own: Open makes the
 * manager and the session, Write sends text, and Query writes and then reads one reply. A failed
 * write, or a read that left bytes behind, sets needsClear_, and the next Write clears the session
 * first. Each call keeps its status in lastStatus_ and a readable reason in error_.
 */
#include "desk/link/DirectSession.h"

#include "platform/visa/Visa.h"

namespace desk {

using namespace visa;

DirectSession::~DirectSession() { Close(); }

bool DirectSession::Open(const std::string& resourceName, std::uint32_t timeoutMs) {
    // Closing first lets Open run again on the same object without leaking the earlier handles.
    Close();
    lastStatus_ = viOpenDefaultRM(&manager_);
    if (failed(lastStatus_)) {
        error_ = "cannot open the resource manager: " + statusDescription(lastStatus_);
        return false;
    }
    lastStatus_ = viOpen(manager_, resourceName.c_str(), 0, 0, &session_);
    if (failed(lastStatus_)) {
        error_ = "cannot open " + resourceName + ": " + statusDescription(lastStatus_);
        // The manager stays open until Close or the destructor releases it.
        session_ = VI_NULL;
        return false;
    }
    viSetAttribute(session_, VI_ATTR_TMO_VALUE, timeoutMs);
    return true;
}

void DirectSession::Close() {
    if (session_ != VI_NULL) viClose(session_);
    if (manager_ != VI_NULL) viClose(manager_);
    session_ = manager_ = VI_NULL;
}

bool DirectSession::Write(const std::string& command) {
    if (needsClear_) {
        viClear(session_);
        needsClear_ = false;
    }
    lastStatus_ = viPrintf(session_, "%s", command.c_str());
    if (failed(lastStatus_)) {
        error_ = "write failed: " + statusDescription(lastStatus_);
        needsClear_ = true;
    }
    return !failed(lastStatus_);
}

std::string DirectSession::Query(const std::string& command) {
    constexpr std::size_t kCap = 1 << 20;
    truncated_ = false;
    if (!Write(command)) return {};
    auto read = ReadReply(session_, ReadStyle::Pieces1024, kCap);
    lastStatus_ = read.status;
    truncated_ = read.truncated;
    needsClear_ = read.leftovers();
    if (!read.arrived()) {
        // A status that did not fail on a reply that did not arrive means the reply reached the 1
        // << 20 byte cap.
        if (!failed(lastStatus_)) {
            lastStatus_ = VI_ERROR_IO;
            error_ = "the reply was longer than 1 MiB";
        } else {
            error_ = "read failed: " + statusDescription(lastStatus_);
        }
    }
    return InstrumentLink::CleanReply(std::move(read.bytes), ReplyCleanup::LineFeedsAndTrailingSpace);
}

} // namespace desk
