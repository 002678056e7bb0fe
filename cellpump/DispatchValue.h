#pragma once
// The values late-bound callers pass to the server and get back: empty,
// integers, doubles, text, booleans and the spreadsheet's objects. It is
// the one late-bound value type, shared with the picker and the sheet model.
#include "platform/automation/Variant.h"

namespace sheet {
class Application;
class Worksheet;
} // namespace sheet

namespace cellpump {

using DispatchValue = automation::Variant;

} // namespace cellpump
