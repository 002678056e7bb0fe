#pragma once
// Translated user-interface texts. Every translatable text has a text id and
// an English default at the call site; the language file RV_DESK.ini holds one
// section per language whose keys are those ids.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace desk {

// The longest text a look-up gives, in bytes of UTF-8.
inline constexpr std::size_t kMaxTextLength = 4095;

// A language file larger than this is not read (every look-up then gives
// the English default): the file is a few tens of kilobytes.
inline constexpr std::size_t kMaxLanguageFileBytes = 8u << 20;

// The language section every look-up uses. Empty until the panel sets
// "English(U.S)"; the About dialog may switch it.
const std::string& LanguageName();
void SetLanguageName(std::string name);

// The value of key id in section LanguageName() of the language file, as
// UTF-8; englishDefault when the file, the section or the key is missing. A
// key present with an empty value gives "".
std::string GetText(std::string_view id, std::string_view englishDefault);

// GetText against a given file and section. A section holding any value that
// is not UTF-8 was written in the language's legacy code page and is decoded
// from it. The result is cut to kMaxTextLength bytes, never inside a character.
// The file is parsed once and kept; a look-up only checks that it has not
// changed since (replaced, rewritten or removed), and reads it again if so.
// Only regular files are read, so a FIFO or a device of that name never
// blocks a look-up.
std::string LookupText(const std::string& languageFile, std::string_view language,
                       std::string_view id, std::string_view englishDefault);

// `text` with each "%1" … "%9" replaced by the argument of that number, so
// that a translation may put the inserted names where its grammar wants
// them. A marker without an argument stays as it is; the arguments are not
// searched for markers again.
std::string FillText(std::string_view text, std::initializer_list<std::string_view> arguments);

// The iconv name of the code page older language files use for a language
// section: "CP950" for "Chinese(Traditional)", "CP936" for
// "Chinese(Simplify)", "" for every other.
std::string LegacyCodePageOf(std::string_view language);

// How many times a language file has been parsed since the program started.
std::size_t LanguageFileParseCount();

} // namespace desk
