/*
 * Collects LAN resource names from the user's resource file and then from RV_VISA_RESOURCES. Each
 * entry is checked with the resource-name parser and kept in its canonical spelling. One set of
 * keys spans both sources, so a repeat is dropped and the first occurrence keeps its place.
 * Unusable entries become notes that say where they came from. socketAddress checks that a SOCKET
 * name carries a host and a port in range, and the entry check reuses it.
 */
#include "platform/visa/backends/LanResources.h"

#include "platform/profile/RegularFile.h"
#include "platform/visa/ResourceName.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <unordered_set>

namespace visa::backends {

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    // For example, "  a b \r" gives "a b". Input that is only whitespace gives an empty string.
    return s.substr(first, last - first + 1);
}

// The file holds a few names; anything larger is not a resource list.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Adds one entry; returns a note when it cannot be used.
std::string addEntry(const std::string& entry, LanResources& out, std::unordered_set<std::string>& seen) {
    const auto parsed = parseResourceName(entry);
    if (!parsed) return "\"" + entry + "\" is not a VISA resource name";
    if (parsed->interfaceType != "TCPIP") return "\"" + entry + "\" is not a LAN (TCPIP) resource";
    const std::string name = parsed->canonical();
    // Both outputs are null, so the call only validates.
    if (parsed->resourceClass == "SOCKET" && !socketAddress(name, nullptr, nullptr))
        return "\"" + entry + "\" needs a host and a port from 1 to 65535";
    // Repeats are judged by resourceKey but stored as the canonical name, and a repeat is dropped
    // without a note.
    if (seen.insert(resourceKey(name)).second) out.names.push_back(name);
    return {};
}

void readFile(const std::string& path, LanResources& out, std::unordered_set<std::string>& seen) {
    // Only a plain file is read: a FIFO would hold the search for ever and a
    // link to a device could feed it without end.
    const auto file = profile::ReadRegularFile(path, kMaxFileBytes);
    if (!file.ok()) {
        // When ok() is false, a note is added only if there is problem text; otherwise the file is
        // skipped quietly.
        if (!file.problem.empty()) out.problems.push_back(file.problem);
        return;
    }
    std::istringstream in(file.bytes);
    std::string line;
    // Every line is counted, blank or comment, so the numbers in notes match the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Text from '#' on is cut before trimming; for example, "TCPIP::h::5025::SOCKET # bench"
        // keeps the name, and a comment-only line becomes empty.
        const std::string entry = trim(line.substr(0, line.find('#')));
        if (entry.empty()) continue;
        const std::string why = addEntry(entry, out, seen);
        if (!why.empty()) out.problems.push_back(path + " line " + std::to_string(number) + ": " + why);
    }
}

void readEnvironment(LanResources& out, std::unordered_set<std::string>& seen) {
    const char* text = std::getenv("RV_VISA_RESOURCES");
    if (!text) return;
    std::string entry;
    const std::string all(text);
    // Runs to size() inclusive so the last entry is flushed without a trailing separator; for
    // example, "A;B" yields A at i=1 and B at i=3.
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != ';' && all[i] != '\n') {
            entry += all[i];
            continue;
        }
        const std::string trimmed = trim(entry);
        entry.clear();
        // Empty pieces, from ";;" or a trailing ";", are skipped.
        if (trimmed.empty()) continue;
        const std::string why = addEntry(trimmed, out, seen);
        if (!why.empty()) out.problems.push_back("RV_VISA_RESOURCES: " + why);
    }
}

} // namespace

std::string lanResourceFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when it is an absolute path; otherwise HOME is tried.
    if (config && *config == '/') return std::string(config) + "/rvdesk/resources";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/rvdesk/resources";
    return {};
}

LanResources readLanResources() {
    LanResources out;
    std::unordered_set<std::string> seen;
    const std::string file = lanResourceFile();
    if (!file.empty()) readFile(file, out, seen);
    readEnvironment(out, seen);
    return out;
}

bool socketAddress(const std::string& resourceName, std::string* host, int* port) {
    const auto parsed = parseResourceName(resourceName);
    // Needs exactly two fields, host and port.
    if (!parsed || parsed->interfaceType != "TCPIP" || parsed->resourceClass != "SOCKET" || parsed->fields.size() != 2)
        return false;
    const std::string& digits = parsed->fields[1];
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The field must be entirely digits from 1 to 65535, so "0", "70000" and "80a" fail.
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < 1 || value > 65535) return false;
    // Outputs are optional and written only after every check passes, so a rejected name leaves
    // them untouched.
    if (host) *host = parsed->fields[0];
    if (port) *port = value;
    return true;
}

} // namespace visa::backends
