#pragma once
// The worksheet "Data" a logging run writes into, as the add-in's sheet
// holds it: headings, column widths and, for a strip chart, the two scroll
// bars. A run and the rebuild of a killed run set it up alike.
namespace sheet {
class Worksheet;
}

namespace cellpump::host {

void PrepareDataSheet(sheet::Worksheet& data, int points, short chartMode);

} // namespace cellpump::host
