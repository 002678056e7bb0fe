/*
 * Turns arbitrary bytes into text for a terminal, walking the input one character at a time. ASCII
 * bytes are copied or escaped directly, and other lead bytes are checked by utf8Sequence. Anything
 * that is not a well-formed, non-control UTF-8 character becomes \xHH escapes, one per byte.
 * ShownText limits the input length first, cutting at a character boundary, and then hands the
 * kept part to Printable.
 */
#include "platform/terminal/TerminalText.h"

#include <cstdint>

namespace terminal {

namespace {

// Writes the high nibble and then the low one as lowercase hex: 0x1B becomes "\x1b".
void escapeByte(std::string& out, unsigned char byte) {
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
}

// Length of the well-formed UTF-8 sequence at the start of `text` and its code
// point; 0 when the bytes there are not one.
std::size_t utf8Sequence(std::string_view text, std::uint32_t* codePoint) {
    // `text` must not be empty, which Printable's loop guarantees. Continuation bytes 0x80..0xBF,
    // the overlong leads 0xC0 and 0xC1, and the leads 0xF5 and above all fall through to return 0.
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2, cp = b0 & 0x1F, minimum = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF) length = 3, cp = b0 & 0x0F, minimum = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4) length = 4, cp = b0 & 0x07, minimum = 0x10000;
    else return 0;
    // A sequence cut off by the end of the text is rejected.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC: cp starts at 0x2, becomes 0x82, then
        // 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, which is below 0x800), values above U+10FFFF such
    // as F4 90 80 80, and UTF-16 surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *codePoint = cp;
    return length;
}

} // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte < 0x80) {
            // Tab, newline and DEL are escaped like the other controls.
            if (byte < 0x20 || byte == 0x7F) escapeByte(out, byte);
            else if (byte == '\\') out += "\\\\";
            else out += static_cast<char>(byte);
            text.remove_prefix(1);
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t length = utf8Sequence(text, &cp);
        // Only the bad byte is escaped. The bytes after it are examined again, so one bad lead
        // does not swallow a valid character that follows.
        if (length == 0) {
            escapeByte(out, byte);
            text.remove_prefix(1);
            continue;
        }
        // C1 controls (U+0080..U+009F) act like escape sequences on some terminals.
        if (cp <= 0x9F) {
            // A C1 control is the two bytes C2 80..C2 9F, so U+009B comes out as \xc2\x9b.
            for (std::size_t i = 0; i < length; ++i) escapeByte(out, static_cast<unsigned char>(text[i]));
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string ShownText(std::string_view text, std::size_t maxBytes) {
    // maxBytes limits input bytes, not output. Escapes can make the shown text up to four times
    // longer.
    if (text.size() <= maxBytes) return Printable(text);
    // Cut at the start of a character, never inside one.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // The note gives the whole input length. A 300-byte text with maxBytes 200 shows at most 200
    // bytes followed by "... (300 bytes, cut)".
    return Printable(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes, cut)";
}

} // namespace terminal
