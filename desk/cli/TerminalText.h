#pragma once
// rvctl prints outside text through the escaping every program shares.
#include "platform/terminal/TerminalText.h"

namespace desk::cli {

using terminal::kMessageBytes;
using terminal::Printable;
using terminal::ShownText;

} // namespace desk::cli
