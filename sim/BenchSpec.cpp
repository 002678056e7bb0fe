/*
 * Turns a bench description into the list of simulated instruments. The text is cut into meter
 * entries at semicolons and line ends, and each entry into comma fields. The first field picks the
 * model; the rest are key=value options or bare fault flags, applied in order to a
 * SimulatedInstrument. Each meter then gets a resource name from its bus. The first bad option or
 * repeated name ends parsing with an error and an empty list.
 */
#include "sim/BenchSpec.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <unordered_set>

namespace sim {

namespace {

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Keeps empty pieces and always returns at least one, so fields[0] exists for every entry: "a;;b"
// gives "a", "" and "b".
std::vector<std::string> split(const std::string& s, const std::string& separators) {
    std::vector<std::string> out;
    std::string current;
    for (char c : s) {
        if (separators.find(c) != std::string::npos) {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.push_back(current);
    return out;
}

// Accepts decimal only, and the whole string must parse: "", "+5" and "12ms" all give nullopt.
std::optional<long long> number(const std::string& s) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

bool validSerial(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// Any model other than the two known ones uses product id 0x0100.
unsigned productId(Model model) {
    switch (model) {
    case Model::RV7310: return 0x7310;
    case Model::RV7320: return 0x7320;
    case Model::Foreign: break;
    }
    return 0x0100;
}

// For example, gpib=7 gives GPIB0::7::INSTR, and an RV-7320 with usb=SIM20001 gives
// USB0::0x5256::0x7320::SIM20001::INSTR.
std::string makeResourceName(const SimulatedInstrument& inst) {
    char buf[128];
    if (inst.bus == Bus::Gpib) {
        std::snprintf(buf, sizeof buf, "GPIB0::%d::INSTR", inst.gpibAddress);
    } else {
        std::snprintf(buf, sizeof buf, "USB0::0x%04X::0x%04X::%s::INSTR", kSimVendorId,
                      productId(inst.meter.model), inst.meter.serial.c_str());
    }
    return buf;
}

} // namespace

const char* defaultBenchSpec() {
    return "RV-7320,usb=SIM20001,scanner=20;"
           "RV-7310,usb=SIM10001;"
           "SG-100,gpib=3;"
           "RV-7310,gpib=7";
}

BenchParseResult parseBenchSpec(const std::string& text) {
    BenchParseResult result;
    std::unordered_set<std::string> names;
    // Counts only non-empty entries, so blank lines and doubled separators do not shift the
    // numbering.
    int index = 0;
    for (const auto& rawEntry : split(text, ";\n")) {
        const std::string entry = trim(rawEntry);
        if (entry.empty()) continue;
        ++index;
        auto fields = split(entry, ",");
        SimulatedInstrument inst;
        const std::string model = trim(fields[0]);
        if (model == "RV-7310") inst.meter.model = Model::RV7310;
        else if (model == "RV-7320") inst.meter.model = Model::RV7320;
        else {
            inst.meter.model = Model::Foreign;
            inst.meter.maker = "ACME";  // another maker's SCPI instrument
        }
        char serial[32];
        // The default serial follows that count, so the third meter gets SIM00003 unless usb=
        // names another; the seed defaults to the same number.
        std::snprintf(serial, sizeof serial, "SIM%05d", index);
        inst.meter.serial = serial;
        inst.meter.seed = static_cast<std::uint64_t>(index);

        // Discards meters already accepted, so a failed parse yields only the error; each caller
        // returns what this gives.
        auto fail = [&](const std::string& why) {
            result.instruments.clear();
            result.error = "simulated meter " + std::to_string(index) + " (" + entry + "): " + why;
            return result;
        };
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const std::string field = trim(fields[i]);
            const auto eq = field.find('=');
            const std::string key = trim(field.substr(0, eq));
            // A field without '=' has an empty value, so a bare "usb" or "gpib" is refused.
            const std::string value = eq == std::string::npos ? "" : trim(field.substr(eq + 1));
            const auto n = number(value);
            if (key == "usb") {
                if (!validSerial(value)) return fail("bad serial number \"" + value + "\"");
                // Options apply in order: with both usb= and gpib=, the later one picks the bus,
                // but a serial from usb= is kept.
                inst.bus = Bus::Usb;
                inst.meter.serial = value;
            } else if (key == "gpib") {
                if (!n || *n < 0 || *n > 30) return fail("GPIB address must be 0 to 30");
                inst.bus = Bus::Gpib;
                inst.gpibAddress = static_cast<int>(*n);
            } else if (key == "scanner") {
                // 0 is also accepted for any model and sets zero scanner channels.
                if (!n || (*n != 0 && *n != 10 && *n != 20)) return fail("scanner must be 10 or 20");
                if (inst.meter.model != Model::RV7320 && *n != 0) return fail("only an RV-7320 takes a scanner card");
                inst.meter.scannerChannels = static_cast<int>(*n);
            } else if (key == "maker") {
                if (value.empty() || value.find_first_of(",\"") != std::string::npos) return fail("bad maker");
                inst.meter.maker = value;
            } else if (key == "seed") {
                if (!n || *n < 0) return fail("bad seed");
                inst.meter.seed = static_cast<std::uint64_t>(*n);
            } else if (key == "delay") {
                if (!n || *n < 0 || *n > 600000) return fail("delay must be 0 to 600000 ms");
                inst.faults.replyDelay = std::chrono::milliseconds(*n);
            } else if (key == "drop") {
                if (!n || *n < 1) return fail("drop must be a positive number of lines");
                inst.faults.dropAfter = static_cast<int>(*n);
            } else if (key == "silent" && eq == std::string::npos) {
                inst.faults.silent = true;
            } else if (key == "garbage" && eq == std::string::npos) {
                inst.faults.garbage = true;
            } else if (key == "long" && eq == std::string::npos) {
                inst.faults.overlong = true;
            } else {
                return fail("unknown option \"" + field + "\"");
            }
        }
        inst.resourceName = makeResourceName(inst);
        // Two GPIB meters at one address, or two USB meters with the same model and serial, would
        // share a name, so the second is refused.
        if (!names.insert(inst.resourceName).second) return fail("two meters at " + inst.resourceName);
        result.instruments.push_back(std::move(inst));
    }
    return result;
}

} // namespace sim
