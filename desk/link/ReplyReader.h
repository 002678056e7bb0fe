#pragma once
// Reading one reply from an instrument session in the two ways the programs
// use: a single short read, or 1024-byte pieces assembled into one reply.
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
    visa::ViStatus status = 0;   // the status of the last read that delivered (or failed)
    bool truncated = false;      // bytes were dropped (past 60 bytes, or past the cap)
};

ReplyRead ReadReply(visa::ViSession session, ReadStyle style, std::size_t maxReplyBytes);

} // namespace desk
