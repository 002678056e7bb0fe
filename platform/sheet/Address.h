#pragma once
// Cell addresses and formula references: column letters, A1 parsing, and the
// conversion of R1C1 formulas into the A1 form that .xlsx files store.
#include <optional>
#include <string>
#include <string_view>

namespace sheet {

// 1 → "A", 26 → "Z", 27 → "AA"; 16384 → "XFD".
std::string ColumnLetters(int column);

struct CellRef {
    int row = 0, column = 0;  // 0 stands for a whole column / row
};
struct AreaRef {
    CellRef first, last;
};
// "A1", "$B$7", "A1:C3", "A:A", "3:3"; nothing when malformed or past the limits.
std::optional<AreaRef> ParseA1(std::string_view text);

// Converts every R1C1 reference of `formula` to A1: "R2C1" → "$A$2",
// "R2C1:R9C3" → "$A$2:$C$9", "R[1]C[-1]" relative to (baseRow, baseColumn)
// → "A2"-style without "$", whole rows "R3" → "$3:$3" and columns "C2" →
// "$B:$B". Text in double quotes, quoted sheet names, function names and
// defined names (e.g. "Dmmy2Axis", "R2D2") are left as they are. A
// reference outside the sheet is an AutomationError.
std::string R1C1ToA1(std::string_view formula, int baseRow = 1, int baseColumn = 1);

// A sheet name as a formula writes it: plain identifiers as they are, any
// other name in apostrophes with inner apostrophes doubled.
std::string QuoteSheetName(std::string_view name);

}  // namespace sheet
