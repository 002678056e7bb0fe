#pragma once
// SCPI header matching: a keyword written as "RANGe" accepts its short form
// "RANG" and its long form "RANGE", in any letter case, and nothing else.
// A header pattern is a ':'-separated list of keywords; a keyword in
// brackets ("[SENSe]") is a default node that may be left out.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Keyword {
    std::string shortForm;  // upper case
    std::string longForm;   // upper case
    bool optional = false;
};

using HeaderPath = std::vector<Keyword>;

// "[SENSe]:VOLTage:[DC]:RANGe" -> four keywords, the first and third optional.
HeaderPath parseHeaderPattern(std::string_view pattern);

// nodes are upper-cased header keywords as the parser produced them.
bool matchesKeyword(const Keyword& keyword, std::string_view node);
bool matchesHeader(const HeaderPath& path, std::span<const std::string> nodes);

// Splits "FREQ:VOLT" (a function name inside a string parameter) into
// upper-cased nodes; a leading ':' is allowed. Empty when malformed.
std::vector<std::string> splitNodes(std::string_view name);

} // namespace sim
