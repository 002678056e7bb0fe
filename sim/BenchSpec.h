#pragma once
// A simulated bench: which meters exist, on which bus, with which options.
// Written as text so it can come from the environment (RV_VISA_SIM):
//
//   RV-7320,usb=SIM20001,scanner=20;RV-7310,gpib=7,delay=50
//
// Meters are separated by ";" or line ends. The first field is the model
// ("RV-7310", "RV-7320"; anything else is an unsupported instrument), then
// options: usb=SERIAL or gpib=ADDRESS (the bus; default usb with a made-up
// serial), scanner=10|20, maker=NAME, seed=N, and the faults delay=MS,
// silent, drop=N, garbage, long.
#include "sim/Faults.h"
#include "sim/model/Meter.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class Bus { Usb, Gpib };

struct SimulatedInstrument {
    MeterConfig meter;
    Bus bus = Bus::Usb;
    int gpibAddress = 0;
    Faults faults;
    std::string resourceName;  // filled by parseBenchSpec
};

struct BenchParseResult {
    std::vector<SimulatedInstrument> instruments;
    std::string error;  // empty when the text was understood
};

BenchParseResult parseBenchSpec(const std::string& text);

// The bench `--simulate` starts with: an RV-7320 with a 20-channel card and an
// RV-7310 on USB, an unsupported instrument and an RV-7310 on GPIB.
const char* defaultBenchSpec();

// USB vendor id the simulated instruments use (made up; no maker owns it).
constexpr unsigned kSimVendorId = 0x5256;

} // namespace sim
