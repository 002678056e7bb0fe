// The built rvctl as a child process: Ctrl-C or SIGTERM while it waits on a
// meter that never answers ends it within a moment, not after the 20 s
// time-out; and files planted as the LAN resource list never hold it up.
#include "platform/visa/transports/TransportFixtures.h"
#include "sim/rvsim/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using rvsim_test::ChildProcess;
using testing_support::ScopedEnv;
using testing_support::TempFolder;
using transport_test::LoopbackPeer;

// Whether the process has a handler of its own for the signal (its SigCgt
// mask in /proc), that is, whether rvctl is past its start.
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

struct SignalCase {
    const char* name;
    std::vector<std::string> args;  // "@peer" stands for a LAN meter that never answers
    int signal;
    const char* message;             // a line of the error stream that says why it stopped
};

class RvctlSignal : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override {
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());  // "rvctl log" keeps its record below here
    }
    void TearDown() override { std::filesystem::current_path(saved); }

    TempFolder dir;
    std::filesystem::path saved;
    ScopedEnv silentBench{"RV_VISA_SIM", "RV-7310,gpib=9,silent"};
    ScopedEnv noLanFile{"XDG_CONFIG_HOME", dir.path()};
};

TEST_P(RvctlSignal, EndsAWaitOnASilentMeterAtOnce) {
    std::atomic<bool> asked{false};
    LoopbackPeer peer([&](int fd) {
        std::string line;
        while (LoopbackPeer::readLine(fd, &line)) asked = true;  // never answers
    });
    std::vector<std::string> args = GetParam().args;
    for (auto& a : args)
        if (a == "@peer") a = peer.resource();

    ChildProcess rvctl(RVCTL_PATH, args);
    ASSERT_TRUE(rvctl.started());
    // Let it reach the wait: its handler is in place (a signal before that
    // would end it by the default action), and the LAN meter has seen the
    // first line. A signal that comes just before a wait still ends it.
    const bool lan = std::find(args.begin(), args.end(), peer.resource()) != args.end();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!(catches(rvctl.pid(), GetParam().signal) && (asked || !lan)) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(catches(rvctl.pid(), GetParam().signal)) << "rvctl did not start";
    std::this_thread::sleep_for(300ms);
    rvctl.signal(GetParam().signal);

    const auto status = rvctl.waitExit(3s);
    ASSERT_TRUE(status) << "still waiting on the meter after the signal";
    EXPECT_EQ(*status, 128 + GetParam().signal);
    // A handled stop, not the default action of the signal.
    EXPECT_NE(rvctl.rest(true).find(GetParam().message), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Commands, RvctlSignal, ::testing::Values(
    SignalCase{"LogCtrlC", {"log", "GPIB0::9::INSTR", "--record", "7", "--count", "5"}, SIGINT,
               "rvctl: interrupted; every reading committed so far stays in record 7"},
    SignalCase{"QueryCtrlC", {"query", "GPIB0::9::INSTR", "read?"}, SIGINT, "rvctl: interrupted"},
    SignalCase{"ListTerm", {"list"}, SIGTERM, "rvctl: interrupted"},
    SignalCase{"LanQueryCtrlC", {"query", "@peer", "read?"}, SIGINT, "rvctl: interrupted"},
    SignalCase{"LanLogTerm", {"log", "@peer", "--record", "3", "--count", "5"}, SIGTERM,
               "rvctl: interrupted; every reading committed so far stays in record 3"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlantedList {
    const char* name;
    void (*plant)(const std::string& path);
    const char* problem;
};

class RvctlPlantedResourceList : public ::testing::TestWithParam<PlantedList> {};

TEST_P(RvctlPlantedResourceList, IsReportedAndNeverHoldsUpTheListing) {
    TempFolder config;
    std::filesystem::create_directories(config.path() + "/rvdesk");
    const std::string path = config.path() + "/rvdesk/resources";
    GetParam().plant(path);
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    ScopedEnv bench("RV_VISA_SIM", "RV-7320,usb=P1");

    ChildProcess rvctl(RVCTL_PATH, {"list"});
    ASSERT_TRUE(rvctl.started());
    const auto status = rvctl.waitExit(10s);
    ASSERT_TRUE(status) << "rvctl list is stuck on the resource list";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(rvctl.rest(false), "RV-7320-USBTMC-P1\n");
    EXPECT_EQ(rvctl.rest(true), "rvctl: " + path + ": " + GetParam().problem + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, RvctlPlantedResourceList, ::testing::Values(
    PlantedList{"Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "is a FIFO, not a regular file"},
    PlantedList{"LinkToDevZero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                "is a character device, not a regular file"},
    PlantedList{"Huge",
                [](const std::string& p) {
                    std::ofstream(p) << "TCPIP0::10.0.0.1::5025::SOCKET\n";
                    std::filesystem::resize_file(p, 3u << 20);
                },
                "is larger than 1048576 bytes; it is not read"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
