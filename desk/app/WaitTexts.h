#pragma once
// The texts of the notice shown while the program waits for a meter, in the
// user's language. Looked up at every wait, so a language chosen in the About
// dialog applies to the next wait.
#include <string>

namespace desk {

// "Waiting for GPIB0::7::INSTR…"
std::string WaitingForText(const std::string& meter);
// "Searching for meters…"
std::string SearchingForMetersText();
// "Searching GPIB0::7::INSTR…": one resource of a search is asked who it is.
std::string SearchingResourceText(const std::string& resource);
// "Opening GPIB0::7::INSTR…"
std::string OpeningResourceText(const std::string& resource);
// The caption of the notice's button that gives up the wait.
std::string WaitCancelText();

} // namespace desk
