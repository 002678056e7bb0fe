#pragma once
// The instruments the kernel's usbtmc driver has bound: each device node
// "<dev>/usbtmcN" with the USB identity sysfs gives for it
// ("<sys>/class/usbmisc/usbtmcN/device/.." holds idVendor, idProduct, serial).
#include <string>
#include <vector>

namespace visa::backends {

struct UsbtmcDevice {
    std::string node;            // the device node's path
    unsigned vendorId = 0;
    unsigned productId = 0;
    std::string serial;          // the device's serial number; the node's name when it has none
    std::string resourceName;    // "USB0::0xVVVV::0xPPPP::SERIAL::INSTR"
    bool permitted = true;       // this user may read and write the node
};

struct UsbtmcScan {
    std::vector<UsbtmcDevice> devices;    // in node-number order
    std::vector<std::string> problems;    // nodes that exist but cannot be used, and why
};

UsbtmcScan scanUsbtmc(const std::string& devRoot, const std::string& sysRoot);

// The present device a resource name denotes (vendor and product ids compared
// as numbers, the serial number without regard to case, a USB interface
// number accepted and not compared); nullptr when none.
const UsbtmcDevice* findUsbtmc(const UsbtmcScan& scan, const std::string& resourceName);

} // namespace visa::backends
