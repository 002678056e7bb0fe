#pragma once
// Text that came from outside (a meter's reply) as rvctl shows it in a
// message: control and other non-printable bytes escaped, so a reply cannot
// drive the user's terminal, and cut to a length a message can hold.
#include <cstddef>
#include <string>
#include <string_view>

namespace desk::cli {

// "\n" as \n, other bytes outside printable ASCII as \xHH; past `maxBytes`
// input bytes the rest is left out and "..." ends the text.
std::string ShownText(std::string_view text, std::size_t maxBytes = 200);

} // namespace desk::cli
