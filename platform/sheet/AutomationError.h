#pragma once
// The one way a failing member of the spreadsheet object model reports:
// a number and a description, as automation callers receive them. The
// error is the late-bound layer's own, so callers of the server, the picker
// and the sheet catch one type.
#include "platform/automation/AutomationError.h"

namespace sheet {

namespace errors = automation::errors;
using automation::AutomationError;
using automation::Fail;

}  // namespace sheet
