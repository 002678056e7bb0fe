#pragma once
// Fills the range box and the resolution box, with their labels, for the
// function the user selected.
#include "desk/settings/SettingsForm.h"
#include "desk/settings/SettingsTable.h"

namespace desk::settings {

// Empties both boxes and fills them with the function's choices for the model,
// the first entry of each selected. Continuity and diode leave both boxes
// disabled (the range box keeps its one "AUTO" entry), and so does an
// RV-7310's capacitance its resolution box. Texts with an id are looked up in
// the language file on every call.
void FillFunctionBoxes(SettingsForm& form, int functionRow, ModelClass model);

} // namespace desk::settings
