#pragma once
// What the measurement panel shows, as plain data: the dialog copies it into
// its widgets after every change. Rows 0-3 are the four device positions
// (only row 0 in single-device mode).
#include "desk/panel/FunctionNames.h"
#include "desk/panel/PanelCommands.h"

#include <array>
#include <string>
#include <vector>

namespace desk::panel {

struct DeviceRowView {
    std::string label;                 // "Multimeter Device -- n", or the meter's device-list line
    bool labelVisible = false;
    std::string reading = "0";
    bool readingVisible = false;
    bool swatchVisible = false;        // colour swatch of the primary trace
    bool radioVisible = false;         // trace button of the primary trace
    bool markerVisible = false;        // trace marker beside the graph and legend beside the label
    std::string functionName = "MAIN";
    bool functionNameVisible = false;
    // The second display: reading, caption, swatch, trace button and markers.
    std::string secondReading = "0";
    std::string secondCaption = "2ND";
    bool secondVisible = false;
};

struct DeviceListLine {
    std::string text;
    bool selectable = true;            // false for a meter past the fourth, "No Device Connected" and
                                       // an instrument that does not answer
};

struct PanelView {
    PanelView();

    std::vector<DeviceListLine> deviceList;
    int deviceListSelection = -1;
    bool deviceListEnabled = true;
    std::string deviceDescription;     // the device list's tooltip

    std::array<DeviceRowView, 4> devices;

    std::string functionText;          // "Function : DCV"
    std::string rangeText;             // "Range : AUTO"

    // The RV-7310's display-function list and its caption.
    bool displayFunctionVisible = false;
    bool displayFunctionEnabled = true;
    std::vector<std::string> displayFunctionItems;
    int displayFunctionSelection = -1;

    std::array<bool, FunctionButtons.size()> functionButtonEnabled;

    int readingSpeedIndex = 0;
    std::string statusText;            // "ReadSpeed : 25ms"
    int dotsIndex = 1;
    std::string dotsLabel = "100";

    CommandStates commands;
};

} // namespace desk::panel
