/*
 * Rebuilds the main function's range box from its settings-table row and its resolution box from
 * ResolutionChoices, selecting the first entry of each. Continuity and diode return early: both
 * boxes end up disabled and the resolution box stays empty.
 */
#include "desk/settings/FunctionBoxes.h"

#include "desk/app/LanguageText.h"
#include "desk/settings/ResolutionChoices.h"

namespace desk::settings {

void FillFunctionBoxes(SettingsForm& form, int functionRow, ModelClass model) {
    form.range.clear();
    form.resolution.clear();

    // functionRow must be a valid index into SettingsTable(); nothing here checks it.
    for (const RangeChoice& choice : SettingsTable()[static_cast<std::size_t>(functionRow)].choicesFor(model))
        form.range.add(std::string(choice.text));
    form.range.enabled = form.range.count() > 0;
    form.range.select(0);

    const ResolutionKind kind = ResolutionKindOf(functionRow);
    // The resolution label is set before the switch, so continuity and diode also get the empty
    // label of ResolutionKind::None.
    form.resolutionLabel.text = ResolutionLabel(kind);
    form.resolutionLabel.visible = true;

    switch (functionRow) {
    case row::Continuity:
    case row::Diode:
        form.rangeLabel.text.clear();
        form.range.enabled = false;
        form.resolution.enabled = false;
        return;
    case row::Temperature:
    case row::Thermocouple:
        form.rangeLabel.text = GetText("89", "Sensor");
        break;
    default:
        form.rangeLabel.text = GetText("87", "Range");
        break;
    }

    for (std::string& entry : ResolutionEntries(kind, model)) form.resolution.add(std::move(entry));
    form.resolution.enabled = form.resolution.count() > 0;
    form.resolution.select(0);
}

} // namespace desk::settings
