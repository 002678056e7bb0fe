#pragma once
// Reading one reply from an instrument session in the two ways the programs
// use: a single short read, or 1024-byte pieces assembled into one reply.
//
// The session's time-out bounds the whole reply, not each piece: a meter that
// trickles its reply slower than it fills a piece still ends the read once
// the time-out has passed since the first piece was asked for.
#include "platform/visa/VisaTypes.h"

#include <cstddef>
#include <string>

namespace desk {

enum class ReadStyle {
    Single60,      // one read of at most 60 bytes; a longer reply's tail is drained and dropped
    Pieces1024,    // 1024-byte pieces, appended while a piece comes back full
};

struct ReplyRead {
    std::string bytes;
    // The status of the read that ended the reply, or of the read that failed;
    // VI_ERROR_TMO when the reply did not end within the time-out, and
    // VI_SUCCESS_MAX_CNT when it was cut at the cap.
    visa::ViStatus status = 0;
    bool truncated = false;      // bytes were dropped (past 60 bytes, or past the cap)
    bool ended = false;          // the reply's end was read: nothing of it is left in the link

    // Whether a whole reply arrived. When not, part of it (or a late reply)
    // may still be on its way, and the link needs a clear before it is used again.
    bool arrived() const { return ended && !visa::failed(status); }
};

ReplyRead ReadReply(visa::ViSession session, ReadStyle style, std::size_t maxReplyBytes);

} // namespace desk
