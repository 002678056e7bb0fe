#pragma once
#include <string>
#include <string_view>

namespace desk {

// The text of a meter's line in a device list, made from its resource name and
// its "*IDN?" reply: model, bus and the serial number (USB), primary address
// (GPIB) or host (LAN), e.g. "RV-7320-USBTMC-ABC123", "RV-7310-GPIB-7",
// "RV-7310-LAN-192.168.0.9". Never reads past the end of either text.
std::string MakeDeviceLabel(std::string_view resourceName, std::string_view identity);

// A meter whose identity (or device-list label) names the RV-7310 is one;
// every other listed meter is treated as an RV-7320.
bool IsRv7310(std::string_view identityOrLabel);

// Whether an identity reply names one of the supported meters after its
// first character (an identity starts with the maker's name).
bool IsSupportedIdentity(std::string_view identity);

} // namespace desk
