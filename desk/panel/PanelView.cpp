/*
 * Starts with numbered device labels, with only the first device row shown and every function
 * button enabled.
 */
#include "desk/panel/PanelView.h"

namespace desk::panel {

PanelView::PanelView() {
    for (std::size_t i = 0; i < devices.size(); ++i) devices[i].label = "Multimeter Device -- " + std::to_string(i + 1);
    DeviceRowView& first = devices[0];
    first.labelVisible = first.readingVisible = first.swatchVisible = true;
    first.radioVisible = first.markerVisible = first.functionNameVisible = true;
    functionButtonEnabled.fill(true);
}

} // namespace desk::panel
