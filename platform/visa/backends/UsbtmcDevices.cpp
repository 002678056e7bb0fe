/*
 * Lists the instruments the usbtmc driver exposes and maps resource names back to them. scanUsbtmc
 * collects the usbtmcN nodes, orders them by number, reads each one's USB ids and serial from
 * sysfs, checks access and formats a USB0 resource name. Nodes without ids are reported as
 * problems instead. findUsbtmc parses a name and returns a pointer into a finished scan's vector,
 * so that scan must stay alive and unchanged while the pointer is used.
 */
#include "platform/visa/backends/UsbtmcDevices.h"

#include "platform/visa/backends/DeviceAccess.h"

#include "platform/visa/ResourceName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <strings.h>
#include <unistd.h>

namespace visa::backends {

namespace {

// Returns nullopt when the file cannot be opened or is empty; trailing carriage returns, spaces
// and tabs are stripped.
std::optional<std::string> readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line;
}

// Accepts one to four hex digits, as sysfs writes ids (for example "1a2b" gives 0x1A2B). Longer
// text or any non-hex character gives nullopt.
std::optional<unsigned> readHexId(const std::string& path) {
    const auto text = readLine(path);
    if (!text || text->empty() || text->size() > 4) return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text->c_str(), &end, 16);
    if (*end != '\0') return std::nullopt;
    return static_cast<unsigned>(v);
}

// "usbtmc12" -> 12; -1 for names that are not usbtmc nodes.
int nodeNumber(const char* name) {
    if (std::strncmp(name, "usbtmc", 6) != 0 || name[6] == '\0') return -1;
    int n = 0;
    for (const char* p = name + 6; *p; ++p) {
        // The bound is checked before multiplying, so n never nears int overflow, and a name such
        // as "usbtmc1x" is refused.
        if (*p < '0' || *p > '9' || n > 100000) return -1;
        n = n * 10 + (*p - '0');
    }
    return n;
}

// A serial number that fits between the "::" of a resource name.
bool usableSerial(const std::string& s) {
    // Allows printable ASCII only, with no spaces or colons and at most 64 characters; otherwise
    // the caller falls back to the node name.
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 0x7F && c != ':'; });
}

std::optional<unsigned> parseId(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // Base 0 accepts "0x1AB1", decimal "6833" or a leading-zero octal, and all three match the
    // same device id.
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFF) return std::nullopt;
    return static_cast<unsigned>(v);
}

} // namespace

UsbtmcScan scanUsbtmc(const std::string& devRoot, const std::string& sysRoot) {
    UsbtmcScan scan;
    DIR* dir = ::opendir(devRoot.c_str());
    if (!dir) return scan;
    std::vector<std::pair<int, std::string>> nodes;
    while (const dirent* entry = ::readdir(dir)) {
        const int n = nodeNumber(entry->d_name);
        if (n >= 0) nodes.emplace_back(n, entry->d_name);
    }
    ::closedir(dir);
    // Sorting by number puts usbtmc2 before usbtmc10, which a sort by name would not.
    std::sort(nodes.begin(), nodes.end());

    for (const auto& [number, name] : nodes) {
        UsbtmcDevice device;
        device.node = devRoot + "/" + name;
        // The sysfs entry links to the USB interface; its parent directory is the USB device that
        // holds the identity files.
        const std::string usbDevice = sysRoot + "/class/usbmisc/" + name + "/device/..";
        const auto vendor = readHexId(usbDevice + "/idVendor");
        const auto product = readHexId(usbDevice + "/idProduct");
        if (!vendor || !product) {
            scan.problems.push_back(device.node + ": the kernel gives no USB vendor and product id for it in " +
                                    sysRoot + "/class/usbmisc/" + name + "; it is left out");
            continue;
        }
        device.vendorId = *vendor;
        device.productId = *product;
        const auto serial = readLine(usbDevice + "/serial");
        // A node with no usable serial is named by its node name, for example
        // USB0::0x1234::0x5678::usbtmc0::INSTR.
        device.serial = serial && usableSerial(*serial) ? *serial : name;

        char id[64];
        std::snprintf(id, sizeof id, "USB 0x%04X:0x%04X", device.vendorId, device.productId);
        // A node this user cannot open is still listed, but with permitted set to false and a
        // problem line explaining why.
        if (const auto reason = NodeAccessDenied(device.node)) {
            scan.problems.push_back(UsbtmcAccessProblem(device.node, std::string(id) + " " + device.serial, *reason));
            device.permitted = false;
        }
        char resource[160];
        std::snprintf(resource, sizeof resource, "USB0::0x%04X::0x%04X::%s::INSTR", device.vendorId, device.productId,
                      device.serial.c_str());
        device.resourceName = resource;
        scan.devices.push_back(std::move(device));
    }
    return scan;
}

const UsbtmcDevice* findUsbtmc(const UsbtmcScan& scan, const std::string& resourceName) {
    const auto parsed = parseResourceName(resourceName);
    // Only board 0 matches, because every scanned device is named USB0.
    if (!parsed || parsed->interfaceType != "USB" || parsed->resourceClass != "INSTR" || parsed->board != 0) return nullptr;
    // vendor, product, serial and an optional interface number
    if (parsed->fields.size() != 3 && parsed->fields.size() != 4) return nullptr;
    const auto vendor = parseId(parsed->fields[0]);
    const auto product = parseId(parsed->fields[1]);
    if (!vendor || !product) return nullptr;
    // The first device whose ids match and whose serial matches without regard to case wins.
    for (const auto& d : scan.devices)
        if (d.vendorId == *vendor && d.productId == *product && ::strcasecmp(d.serial.c_str(), parsed->fields[2].c_str()) == 0)
            return &d;
    return nullptr;
}

} // namespace visa::backends
