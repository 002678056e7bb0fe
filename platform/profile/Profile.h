#pragma once
// Private-profile (INI) files with the rules Windows applies to them:
//  - section names and keys match without regard to ASCII case; the first
//    matching section, and in it the first matching key, win;
//  - blanks around keys and values are dropped, and a value enclosed in one
//    matching pair of double or single quotes loses them;
//  - keys are compared as text, so "01" and "1" are different keys;
//  - lines whose first non-blank character is ';' are comments;
//  - LF and CRLF line ends both work, and a UTF-8 byte order mark is skipped.
// A missing file, section or key is never an error: readers answer with the
// caller's default. A key present with an empty value reads as "".
// Values are bytes as stored; see Encoding.h for legacy-code-page sections.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

// The size of the buffer callers traditionally read into, less the terminator.
inline constexpr std::size_t kDefaultMaxLength = 4095;

struct Entry {
    std::string key;
    std::string value;  // trimmed and unquoted, never cut
};

// The value of key in section, cut to at most maxLength bytes (never inside a
// UTF-8 sequence); nullopt when the file, section or key is missing.
std::optional<std::string> FindString(const std::string& path, std::string_view section,
                                      std::string_view key,
                                      std::size_t maxLength = kDefaultMaxLength);

// As FindString, but answers defaultValue (cut the same way) when there is no value.
std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t maxLength = kDefaultMaxLength);

// Names of the sections in file order, each once (as first spelled).
std::vector<std::string> SectionNames(const std::string& path);

// Keys of the first matching section in file order, each once (as first spelled).
std::vector<std::string> KeysOf(const std::string& path, std::string_view section);

// Every entry of the first matching section in file order, duplicates
// included; nullopt when the file or the section is missing.
std::optional<std::vector<Entry>> ReadSection(const std::string& path, std::string_view section);

// Sets key in section to value. The first matching key of the first matching
// section gets the new value; a missing key is added at the end of that
// section's entries; a missing section is added at the end of the file; a
// missing file is created. Every other line keeps its bytes, and the file
// keeps its line ends. A value with blanks at either end, or one that is
// itself quoted, is written inside double quotes so that it reads back as
// given. The file is replaced atomically.
// False, with the file untouched, when the file cannot be read or written or
// when a name or value cannot be stored in a profile line (empty section or
// key, line breaks, '=' in a key, a key that would read as a comment or a
// section header). Blanks around section and key are dropped.
bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value);

// s cut to at most maxLength bytes, backing off so that the cut does not split
// a UTF-8 sequence.
std::string CutToLength(std::string_view s, std::size_t maxLength);

} // namespace profile
