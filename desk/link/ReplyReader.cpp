#include "desk/link/ReplyReader.h"

#include "platform/visa/Visa.h"

#include <algorithm>

namespace desk {

using namespace visa;

namespace {
constexpr ViUInt32 kShortRead = 60;
constexpr ViUInt32 kPiece = 1024;
// A reply longer than the 60 bytes kept is drained in these pieces, up to
// this many bytes, so its tail never becomes the answer to the next query.
constexpr ViUInt32 kDrainPiece = 4096;
constexpr std::size_t kDrainLimit = 64 * 1024;
} // namespace

ReplyRead ReadReply(ViSession session, ReadStyle style, std::size_t maxReplyBytes) {
    ReplyRead result;
    if (style == ReadStyle::Single60) {
        char buffer[kShortRead];
        ViUInt32 got = 0;
        result.status = viRead(session, reinterpret_cast<ViByte*>(buffer), kShortRead, &got);
        result.bytes.assign(buffer, std::min(got, kShortRead));
        if (result.status == VI_SUCCESS_MAX_CNT) {
            std::string scratch(kDrainPiece, '\0');
            std::size_t drained = 0;
            ViStatus st = VI_SUCCESS_MAX_CNT;
            while (st == VI_SUCCESS_MAX_CNT && drained < kDrainLimit) {
                ViUInt32 n = 0;
                st = viRead(session, reinterpret_cast<ViByte*>(scratch.data()), kDrainPiece, &n);
                for (ViUInt32 i = 0; i < n; ++i)
                    if (scratch[i] != '\n' && scratch[i] != '\r') result.truncated = true;
                drained += n;
            }
            if (failed(st)) result.status = st;
        }
        return result;
    }

    std::string piece(kPiece, '\0');
    while (true) {
        ViUInt32 got = 0;
        result.status = viRead(session, reinterpret_cast<ViByte*>(piece.data()), kPiece, &got);
        result.bytes.append(piece.data(), std::min(got, kPiece));
        if (got < kPiece) break;
        if (result.bytes.size() >= maxReplyBytes) {
            result.bytes.resize(maxReplyBytes);
            result.truncated = true;
            break;
        }
    }
    return result;
}

} // namespace desk
