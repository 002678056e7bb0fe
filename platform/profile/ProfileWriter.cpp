#include "platform/profile/FileIo.h"
#include "platform/profile/Profile.h"
#include "platform/profile/ProfileText.h"

namespace profile {

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool StorableSection(std::string_view section) { return !section.empty() && !HasLineBreak(section); }

bool StorableKey(std::string_view key) {
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != ';' && key.front() != '[';
}

// Readers trim blanks and strip one pair of quotes; quoting such a value keeps
// it as given.
std::string StoredForm(std::string_view value) {
    if (TrimBlanks(value).size() != value.size() || StripQuotes(value).size() != value.size())
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

// New lines follow the file's own convention: the ending of its first line.
std::string_view LineEndOf(std::string_view text, const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (line.next > line.end) return text.substr(line.end, line.next - line.end);
    return "\n";
}

std::string WithValueReplaced(std::string_view text, const Line& line, std::string_view stored) {
    std::string out(text.substr(0, line.valueBegin));
    out += stored;
    out += text.substr(line.valueEnd);
    return out;
}

std::string WithLineAfter(std::string_view text, const Line& anchor, std::string_view newLine,
                          std::string_view eol) {
    std::string out(text.substr(0, anchor.next));
    if (anchor.next == anchor.end) out += eol;  // the anchor was the file's unterminated last line
    out += newLine;
    out += eol;
    out += text.substr(anchor.next);
    return out;
}

std::string WithSectionAppended(std::string_view text, const std::vector<Line>& lines,
                                std::string_view section, std::string_view newLine,
                                std::string_view eol) {
    std::string out(text);
    if (!lines.empty()) {
        if (lines.back().next == lines.back().end) out += eol;
        if (lines.back().kind != LineKind::Blank) out += eol;  // a blank line between sections
    }
    out += "[";
    out += section;
    out += "]";
    out += eol;
    out += newLine;
    out += eol;
    return out;
}

} // namespace

bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (!StorableSection(section) || !StorableKey(key) || HasLineBreak(value)) return false;

    const Loaded loaded = LoadFile(path);
    if (loaded.status != LoadStatus::Ok && loaded.status != LoadStatus::Missing) return false;
    const std::string_view text = loaded.bytes;
    const std::vector<Line> lines = SplitLines(text);
    const std::string_view eol = LineEndOf(text, lines);
    const std::string stored = StoredForm(value);
    const std::string newLine = std::string(key) + "=" + stored;

    const SectionRange range = FindSection(text, lines, section);
    if (!range.found) return ReplaceFile(path, WithSectionAppended(text, lines, section, newLine, eol));

    std::size_t anchor = range.header;
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Line& line = lines[i];
        if (line.kind == LineKind::Entry && SameName(NameOf(text, line), key))
            return ReplaceFile(path, WithValueReplaced(text, line, stored));
        // Comments and blank lines at the end of a block usually introduce the
        // next section, so a new key goes before them.
        if (line.kind != LineKind::Blank && line.kind != LineKind::Comment) anchor = i;
    }
    return ReplaceFile(path, WithLineAfter(text, lines[anchor], newLine, eol));
}

} // namespace profile
