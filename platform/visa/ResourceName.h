#pragma once
// Parsing of VISA resource names ("USB0::0x5256::0x7320::SN1::INSTR",
// "GPIB0::7::INSTR", "TCPIP0::host::5025::SOCKET"), enough to validate them,
// find their parts and compare two spellings of the same resource.
#include <optional>
#include <string>
#include <vector>

namespace visa {

struct ResourceName {
    std::string interfaceType;          // "USB", "GPIB", "TCPIP", "ASRL", ... in upper case
    int board = 0;
    std::vector<std::string> fields;    // the parts between the board and the class
    std::string resourceClass;          // "INSTR", "SOCKET", "INTFC", ... in upper case

    // The same resource written with explicit board and class, upper case
    // except the fields, which keep their spelling.
    std::string canonical() const;
};

std::optional<ResourceName> parseResourceName(const std::string& text);

// Whether two names denote the same resource (board 0 and "INSTR" may be
// omitted; comparison ignores case as VISA does).
bool sameResource(const std::string& a, const std::string& b);

// A text equal for exactly the names sameResource calls the same: the key of
// a hash set that drops repeated names in one pass over a long listing.
std::string resourceKey(const std::string& name);

} // namespace visa
