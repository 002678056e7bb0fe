// The trend graph's controls and its drawing.
#include "desk/panel/PanelController.h"

#include "desk/app/MeasurementTables.h"

namespace desk::panel {

void PanelController::redrawGraph() {
    std::vector<TraceToDraw> traces;
    for (int d : polledDevices()) {
        for (int k = 0; k < 2; ++k) {
            if (k == 1 && !(mode_.dualMeasure && secondaryActive_[static_cast<std::size_t>(d)])) continue;
            const int t = d + 4 * k;
            // One meter on screen is drawn with the scale and colour of
            // device 1's traces, so the "1" and "1_2ND" buttons govern it.
            const int scaleTrace = mode_.multiDevice ? t : 4 * k;
            if (!mode_.multiDevice) traces_.copyScale(scaleTrace, t);
            traces.push_back({t, mode_.colours[static_cast<std::size_t>(scaleTrace)], traces_.offset(t),
                              DivisionTable[traces_.divisionRow(t)].factor});
        }
    }
    graph_.draw(buffers_, traces);
}

void PanelController::selectFirstTrace() { traces_.selectTrace(0); }

void PanelController::chooseDots(int index) {
    if (index < 0 || index >= static_cast<int>(kDotsChoices.size())) return;
    view_.dotsIndex = index;
    buffers_.setDots(kDotsChoices[static_cast<std::size_t>(index)]);
    view_.dotsLabel = std::to_string(kDotsChoices[static_cast<std::size_t>(index)]);
    graph_.SetUpGraphMapping(buffers_.dots());
    redrawGraph();
    notify(PanelChange::Everything);
}

void PanelController::selectTrace(int trace) {
    if (trace < 0 || trace >= TraceSettings::kTraces) return;
    traces_.selectTrace(trace);
    notify(PanelChange::Everything);
}

// Scale and position changes show at once, running or not.
void PanelController::divisionUp() {
    traces_.divisionUp();
    redrawGraph();
    notify(PanelChange::Everything);
}

void PanelController::divisionDown() {
    traces_.divisionDown();
    redrawGraph();
    notify(PanelChange::Everything);
}

void PanelController::traceUp() {
    traces_.traceUp();
    redrawGraph();
    notify(PanelChange::Everything);
}

void PanelController::traceDown() {
    traces_.traceDown();
    redrawGraph();
    notify(PanelChange::Everything);
}

void PanelController::editOffset(std::string text) { traces_.setOffsetBox(std::move(text)); }

void PanelController::setOffset() {
    if (!OffsetTextIsWellFormed(traces_.offsetBox()))
        prompter_.ask("The value of \"Offset\" is error.", "", ui::PromptIcon::Warning, ui::PromptButtons::Ok);
    traces_.applyOffset();  // the leading number is applied all the same
    redrawGraph();
    notify(PanelChange::Everything);
}

void PanelController::enterOffset() {
    traces_.applyOffsetWithoutShift();
    notify(PanelChange::Everything);
}

} // namespace desk::panel
