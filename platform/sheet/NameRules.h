#pragma once
// Rules of defined names: which names are valid, and the name part of a
// "Sheet!Name" given to a worksheet's name collection.
#include <string>

namespace sheet {

class Worksheet;

// Starts with a letter, "_" or "\", goes on with letters, digits, "_", "."
// or "\", at most 255 characters, and does not read as a cell reference.
bool IsValidDefinedName(const std::string& name);

// "Name" → "Name"; "Sheet!Name" or "'My sheet'!Name" → "Name" when the sheet
// part names `sheet` (any letter case); another sheet is an AutomationError.
std::string ScopedNamePart(const Worksheet& sheet, const std::string& name);

}  // namespace sheet
