/*
 * Parses resource names into an interface type, a board number, fields and a class, then rebuilds
 * them in one canonical spelling. resourceKey and sameResource compare names through that
 * spelling. parseResourceName splits the text on "::", reads a leading alphabetic type followed by
 * up to four board digits, and takes a known class from the last part, using INSTR when the last
 * part is not a class. canonical() writes the board and class explicitly, and both comparers
 * upper-case the result. So two spellings that differ only in case, in an omitted board 0 or in an
 * omitted INSTR give the same key.
 */
#include "platform/visa/ResourceName.h"

#include <algorithm>
#include <cctype>

namespace visa {

namespace {

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Text without "::" gives one part, and a separator at either end gives an empty part: "A::"
// yields "A" and "".
std::vector<std::string> splitOnDoubleColon(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t sep = text.find("::", start);
        if (sep == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, sep - start));
        start = sep + 2;
    }
}

bool isKnownClass(const std::string& upperToken) {
    static const char* const classes[] = {"INSTR", "SOCKET", "INTFC", "RAW", "BACKPLANE", "SERVANT", "MEMACC"};
    return std::any_of(std::begin(classes), std::end(classes), [&](const char* c) { return upperToken == c; });
}

} // namespace

std::string ResourceName::canonical() const {
    std::string out = interfaceType + std::to_string(board);
    for (const auto& f : fields) out += "::" + f;
    out += "::" + resourceClass;
    return out;
}

// Example: "gpib::7" gives type "GPIB" and board 0. Its last part "7" is not a class, so the class
// is INSTR and the fields are "7". The canonical form is "GPIB0::7::INSTR", the same as for
// "GPIB0::7::INSTR".
std::optional<ResourceName> parseResourceName(const std::string& text) {
    if (text.empty() || text.size() > 255) return std::nullopt;
    auto parts = splitOnDoubleColon(text);
    if (parts.size() < 2) return std::nullopt;

    ResourceName name;
    const std::string head = upper(parts.front());
    std::size_t digitsAt = head.size();
    while (digitsAt > 0 && std::isdigit(static_cast<unsigned char>(head[digitsAt - 1]))) --digitsAt;
    name.interfaceType = head.substr(0, digitsAt);
    if (name.interfaceType.empty()) return std::nullopt;
    for (char c : name.interfaceType)
        if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
    const std::string boardDigits = head.substr(digitsAt);
    // Allowing at most four digits keeps std::stoi within int.
    if (boardDigits.size() > 4) return std::nullopt;
    name.board = boardDigits.empty() ? 0 : std::stoi(boardDigits);

    parts.erase(parts.begin());
    const std::string last = upper(parts.back());
    if (isKnownClass(last)) {
        name.resourceClass = last;
        parts.pop_back();
    } else {
        name.resourceClass = "INSTR";
    }
    for (const auto& p : parts)
        if (p.empty()) return std::nullopt;
    name.fields = std::move(parts);
    // "GPIB0::INSTR" is rejected, while "GPIB0::INTFC" is accepted.
    if (name.fields.empty() && name.resourceClass == "INSTR") return std::nullopt;
    return name;
}

std::string resourceKey(const std::string& name) {
    const auto parsed = parseResourceName(name);
    // A leading '\x01' keeps an unparsable name apart from every canonical one.
    return parsed ? upper(parsed->canonical()) : '\x01' + upper(name);
}

bool sameResource(const std::string& a, const std::string& b) {
    auto pa = parseResourceName(a);
    auto pb = parseResourceName(b);
    // When either name fails to parse, the whole texts are compared ignoring case, which matches
    // the '\x01' branch of resourceKey.
    if (!pa || !pb) return upper(a) == upper(b);
    return upper(pa->canonical()) == upper(pb->canonical());
}

} // namespace visa
