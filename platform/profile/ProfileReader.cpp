/*
 * Answers profile reads by loading and splitting the whole file again on every call, so nothing is
 * cached and each call sees the file as it is at that moment. Parse keeps the loaded bytes
 * together with their lines, because NameOf and ValueOf read each line against that text.
 * FindSection gives the half-open line range [first, last) of the first matching section. A file
 * that LoadFile reports as missing, unreadable or too large reads as absent: nullopt or an empty
 * list.
 */
#include "platform/profile/FileIo.h"
#include "platform/profile/Profile.h"
#include "platform/profile/ProfileText.h"

#include <unordered_set>

namespace profile {

namespace {

struct Parsed {
    std::string text;
    std::vector<Line> lines;
};

std::optional<Parsed> Parse(const std::string& path) {
    Loaded loaded = LoadFile(path);
    if (loaded.status != LoadStatus::Ok) return std::nullopt;
    Parsed parsed{std::move(loaded.bytes), {}};
    parsed.lines = SplitLines(parsed.text);
    return parsed;
}

} // namespace

std::string CutToLength(std::string_view s, std::size_t maxLength) {
    if (s.size() <= maxLength) return std::string(s);
    // Example: for "aé" (61 C3 A9) and maxLength 2, s[1] is the lead byte C3 of a two-byte
    // sequence. Its length 2 exceeds back 1, so cut drops to 1 and "a" is returned. For "éx" and
    // maxLength 2, C3 A9 ends exactly at the cut and is kept. The back <= cut test stops at the
    // start of s, and maxLength 0 gives "".
    std::size_t cut = maxLength;
    // Look back at most three bytes for the lead byte of a sequence that the
    // cut would split.
    for (std::size_t back = 1; back <= 3 && back <= cut; ++back) {
        const auto c = static_cast<unsigned char>(s[cut - back]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: keep looking
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) cut -= back;
        break;
    }
    return std::string(s.substr(0, cut));
}

std::optional<std::string> FindString(const std::string& path, std::string_view section,
                                      std::string_view key, std::size_t maxLength) {
    const auto parsed = Parse(path);
    if (!parsed) return std::nullopt;
    const SectionRange range = FindSection(parsed->text, parsed->lines, section);
    if (!range.found) return std::nullopt;
    // The key is trimmed so that " k " finds k. The match ignores ASCII case, and the first
    // matching entry in the range wins.
    const std::string_view wanted = TrimBlanks(key);
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Line& line = parsed->lines[i];
        if (line.kind == LineKind::Entry && SameName(NameOf(parsed->text, line), wanted))
            return CutToLength(ValueOf(parsed->text, line), maxLength);
    }
    return std::nullopt;
}

std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t maxLength) {
    auto value = FindString(path, section, key, maxLength);
    // The default is cut by the same rule, so a caller never gets more than maxLength bytes,
    // whichever way the answer comes.
    return value ? std::move(*value) : CutToLength(defaultValue, maxLength);
}

std::vector<std::string> SectionNames(const std::string& path) {
    std::vector<std::string> names;
    const auto parsed = Parse(path);
    if (!parsed) return names;
    std::unordered_set<std::string> seen;  // folded: linear in the number of sections
    for (const Line& line : parsed->lines) {
        if (line.kind != LineKind::Section) continue;
        const std::string_view name = NameOf(parsed->text, line);
        // Deduplicating on the folded name keeps the first spelling: "[Main]" followed by "[MAIN]"
        // lists only "Main".
        if (seen.insert(FoldedName(name)).second) names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> KeysOf(const std::string& path, std::string_view section) {
    std::vector<std::string> keys;
    // Built on ReadSection, so only the first matching section counts, and repeated keys collapse
    // to their first spelling in the same way.
    const auto entries = ReadSection(path, section);
    if (!entries) return keys;
    std::unordered_set<std::string> seen;
    for (const Entry& entry : *entries) {
        if (seen.insert(FoldedName(entry.key)).second) keys.push_back(entry.key);
    }
    return keys;
}

std::optional<std::vector<Entry>> ReadSection(const std::string& path, std::string_view section) {
    const auto parsed = Parse(path);
    if (!parsed) return std::nullopt;
    const SectionRange range = FindSection(parsed->text, parsed->lines, section);
    if (!range.found) return std::nullopt;
    // A section with no entries gives an empty list, which stays distinct from nullopt for a
    // missing section.
    std::vector<Entry> entries;
    for (std::size_t i = range.first; i < range.last; ++i) {
        const Line& line = parsed->lines[i];
        if (line.kind == LineKind::Entry)
            entries.push_back({std::string(NameOf(parsed->text, line)), std::string(ValueOf(parsed->text, line))});
    }
    return entries;
}

} // namespace profile
