#pragma once
// Text that came from an instrument (identities, replies, names read from a
// device), made safe to print: a terminal must never receive a control
// sequence from a meter, so control characters, C1 controls and bytes that
// are not UTF-8 are written as \xHH, and a backslash as \\ so the escapes stay
// unambiguous. Printable UTF-8 text (letters, digits, symbols such as µ or Ω)
// passes unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace desk::cli {

std::string Printable(std::string_view text);

// Printable text of at most `maxBytes` input bytes, for messages: a longer
// text is cut and ends with "...".
std::string ShownText(std::string_view text, std::size_t maxBytes = 200);

} // namespace desk::cli
