#pragma once
// The scanner dialog's instrument link: only RV-7320s are listed, the
// time-out is 30 s, replies are read in 1024-byte pieces and lose their line
// feeds and trailing blanks (quotes stay; the function read-back drops them).
#include "desk/link/InstrumentLink.h"

namespace desk::scanner {

inline LinkOptions ScanLinkOptions() {
    LinkOptions options;
    options.timeoutMs = 30000;
    options.cleanup = ReplyCleanup::LineFeedsAndTrailingSpace;
    options.readStyle = ReadStyle::Pieces1024;
    options.identityReadStyle = ReadStyle::Pieces1024;
    options.keep = [](const std::string& identity) {
        return identity.size() > 1 && identity.find("RV-7320", 1) != std::string::npos;
    };
    return options;
}

} // namespace desk::scanner
