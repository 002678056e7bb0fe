#pragma once
// Why an instrument's device node that exists cannot be used by this user,
// phrased for the user with the way to fix it. Searches report these texts
// (ResourceListing::problems), so "No Device Connected" never hides a meter
// that is plugged in but out of reach.
#include <optional>
#include <string>
#include <vector>

namespace visa::backends {

// nullopt when the node may be read and written (or is gone); otherwise the
// reason in words ("permission denied", ...).
std::optional<std::string> NodeAccessDenied(const std::string& node);

// The problem line of a usbtmc node the user may not open.
std::string UsbtmcAccessProblem(const std::string& node, const std::string& identity, const std::string& reason);

// The problem lines of the GPIB boards (<devRoot>/gpib0 .. gpib<boards-1>)
// whose device nodes exist but may not be opened.
std::vector<std::string> GpibBoardAccessProblems(const std::string& devRoot, int boards);

} // namespace visa::backends
