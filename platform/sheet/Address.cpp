/*
 * Converts column numbers to letters, parses A1 references, rewrites R1C1 references inside
 * formula text into A1, and quotes sheet names for formulas. R1C1ToA1 scans the formula once and
 * copies quoted text unchanged. For each identifier it finds the extent with ScanIdent and asks
 * ParseR1C1Ident whether it is a reference. Each reference part goes through PartToA1, whose
 * helpers check it against kMaxRows and kMaxColumns and call Fail when it leaves the sheet.
 * QuoteSheetName reuses both parsers to spot names that would read as references.
 */
#include "platform/sheet/Address.h"

#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Constants.h"

#include <cctype>

namespace sheet {

// Uses bijective base 26: subtracting 1 before each step makes 26 map to Z rather than to a
// two-letter form. For 28, r is 1 giving B and column becomes 1, then r is 0 giving A, so the
// result is AB. Zero or negative input gives an empty string.
std::string ColumnLetters(int column) {
    std::string s;
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

namespace {

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '\\';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\';
}

// Parses "$A$1", "A", "1" pieces of an A1 reference.
bool ParseCellPart(std::string_view s, CellRef& out) {
    std::size_t i = 0;
    // A part may be letters only (a column, row left 0) or digits only (a row, column left 0). A
    // '$' after the letters needs at least one letter before it.
    if (i < s.size() && s[i] == '$') ++i;
    int col = 0;
    std::size_t letters = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        // Letters are capped at three and digits, below, at seven, so col and row stay small
        // before the limit check.
        if (++letters > 3) return false;
        ++i;
    }
    if (i < s.size() && s[i] == '$') {
        if (letters == 0) return false;
        ++i;
    }
    long row = 0;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        row = row * 10 + (s[i] - '0');
        if (++digits > 7) return false;
        ++i;
    }
    if (i != s.size() || (letters == 0 && digits == 0)) return false;
    // An explicit row 0, as in "A0", is refused. An absent row leaves 0, which means a whole
    // column.
    if (col > kMaxColumns || row > kMaxRows || (digits > 0 && row == 0)) return false;
    out.row = static_cast<int>(row);
    out.column = col;
    return true;
}

}  // namespace

std::optional<AreaRef> ParseA1(std::string_view text) {
    AreaRef a;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        // A single part must name a cell: "A" or "3" alone is refused, and only ranges may be
        // whole columns or rows.
        if (!ParseCellPart(text, a.first) || a.first.row == 0 || a.first.column == 0) return std::nullopt;
        a.last = a.first;
        return a;
    }
    if (!ParseCellPart(text.substr(0, colon), a.first) || !ParseCellPart(text.substr(colon + 1), a.last))
        return std::nullopt;
    // Both ends must be the same kind: cells, whole columns or whole rows.
    if ((a.first.row == 0) != (a.last.row == 0) || (a.first.column == 0) != (a.last.column == 0))
        return std::nullopt;
    return a;
}

namespace {

// One side of an R1C1 reference. A missing R or C leaves hasRow or hasColumn false, and relative
// values are offsets from the base cell.
struct R1C1Part {
    bool hasRow = false, hasColumn = false;
    bool rowRelative = false, columnRelative = false;
    int row = 0, column = 0;
};

// One part "R<n>", "R[<n>]", "R", then "C..." likewise; the whole identifier must be used.
bool ParseR1C1Ident(std::string_view s, R1C1Part& p) {
    std::size_t i = 0;
    // Reads what follows R or C. "[n]" is a relative offset with an optional sign, bare digits are
    // an absolute number, and nothing at all means the same row or column (offset 0). The caps
    // here only keep v from growing; the sheet limits are checked later in RowText and ColumnText.
    auto number = [&](bool& relative, int& value) -> bool {
        if (i < s.size() && s[i] == '[') {
            ++i;
            bool neg = false;
            if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
            std::size_t start = i;
            long v = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                v = v * 10 + (s[i++] - '0');
                if (v > kMaxColumns * 100L) return false;
            }
            if (i == start || i >= s.size() || s[i] != ']') return false;
            ++i;
            relative = true;
            value = static_cast<int>(neg ? -v : v);
            return true;
        }
        std::size_t start = i;
        long v = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            v = v * 10 + (s[i++] - '0');
            if (v > kMaxRows * 10L) return false;
        }
        if (i == start) {
            relative = true;  // "R" alone: the same row
            value = 0;
        } else {
            relative = false;
            value = static_cast<int>(v);
        }
        return true;
    };
    // R must come before C, so "C2R3" is not a reference. Each letter is accepted in either case.
    if (i < s.size() && (s[i] == 'R' || s[i] == 'r')) {
        ++i;
        p.hasRow = true;
        if (!number(p.rowRelative, p.row)) return false;
    }
    if (i < s.size() && (s[i] == 'C' || s[i] == 'c')) {
        ++i;
        p.hasColumn = true;
        if (!number(p.columnRelative, p.column)) return false;
    }
    // Anything left over, such as the "D2" in "R2D2", makes the identifier a name rather than a
    // reference.
    return i == s.size() && (p.hasRow || p.hasColumn);
}

