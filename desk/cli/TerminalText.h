#pragma once
// Text that came from an instrument (identities, replies, names read from a
// device), made safe to print: a terminal must never receive a control
// sequence from a meter, so control characters, C1 controls and bytes that
// are not UTF-8 are written as \xHH, and a backslash as \\ so the escapes stay
// unambiguous. Printable UTF-8 text (letters, digits, symbols such as µ or Ω)
// passes unchanged.
#include <string>
#include <string_view>

namespace desk::cli {

std::string Printable(std::string_view text);

} // namespace desk::cli
