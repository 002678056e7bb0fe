#pragma once
// xlaclean's command line: it takes no arguments. "--help" prints the usage;
// anything else is refused with the usage. Either way nothing is removed.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace xlaclean {

// The exit status when the program must end here (0 after --help, 2 for an
// argument it does not know); nothing when it goes on to the removal.
std::optional<int> HandleArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What a removal took away, for the user ("" when it found nothing).
struct RemovalCount;
std::string RemovalSummary(const RemovalCount& removed);

} // namespace xlaclean
