/*
 * Splits an "*IDN?" reply into maker, model and serial, compares that triple with a wanted meter,
 * and builds the short name messages use; IsSameMeter relies on ParseMeterIdentity.
 */
#include "desk/link/MeterIdentity.h"

namespace desk {

namespace {

std::string_view trimmed(std::string_view s) {
    // Quotes are stripped along with blanks and line ends, so a field of only these gives an empty
    // string.
    const std::size_t first = s.find_first_not_of(" \t\r\n\"");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t\r\n\"");
    return s.substr(first, last - first + 1);
}

} // namespace

MeterIdentity ParseMeterIdentity(std::string_view idnReply) {
    std::string_view fields[3];
    std::size_t start = 0;
    // Only three fields are taken, so the firmware field never counts: "A, B ,C,D\n" gives "A",
    // "B" and "C".
    for (int i = 0; i < 3; ++i) {
        if (start > idnReply.size()) break;
        const std::size_t comma = idnReply.find(',', start);
        fields[i] = trimmed(idnReply.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                   : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return {std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
}

bool IsSameMeter(const MeterIdentity& wanted, std::string_view idnReply) {
    // An unknown wanted identity matches no reply.
    return wanted.known() && ParseMeterIdentity(idnReply) == wanted;
}

std::string MeterShortName(const MeterIdentity& identity) {
    return identity.model + " SN" + identity.serial;
}

} // namespace desk
