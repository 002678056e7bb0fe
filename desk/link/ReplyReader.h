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
    // VI_ERROR_TMO when the reply did not end within the time-out.
    visa::ViStatus status = 0;
    bool truncated = false;      // bytes were dropped (past 60 bytes, or past the cap)
    // The reply ran on past the cap (1 MiB in pieces, 64 KiB for a short
    // read): a runaway reply, never a reading. Its rest is read and dropped
    // up to its end while the time-out allows.
    bool cut = false;
    bool ended = false;          // the reply's end was read: nothing of it is left in the link

    // Whether a whole, usable reply arrived.
    bool arrived() const { return ended && !cut && !visa::failed(status); }
    // Whether bytes of this reply (or a late reply) may still come: the link
    // needs a clear before its next exchange.
    bool leftovers() const { return !ended || visa::failed(status); }
};

ReplyRead ReadReply(visa::ViSession session, ReadStyle style, std::size_t maxReplyBytes);

} // namespace desk
