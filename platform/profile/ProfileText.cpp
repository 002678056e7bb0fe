/*
 * Splits profile text into Line records that hold byte offsets, and sorts each line as blank,
 * comment, section header, entry or other. SplitLines walks the text one LF-ended line at a time
 * and hands each line to Classify. Classify stores name and value offsets counted from the start
 * of the whole text, not from the line. FindSection scans those records for a header with a
 * matching name. NameOf and ValueOf turn offsets back into views, so callers must pass the same
 * text the lines were split from.
 */
#include "platform/profile/ProfileText.h"

namespace profile {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Fills in kind and the name and value offsets of a line whose begin and end are already set.
// Offsets come from pointer differences against text.data(), which holds because every view here
// is a subview of text. For "  key = v " at offset 100, the key starts at 102, so nameBegin is 102
// and nameEnd is 105.
void Classify(std::string_view text, Line& line) {
    const std::string_view raw = text.substr(line.begin, line.end - line.begin);
    const std::string_view trimmed = TrimBlanks(raw);
    if (trimmed.empty()) {
        line.kind = LineKind::Blank;
        return;
    }
    if (trimmed.front() == ';') {
        line.kind = LineKind::Comment;
        return;
    }
    if (trimmed.front() == '[') {
        // The name runs to the last ']' so that a name holding ']' still reads whole.
        const std::size_t close = trimmed.rfind(']');
        if (close == std::string_view::npos) {
            line.kind = LineKind::Other;
            return;
        }
        line.kind = LineKind::Section;
        // For "[ a ]", close is 4 and substr(1, 3) is " a ", which trims to "a". For "[]", close
        // is 1 and the name is empty, yet the line still counts as a Section.
        const std::string_view name = TrimBlanks(trimmed.substr(1, close - 1));
        line.nameBegin = static_cast<std::size_t>(name.data() - text.data());
        line.nameEnd = line.nameBegin + name.size();
        return;
    }
    // The search for '=' runs on raw, not trimmed, so equals is an offset from line.begin, which
    // the value start below relies on. Only the first '=' splits the line, so a value may itself
    // contain '='.
    const std::size_t equals = raw.find('=');
    const std::string_view key = equals == std::string_view::npos ? std::string_view{}
                                                                  : TrimBlanks(raw.substr(0, equals));
    if (key.empty()) {
        line.kind = LineKind::Other;
        return;
    }
    line.kind = LineKind::Entry;
    line.nameBegin = static_cast<std::size_t>(key.data() - text.data());
    line.nameEnd = line.nameBegin + key.size();
    // The value is trimmed by hand on text because it may be empty: for "k=", vb and ve both end
    // at line.end.
    std::size_t vb = line.begin + equals + 1;
    std::size_t ve = line.end;
    while (vb < ve && IsBlank(text[vb])) ++vb;
    while (ve > vb && IsBlank(text[ve - 1])) --ve;
    line.valueBegin = vb;
    line.valueEnd = ve;
}

} // namespace

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view StripQuotes(std::string_view s) {
    // Both ends must be the same kind of quote, and a single quote character of size 1 is returned
    // unchanged.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = LowerAscii(c);
    return folded;
}

// Folds only A-Z byte by byte, the same rule FoldedName uses, so names equal here also fold to
// equal strings.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    // Offsets still count from the very start of text, so with the mark present the first line
    // begins at 3.
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // Text ending in LF gives no trailing empty line, because pos reaches text.size(). Text
    // without a final LF gives a last line whose next equals end.
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            line.end = text.size();
            line.next = text.size();
        } else {
            // Only a CR directly before the LF is dropped: for "a\r\n" at 0, end is 1 and next is
            // 3. A CR anywhere else stays part of the text.
            line.end = (lf > pos && text[lf - 1] == '\r') ? lf - 1 : lf;
            line.next = lf + 1;
        }
        Classify(text, line);
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// Only the first matching header counts, and later sections with the same name are not merged.
// After a match the loop runs on only to find the next Section line, which closes the range. With
// no match, found stays false and last is lines.size().
SectionRange FindSection(std::string_view text, const std::vector<Line>& lines,
                         std::string_view section) {
    SectionRange range;
    const std::string_view wanted = TrimBlanks(section);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section) continue;
        if (range.found) {
            range.last = i;
            return range;
        }
        if (SameName(NameOf(text, lines[i]), wanted)) {
            range.found = true;
            range.header = i;
            range.first = i + 1;
        }
    }
    range.last = lines.size();
    return range;
}

std::string_view NameOf(std::string_view text, const Line& line) {
    return text.substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

std::string_view ValueOf(std::string_view text, const Line& line) {
    return StripQuotes(text.substr(line.valueBegin, line.valueEnd - line.valueBegin));
}

} // namespace profile
