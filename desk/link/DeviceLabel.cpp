#include "desk/link/DeviceLabel.h"

#include <algorithm>
#include <cctype>

namespace desk {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The text between the first and the second comma; when a comma is missing,
// the rest of the text (or all of it when there is no comma at all).
std::string_view modelField(std::string_view identity) {
    const auto first = identity.find(',');
    if (first == std::string_view::npos) return identity;
    const auto rest = identity.substr(first + 1);
    return rest.substr(0, rest.find(','));
}

// The serial number field of a USB name. The fixed positions suit names with
// four-digit hexadecimal ids ("USB0::0x5256::0x7320::SERIAL::INSTR"); for any
// other shape the search positions are kept within the text and the end is
// never placed before the start.
std::string usbSerial(const std::string& name) {
    constexpr std::size_t kSearchFrom = 14;
    constexpr std::size_t kEndSearchFrom = 22;
    if (name.size() <= kSearchFrom) return {};
    const auto sep = name.find("::", kSearchFrom);
    if (sep == std::string::npos) return {};
    const std::size_t start = sep + 2;
    if (start >= name.size()) return {};
    const auto end = name.find("::", std::max(kEndSearchFrom, start));
    return end == std::string::npos ? name.substr(start) : name.substr(start, end - start);
}

// Host and port of "TCPIP[n]::host::port::SOCKET" or "TCPIP[n]::host[::device]::INSTR".
std::string lanPart(std::string_view name) {
    const auto first = name.find("::");
    if (first == std::string_view::npos) return {};
    auto rest = name.substr(first + 2);
    const auto hostEnd = rest.find("::");
    std::string host(rest.substr(0, hostEnd));
    if (hostEnd == std::string_view::npos) return host;
    rest = rest.substr(hostEnd + 2);
    const auto portEnd = rest.find("::");
    const auto port = rest.substr(0, portEnd);
    const bool isSocket = portEnd != std::string_view::npos && upper(rest.substr(portEnd + 2)) == "SOCKET";
    if (isSocket && port != "5025" && !port.empty()) return host + "-" + std::string(port);
    return host;
}

} // namespace

std::string MakeDeviceLabel(std::string_view resourceName, std::string_view identity) {
    std::string label = identity.empty() ? std::string("Unknow Manufacture") : upper(modelField(identity));
    const std::string name(resourceName);
    if (upper(name).rfind("TCPIP", 0) == 0) {
        label += "-LAN-" + lanPart(name);
    } else if (name.find("USB") != std::string::npos) {
        label += "-USBTMC-" + usbSerial(upper(name));
    } else if (name.find("GPIB") != std::string::npos) {
        const auto sep = name.find("::");
        label += "-GPIB-";
        if (sep != std::string::npos) label += name.substr(sep + 2, 2);
    }
    label.erase(std::remove(label.begin(), label.end(), ':'), label.end());
    return label;
}

bool IsRv7310(std::string_view identityOrLabel) {
    return identityOrLabel.find("RV-7310") != std::string_view::npos;
}

bool IsSupportedIdentity(std::string_view identity) {
    for (std::string_view model : {std::string_view("RV-7320"), std::string_view("RV-7310")}) {
        const auto at = identity.find(model);
        if (at != std::string_view::npos && at > 0) return true;
        // A later occurrence counts too when the first one sits at position 0.
        if (at == 0 && identity.find(model, 1) != std::string_view::npos) return true;
    }
    return false;
}

} // namespace desk
