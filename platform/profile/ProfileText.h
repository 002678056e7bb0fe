#pragma once
// The line structure of a private-profile (INI) file: which lines are section
// headers, which are entries, and where each piece sits in the raw bytes.
// Lines hold offsets, not views, so they stay valid when the text they were
// split from is moved. The writer uses the offsets to change one value while
// leaving every other byte of the file as it was.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

enum class LineKind {
    Blank,    // nothing but blanks
    Comment,  // first non-blank character is ';'
    Section,  // "[name]"
    Entry,    // "key=value"
    Other     // anything else (no '=', empty key, unclosed '['); ignored by readers
};

struct Line {
    LineKind kind = LineKind::Blank;
    std::size_t begin = 0;       // first byte of the line
    std::size_t end = 0;         // just past the line's text, before its CR/LF
    std::size_t next = 0;        // first byte of the following line
    std::size_t nameBegin = 0;   // section name or key, blanks trimmed
    std::size_t nameEnd = 0;
    std::size_t valueBegin = 0;  // Entry: the value as written, blanks trimmed,
    std::size_t valueEnd = 0;    //        quotes still on
};

// The lines of the first section whose name matches, its header excluded.
struct SectionRange {
    bool found = false;
    std::size_t header = 0;  // index of the header line
    std::size_t first = 0;   // index of the line after the header
    std::size_t last = 0;    // index past the section's last line
};
SectionRange FindSection(std::string_view text, const std::vector<Line>& lines,
                         std::string_view section);

// Splits text (the whole file) into lines. A UTF-8 byte order mark at the start
// is skipped: the first line begins after it. Lines end at LF; a CR before the
// LF belongs to the line ending, not to the text.
std::vector<Line> SplitLines(std::string_view text);

// The section name of a Section line, the key of an Entry line.
std::string_view NameOf(std::string_view text, const Line& line);

// The value of an Entry line as readers see it: trimmed, and without one pair
// of matching double or single quotes around it.
std::string_view ValueOf(std::string_view text, const Line& line);

std::string_view TrimBlanks(std::string_view s);
std::string_view StripQuotes(std::string_view s);

// Profile names compare without regard to ASCII letter case; other bytes
// (legacy or UTF-8 text) must match exactly.
bool SameName(std::string_view a, std::string_view b);
// The name with its ASCII letters in lower case: equal for names SameName
// finds equal, for hashing.
std::string FoldedName(std::string_view name);

} // namespace profile
