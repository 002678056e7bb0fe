#pragma once
// A simulated meter as the stand-in libraries present it: the bytes written
// to it are executed, and a read waits in real time for the next reply.
#include "sim/BenchSpec.h"
#include "sim/MeterEndpoint.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace standin {

using Clock = sim::MeterEndpoint::Clock;

struct Device {
    std::string resourceName;
    int gpibAddress = 0;
    sim::Bus bus = sim::Bus::Usb;
    std::shared_ptr<sim::Meter> meter;
    sim::Faults faults;
};

// The meters of a bench text (see sim/BenchSpec.h) read from `variable`.
inline std::vector<Device> benchFrom(const char* variable) {
    std::vector<Device> devices;
    const char* text = std::getenv(variable);
    if (!text) return devices;
    for (auto& inst : sim::parseBenchSpec(text).instruments)
        devices.push_back({inst.resourceName, inst.gpibAddress, inst.bus, std::make_shared<sim::Meter>(inst.meter),
                           inst.faults});
    return devices;
}

enum class ReadEnd { Complete, Partial, TimedOut, Dropped };

// Takes up to `count` bytes of the front reply, waiting for it until `deadline`.
inline ReadEnd takeReply(sim::MeterEndpoint& endpoint, char* out, std::size_t count, std::size_t* got,
                         Clock::time_point deadline) {
    *got = 0;
    if (endpoint.dropped()) return ReadEnd::Dropped;
    const std::string* reply = endpoint.readyReply(Clock::now());
    if (!reply) {
        const auto readyAt = endpoint.nextReadyAt();
        if (!readyAt || *readyAt > deadline) {
            std::this_thread::sleep_until(deadline);
            return ReadEnd::TimedOut;
        }
        std::this_thread::sleep_until(*readyAt);
        reply = endpoint.readyReply(*readyAt);
        if (!reply) return ReadEnd::TimedOut;
    }
    const std::size_t n = std::min(count, reply->size());
    std::memcpy(out, reply->data(), n);
    const bool complete = n == reply->size();
    endpoint.consume(n);
    *got = n;
    return complete ? ReadEnd::Complete : ReadEnd::Partial;
}

} // namespace standin
