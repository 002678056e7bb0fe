#pragma once
// Text that came from outside (identities and replies of instruments, names
// and dates read from files, paths given by the user), made safe to print: a
// terminal must never receive a control sequence it did not ask for, so
// control characters, C1 controls and bytes that
// are not UTF-8 are written as \xHH, and a backslash as \\ so the escapes stay
// unambiguous. Printable UTF-8 text (letters, digits, symbols such as µ or Ω)
// passes unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace terminal {

std::string Printable(std::string_view text);

// Printable text of at most `maxBytes` input bytes, for messages: a longer
// text is cut and ends with a note of its whole length
// ("... (1048576 bytes, cut)").
std::string ShownText(std::string_view text, std::size_t maxBytes = 200);

// The most of an outside text (an error, a path) a message shows.
inline constexpr std::size_t kMessageBytes = 1000;

} // namespace terminal
