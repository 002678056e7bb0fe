#pragma once
// Instruments for the console tests: simulated meters in-process, and a LAN
// instrument played by a loopback peer whose replies the test chooses (a reply
// of exactly 1024 bytes, a long one, the length of what was sent).
#include "desk/tools/ConsoleSession.h"
#include "platform/visa/Backends.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "platform/visa/transports/TransportFixtures.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tools_test {

inline constexpr std::uint32_t kShortTimeoutMs = 300;

// The loopback instrument's answers, one per line received.
inline void AnswerLikeAnInstrument(int fd) {
    using transport_test::LoopbackPeer;
    std::string line;
    while (LoopbackPeer::readLine(fd, &line)) {
        if (line == "*IDN?") LoopbackPeer::sendAll(fd, "OTHERMAKER,SCOPE-9,SN77,1.0\n");
        else if (line == "BLOCK?") LoopbackPeer::sendAll(fd, std::string(1023, 'b') + "\n");  // 1024 bytes
        else if (line == "BLOCK2?") LoopbackPeer::sendAll(fd, std::string(2047, 'b') + "\n");  // 2048 bytes
        else if (line == "LONG?") LoopbackPeer::sendAll(fd, std::string(5000, 'l') + "\n");
        else if (line == "CUT?") {  // a reply that stalls past the time-out, its rest coming late
            LoopbackPeer::sendAll(fd, "+1.2345");
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * kShortTimeoutMs));
            LoopbackPeer::sendAll(fd, "6789E+00\n");
        }
        else if (line.rfind("LEN? ", 0) == 0) LoopbackPeer::sendAll(fd, std::to_string(line.size()) + "\n");
        // "L0", "*RST" and everything else: no reply
    }
}

class ConsoleOnBench : public ::testing::Test {
protected:
    void SetUp() override { visa::installBackend(std::make_shared<visa::backends::TcpipBackend>()); }
    void TearDown() override {
        visa::removeBackend("tcpip");
        sim::installSimulatedBench("");
    }
    // Simulated meters from `bench`, plus the loopback instrument when asked for.
    void installBench(const std::string& bench, bool withLanInstrument = false) {
        std::string error;
        backend = sim::installSimulatedBench(bench, &error);
        ASSERT_NE(backend, nullptr) << error;
        if (withLanInstrument) {
            peer = std::make_unique<transport_test::LoopbackPeer>(AnswerLikeAnInstrument);
            lanList.emplace("RV_VISA_RESOURCES", peer->resource());
        }
    }
    static desk::LinkOptions consoleOptions() {
        desk::LinkOptions options = desk::tools::ConsoleLinkOptions();
        options.timeoutMs = kShortTimeoutMs;
        return options;
    }

    testing_support::TempFolder config;
    testing_support::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
    testing_support::ScopedEnv noLanList{"RV_VISA_RESOURCES", std::nullopt};
    std::optional<testing_support::ScopedEnv> lanList;
    std::shared_ptr<sim::SimBackend> backend;
    std::unique_ptr<transport_test::LoopbackPeer> peer;
};

} // namespace tools_test
