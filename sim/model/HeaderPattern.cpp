/*
 * Parses header patterns into keyword lists and matches upper-cased node lists against them,
 * allowing optional keywords to be left out. The dispatch and function tables parse their patterns
 * once and then only call matchesHeader, which compares each node with a keyword's whole short or
 * long form.
 */
#include "sim/model/HeaderPattern.h"

#include "sim/model/ScpiText.h"

namespace sim {

namespace {

Keyword makeKeyword(std::string_view text, bool optional)
{
    Keyword keyword;
    keyword.optional = optional;
    for (char c : text) {
        // The short form is the upper-case letters plus any digits, so
        // "FUNCtion2" gives "FUNC2" and "A4" stays "A4".
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            keyword.shortForm += c;
        keyword.longForm += asciiUpper(c);
    }
    return keyword;
}

// Backtracking match: the node is first consumed by the keyword, and an optional keyword is
// skipped only if the rest then fails. For [SENSe]:FUNCtion:[ON] and nodes [FUNC], SENSe is
// skipped, FUNC matches, and ON is skipped at the end.
bool matchFrom(const HeaderPath& path, std::size_t p, std::span<const std::string> nodes, std::size_t n)
{
    if (p == path.size())
        return n == nodes.size();
    const Keyword& keyword = path[p];
    if (n < nodes.size() && matchesKeyword(keyword, nodes[n]) && matchFrom(path, p + 1, nodes, n + 1))
        return true;
    return keyword.optional && matchFrom(path, p + 1, nodes, n);
}

} // namespace

HeaderPath parseHeaderPattern(std::string_view pattern)
{
    HeaderPath path;
    std::size_t start = 0;
    // Running i up to pattern.size() flushes the last part; empty parts, such as those from '::'
    // or '[]', add no keyword.
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && pattern[i] != ':')
            continue;
        std::string_view part = pattern.substr(start, i - start);
        const bool optional = part.size() >= 2 && part.front() == '[' && part.back() == ']';
        if (optional)
            part = part.substr(1, part.size() - 2);
        if (!part.empty())
            path.push_back(makeKeyword(part, optional));
        start = i + 1;
    }
    return path;
}

bool matchesKeyword(const Keyword& keyword, std::string_view node)
{
    return node == keyword.shortForm || node == keyword.longForm;
}

bool matchesHeader(const HeaderPath& path, std::span<const std::string> nodes)
{
    return matchFrom(path, 0, nodes, 0);
}

std::vector<std::string> splitNodes(std::string_view name)
{
    std::vector<std::string> nodes;
    name = trim(name);
    if (!name.empty() && name.front() == ':')
        name.remove_prefix(1);
    std::size_t start = 0;
    // Any empty part, from an empty name, '::' or a trailing ':', makes the whole result empty.
    // Each part is trimmed, so 'FREQ : VOLT' still splits into two nodes.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != ':')
            continue;
        const std::string_view part = trim(name.substr(start, i - start));
        if (part.empty())
            return {};
        nodes.push_back(toUpper(part));
        start = i + 1;
    }
    return nodes;
}

} // namespace sim
