// LAN instruments come from the user's resource file and RV_VISA_RESOURCES,
// are matched by searches like any resource, and join the desktop's
// discovery after the USB and GPIB meters.
#include "TransportFixtures.h"

#include "desk/link/InstrumentLink.h"
#include "platform/visa/Backends.h"
#include "platform/visa/backends/LanResources.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace visa;
using namespace transport_test;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

// Each test gets the TCPIP backend, XDG_CONFIG_HOME pointed at a fresh folder and
// RV_VISA_RESOURCES unset, so only names the test supplies are seen; sim is also removed because
// one test installs a simulated bench.
class LanDiscovery : public ::testing::Test {
protected:
    void SetUp() override { installBackend(std::make_shared<backends::TcpipBackend>()); }
    void TearDown() override {
        removeBackend("tcpip");
        removeBackend("sim");
    }

    TempFolder config;
    // Declared after config, whose path it reads, so config is constructed first.
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path()};
    ScopedEnv extra{"RV_VISA_RESOURCES", std::nullopt};

    // Writes the resource file at base/rvdesk/resources, replacing any earlier content.
    void writeResourceFile(const std::string& base, const std::string& text) {
        std::filesystem::create_directories(base + "/rvdesk");
        std::ofstream(base + "/rvdesk/resources") << text;
    }
};

TEST_F(LanDiscovery, FileAndEnvironmentNamesAreSearchedWithoutTouchingTheNetwork) {
    // The peer counts accepted connections, which lets the test show that searching never
    // connects.
    LoopbackPeer peer([](int) {});
    const std::string port = std::to_string(peer.port());
    // Comments, blank lines and leading spaces are skipped; the GPIB name, the unparseable line
    // and port 70000 each become a problem naming the file and line, not a listed name.
    writeResourceFile(config.path(),
                      "# bench LAN meters\n"
                      "\n"
                      "  TCPIP::127.0.0.1::" + port + "::SOCKET   # the one on the shelf\n"
                      "TCPIP0::192.0.2.7::inst0::INSTR\n"
                      "GPIB0::7::INSTR\n"
                      "not a name\n"
                      "TCPIP0::192.0.2.8::70000::SOCKET\n");
    // Entries are separated by ';' and may differ in case or carry a trailing newline; the
    // lower-case loopback entry repeats the file's and is listed only once.
    ScopedEnv env("RV_VISA_RESOURCES", "TCPIP0::192.0.2.9::5025::SOCKET; tcpip0::127.0.0.1::" + port + "::socket\n");

    // File names come before environment names, and each is listed in canonical form with board 0
    // and an upper-case class.
    EXPECT_EQ(search("TCPIP?*SOCKET"), (std::vector<std::string>{"TCPIP0::127.0.0.1::" + port + "::SOCKET",
                                                                 "TCPIP0::192.0.2.9::5025::SOCKET"}));
    EXPECT_EQ(search("TCPIP?*INSTR"), (std::vector<std::string>{"TCPIP0::192.0.2.7::inst0::INSTR"}));
    EXPECT_EQ(search("?*::192.0.2.9::?*"), (std::vector<std::string>{"TCPIP0::192.0.2.9::5025::SOCKET"}));

    const auto problems = lastSearchProblems();
    // All three problems come from the file; every environment entry is valid.
    ASSERT_EQ(problems.size(), 3u);
    const std::string file = config.path() + "/rvdesk/resources";
    EXPECT_EQ(problems[0], file + " line 5: \"GPIB0::7::INSTR\" is not a LAN (TCPIP) resource");
    EXPECT_EQ(problems[1], file + " line 6: \"not a name\" is not a VISA resource name");
    EXPECT_EQ(problems[2], file + " line 7: \"TCPIP0::192.0.2.8::70000::SOCKET\" needs a host and a port from 1 to 65535");
    EXPECT_EQ(peer.connectionsAccepted(), 0);
}

TEST_F(LanDiscovery, WithoutXdgConfigHomeTheFileIsReadFromHome) {
    TempFolder home;
    // With XDG_CONFIG_HOME unset, the file is read under HOME/.config instead.
    ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv homeEnv("HOME", home.path());
    writeResourceFile(home.path() + "/.config", "TCPIP0::10.0.0.5::5025::SOCKET\n");
    EXPECT_EQ(search("?*"), (std::vector<std::string>{"TCPIP0::10.0.0.5::5025::SOCKET"}));
    EXPECT_TRUE(lastSearchProblems().empty());
}

TEST_F(LanDiscovery, TheDesktopListsLanMetersAfterUsbAndGpib) {
    std::string error;
    // The USB and GPIB meters come from the simulated bench, the working LAN meter from a
    // simulator thread on a loopback port.
    ASSERT_NE(sim::installSimulatedBench("RV-7320,usb=U1;RV-7310,gpib=7", &error), nullptr) << error;
    RvsimThread rvsim;
    LoopbackPeer hangsUp([](int) {});  // takes the connection and closes it: no meter
    // Three LAN candidates: the simulator, an INSTR name with nothing listening, and a peer that
    // closes at once.
    ScopedEnv env("RV_VISA_RESOURCES",
                  rvsim.resource() + ";TCPIP0::127.0.0.1::inst0::INSTR;" + hangsUp.resource());

    desk::InstrumentLink link;
    link.DiscoverMeters();
    EXPECT_EQ(link.deviceLabels(), (std::vector<std::string>{
        "RV-7320-USBTMC-U1", "RV-7310-GPIB-7", "RV-7310-LAN-127.0.0.1-" + std::to_string(rvsim.port())}));
    // Five candidates were tried, two from the bench and three LAN, but only three answered as
    // meters.
    EXPECT_EQ(link.candidateCount(), 5);
    ASSERT_EQ(link.deviceCount(), 3);
    EXPECT_EQ(link.devices()[2].identity, "RIVO,RV-7310,LAN7310,1.05");
    EXPECT_EQ(link.devices()[2].resourceName, rvsim.resource());
    // candidateIndex counts among all candidates: the LAN meter is third, after the USB and GPIB
    // ones.
    EXPECT_EQ(link.devices()[2].candidateIndex, 2);
    EXPECT_EQ(link.QueryMeter(2, "func?\n"), "VOLT");
}

TEST_F(LanDiscovery, ThousandsOfNamesWithRepeatsAreListedOnceInFileOrder) {
    constexpr int kNames = 4000;
    std::string text;
    // i/250 and i%250 give 16 groups of 250 hosts, so i = 3999 becomes 10.0.15.249.
    for (int i = 0; i < kNames; ++i) text += "TCPIP0::10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) + "::5025::SOCKET\n";
    // The same hosts again, in lower case without a board number, must collapse onto the first
    // spellings.
    for (int i = 0; i < kNames; ++i) text += "tcpip::10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) + "::5025::socket\n";
    writeResourceFile(config.path(), text);
    // Read straight from the file without a search, so duplicates must already be dropped by the
    // reader.
    const auto lan = backends::readLanResources();
    EXPECT_TRUE(lan.problems.empty());
    ASSERT_EQ(lan.names.size(), std::size_t{kNames});
    EXPECT_EQ(lan.names.front(), "TCPIP0::10.0.0.0::5025::SOCKET");
    EXPECT_EQ(lan.names.back(), "TCPIP0::10.0.15.249::5025::SOCKET");
    EXPECT_EQ(search("TCPIP?*SOCKET").size(), std::size_t{kNames});
}

} // namespace
