#pragma once
// The start-up check of the language file.
#include "platform/ui/Prompter.h"

namespace desk {

// Tells the user, once, when the language file is missing (the program then
// runs in English) and answers whether it is there. Changes nothing else.
bool CheckLanguageFile(ui::Prompter& prompter);

} // namespace desk
