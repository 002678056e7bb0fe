/*
 * Checks bytes against strict UTF-8 with a scanner that measures one sequence at a time, and
 * converts legacy code-page bytes to UTF-8 through iconv. When no converter can be opened,
 * RepairUtf8 keeps each valid sequence and swaps every other byte for the replacement sequence.
 * DecodeToUtf8 first checks validity, so text that is already UTF-8 never passes through iconv.
 */
#include "platform/profile/Encoding.h"

#include <cerrno>
#include <iconv.h>

namespace profile {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at the start of s, 0 when it is not one.
std::size_t SequenceLength(std::string_view s) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto continuation = [&](std::size_t i) { return i < s.size() && (at(i) & 0xC0) == 0x80; };
    // Callers pass a non-empty view: the first byte is read unchecked, while later bytes go
    // through continuation(), so a sequence cut off at the end gives 0.
    const unsigned char c = at(0);
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and lead bytes from 0xF5 up lie
    // beyond U+10FFFF, so both fall through to the final 0.
    if (c >= 0xC2 && c <= 0xDF) return continuation(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (c == 0xE0 && at(1) < 0xA0) return 0;   // overlong
        if (c == 0xED && at(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (c == 0xF0 && at(1) < 0x90) return 0;   // overlong
        if (c == 0xF4 && at(1) >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Advances one byte per invalid position. For example, 41 FF 42 gives A, one replacement and B,
// while a truncated E4 B8 at the end gives two replacements, because the lone B8 is rejected as
// well.
std::string RepairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t n = SequenceLength(bytes);
        if (n == 0) {
            out += kReplacement;
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, n);
            bytes.remove_prefix(n);
        }
    }
    return out;
}

class Converter {
public:
    // iconv_open reports failure with the same value as kNone, so an unknown code page and an
    // empty one both leave ok() false, and ConvertToUtf8 then falls back to RepairUtf8.
    explicit Converter(const std::string& codePage)
        : cd_(codePage.empty() ? kNone : ::iconv_open("UTF-8", codePage.c_str())) {}
    ~Converter() {
        if (ok()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != kNone; }

    std::string convert(std::string_view bytes) {
        std::string out;
        char* in = const_cast<char*>(bytes.data());  // iconv's signature; input is not written
        std::size_t inLeft = bytes.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* o = buffer;
            std::size_t oLeft = sizeof buffer;
            const std::size_t rc = ::iconv(cd_, &in, &inLeft, &o, &oLeft);
            // errno is saved at once, before the append can disturb it.
            const int error = errno;
            out.append(buffer, sizeof buffer - oLeft);
            // E2BIG only means the buffer is full: what fit has been appended, and the next pass
            // resumes where iconv stopped.
            if (rc != static_cast<std::size_t>(-1) || error == E2BIG) continue;
            // EILSEQ (not a character of the code page) or EINVAL (a lead
            // byte at the end): replace one byte and resynchronise.
            out += kReplacement;
            // In a double-byte page the byte after a bad lead byte is then tried as a new
            // character. The reset call that follows clears any state the failed sequence left
            // behind.
            ++in;
            --inLeft;
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // Calling with no input writes out any shift sequence still pending in the converter and
        // returns it to its initial state.
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        ::iconv(cd_, nullptr, nullptr, &o, &oLeft);
        out.append(buffer, sizeof buffer - oLeft);
        return out;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t cd_;
};

} // namespace

// Empty input counts as valid.
bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = SequenceLength(bytes);
        if (n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

std::string ConvertToUtf8(std::string_view bytes, const std::string& codePage) {
    Converter converter(codePage);
    if (!converter.ok()) return RepairUtf8(bytes);
    return converter.convert(bytes);
}

std::string DecodeToUtf8(std::string_view bytes, const std::string& codePage) {
    // Valid UTF-8 wins over codePage, so ASCII-only text is returned as it is.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return ConvertToUtf8(bytes, codePage);
}

} // namespace profile
