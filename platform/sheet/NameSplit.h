#pragma once
// Defined names whose A1 formula is longer than a file writer takes: the
// longest function arguments move into helper names of the same sheet
// ("Name_1", "Name_2", ...) until every formula fits. A helper is evaluated
// where the argument stood, so the name keeps its meaning.
#include <functional>
#include <string>
#include <vector>

namespace sheet {

struct DefinedFormula {
    std::string name;     // short name, without the sheet
    std::string formula;  // A1 form with the leading "="
};

// `sheetPrefix` is the sheet as formulas write it followed by "!" ("Data!").
// `taken` tells whether a short name is already used. The result lists the
// helpers first and the name itself last; an argument that cannot be split
// further leaves a formula over the limit, which the caller reports.
std::vector<DefinedFormula> SplitLongFormula(const DefinedFormula& name, const std::string& sheetPrefix,
                                             std::size_t limit,
                                             const std::function<bool(const std::string&)>& taken);

}  // namespace sheet
