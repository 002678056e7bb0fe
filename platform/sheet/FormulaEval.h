#pragma once
// Works out which cells a reference formula stands for now: cell and area
// references, defined names of the sheets, OFFSET, IF, arithmetic and
// comparisons on cell values. The file writer uses it to give a chart the
// plain cell ranges behind the names its series were given, since not
// every reader draws series that refer to names.
#include "platform/sheet/Address.h"

#include <optional>
#include <string>

namespace sheet {

class Worksheet;

struct SheetArea {
    Worksheet* sheet = nullptr;
    AreaRef area;  // cells (row and column both set)
};

// `formula` in A1 or R1C1 form, with or without the leading "="; names
// without a sheet are looked up on `context`. Nothing when the formula does
// not end in a block of cells (an error, a number, a circular name).
std::optional<SheetArea> EvaluateReference(Worksheet& context, const std::string& formula);

// The area in the A1 form a chart series takes: "Sheet!$B$2:$B$9".
std::string AreaFormula(const SheetArea& area);

}  // namespace sheet
