#pragma once
#include <functional>
#include <string>

namespace desk::settings {

// Sends one command to the selected meter; a query ('?' after the first
// character) returns the reply with trailing white space removed, anything
// else returns "". A meter that does not answer gives "".
using MeterQuery = std::function<std::string(const std::string& command)>;

} // namespace desk::settings