std::string RowText(const R1C1Part& p, int baseRow) {
    if (p.rowRelative) {
        // With baseRow 5, R[-2] gives row 3, written without '$', while R[-5] gives 0 and fails.
        const int r = baseRow + p.row;
        if (r < 1 || r > kMaxRows) Fail(errors::kApplication, "A reference leaves the sheet");
        return std::to_string(r);
    }
    if (p.row < 1 || p.row > kMaxRows) Fail(errors::kApplication, "A reference leaves the sheet");
    return "$" + std::to_string(p.row);
}
std::string ColumnText(const R1C1Part& p, int baseColumn) {
    if (p.columnRelative) {
        const int c = baseColumn + p.column;
        if (c < 1 || c > kMaxColumns) Fail(errors::kApplication, "A reference leaves the sheet");
        return ColumnLetters(c);
    }
    if (p.column < 1 || p.column > kMaxColumns) Fail(errors::kApplication, "A reference leaves the sheet");
    return "$" + ColumnLetters(p.column);
}

std::string PartToA1(const R1C1Part& p, int baseRow, int baseColumn, bool& wholeLine) {
    // wholeLine marks a part with only a row or only a column, which needs a second end to be a
    // valid A1 range.
    wholeLine = !(p.hasRow && p.hasColumn);
    if (p.hasRow && p.hasColumn) return ColumnText(p, baseColumn) + RowText(p, baseRow);
    if (p.hasRow) return RowText(p, baseRow);
    return ColumnText(p, baseColumn);
}

// Reads an identifier that may carry bracketed offsets (R[-1]C[2]).
std::size_t ScanIdent(std::string_view f, std::size_t i) {
    while (i < f.size()) {
        if (IsIdentChar(f[i])) {
            ++i;
        } else if (f[i] == '[') {
            const auto close = f.find(']', i);
            if (close == std::string_view::npos) break;
            // A bracket joins the identifier only if it holds digits, with at most a leading sign.
            // Otherwise scanning stops before the '['.
            bool ok = close > i + 1;
            for (std::size_t k = i + 1; k < close; ++k)
                if (!(std::isdigit(static_cast<unsigned char>(f[k])) || ((f[k] == '-' || f[k] == '+') && k == i + 1)))
                    ok = false;
            if (!ok) break;
            i = close + 1;
        } else {
            break;
        }
    }
    return i;
}

}  // namespace

std::string R1C1ToA1(std::string_view f, int baseRow, int baseColumn) {
    std::string out;
    out.reserve(f.size() + 16);
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            // A string literal or a quoted sheet name, with doubled quotes inside.
            std::size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == c) {
                    if (j + 1 < f.size() && f[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote fails the whole conversion rather than producing a partial
            // formula.
            if (j >= f.size()) Fail(errors::kApplication, "Unterminated quote in formula");
            out.append(f.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        if (IsIdentStart(c) || c == '[') {
            // A digit before means we are inside a number such as 1E5: copy as is.
            if (!out.empty() && std::isdigit(static_cast<unsigned char>(out.back())) && c != '[') {
                std::size_t j = i;
                while (j < f.size() && IsIdentChar(f[j])) ++j;
                out.append(f.substr(i, j - i));
                i = j;
                continue;
            }
            const std::size_t j = ScanIdent(f, i);
            const std::string_view ident = f.substr(i, j - i);
            R1C1Part first;
            // An identifier followed by '(' is a function and one followed by '!' is a sheet name.
            // Neither is converted, even when it parses as R1C1.
            const bool isFunction = j < f.size() && f[j] == '(';
            const bool isSheet = j < f.size() && f[j] == '!';
            if (!isFunction && !isSheet && ParseR1C1Ident(ident, first)) {
                bool whole1 = false;
                std::string a1 = PartToA1(first, baseRow, baseColumn, whole1);
                std::size_t k = j;
                R1C1Part second;
                bool hasSecond = false;
                // The second end is joined only when it has the same shape as the first. Otherwise
                // the colon and what follows pass through the main loop as ordinary text. For
                // example, "R1C1:R2C2" becomes "$A$1:$B$2".
                if (k < f.size() && f[k] == ':') {
                    const std::size_t e = ScanIdent(f, k + 1);
                    if (e > k + 1 && ParseR1C1Ident(f.substr(k + 1, e - k - 1), second) &&
                        second.hasRow == first.hasRow && second.hasColumn == first.hasColumn) {
                        bool whole2 = false;
                        a1 += ":" + PartToA1(second, baseRow, baseColumn, whole2);
                        hasSecond = true;
                        k = e;
                    }
                }
                if (!hasSecond && whole1) a1 += ":" + a1;  // a whole row or column alone
                out += a1;
                i = k;
                continue;
            }
            out.append(ident);
            i = j;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

std::string QuoteSheetName(std::string_view name) {
    // A plain name starts with a letter or underscore and holds only letters, digits, underscores
    // and dots.
    bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) plain = false;
    // A name that reads as a cell reference (A1, R1C1) must be quoted too.
    R1C1Part p;
    // A plain name that parses as A1 or as an R1C1 identifier, such as "B7" or "R2C3", is quoted
    // so a formula does not read it as a cell.
    if (plain && (ParseA1(name) || ParseR1C1Ident(name, p))) plain = false;
    if (plain) return std::string(name);
    std::string q = "'";
    for (char c : name) {
        // Each apostrophe is doubled: O'Hare becomes 'O''Hare' once the outer apostrophes are
        // added.
        if (c == '\'') q += '\'';
        q += c;
    }
    q += '\'';
    return q;
}

}  // namespace sheet
