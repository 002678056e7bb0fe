/*
 * Escapes backslash, newline, carriage return and tab as two-character sequences, and every other
 * byte outside 0x20 to 0x7e as \xHH. At most maxBytes input bytes are copied, with "..." added
 * when the text was cut.
 */
#include "desk/cli/ShownText.h"

namespace desk::cli {

std::string ShownText(std::string_view text, std::size_t maxBytes) {
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') shown += "\\\\";
        else if (c == '\n') shown += "\\n";
        else if (c == '\r') shown += "\\r";
        else if (c == '\t') shown += "\\t";
        else if (c < 0x20 || c >= 0x7f) {
            shown += "\\x";
            // Byte 27 gives 27 >> 4 = 1 and 27 & 15 = 11, so "\x1b".
            shown += hex[c >> 4];
            shown += hex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (text.size() > maxBytes) shown += "...";
    return shown;
}

} // namespace desk::cli
