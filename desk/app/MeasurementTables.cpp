/*
 * Finds a function's fixed table row from its SCPI root by a linear scan.
 */
#include "desk/app/MeasurementTables.h"

namespace desk {

std::optional<int> FindFunctionRow(std::string_view scpiRoot) {
    for (std::size_t row = 0; row < FunctionTable.size(); ++row)
        if (FunctionTable[row].scpiRoot == scpiRoot) return static_cast<int>(row);
    return std::nullopt;
}

} // namespace desk
