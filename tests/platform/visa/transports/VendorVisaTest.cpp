// A vendor VISA library (a stand-in built by the tests) answering searches
// and sessions, and the built-in transports stepping back from its buses.
#include "FakeUsbBus.h"
#include "TransportFixtures.h"

#include "platform/visa/Backends.h"
#include "platform/visa/backends/DefaultBackends.h"
#include "platform/visa/backends/GpibBackend.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "platform/visa/backends/UsbtmcBackend.h"
#include "platform/visa/backends/VendorVisaBackend.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using namespace visa;
using namespace transport_test;
using namespace std::chrono_literals;
using testing_support::ScopedEnv;

// Asks the library already mapped into the process how many sessions it holds, without loading it
// anew. RTLD_NOLOAD makes dlopen return null when the library isn't mapped. The result is -1 then,
// or when the symbol is absent. The dlclose drops only the reference this dlopen added.
int vendorSessionsOpen() {
    void* handle = ::dlopen(RV_STANDIN_VISA, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    auto f = handle ? reinterpret_cast<int (*)()>(::dlsym(handle, "standin_open_sessions")) : nullptr;
    const int n = f ? f() : -1;
    if (handle) ::dlclose(handle);
    return n;
}

// The vendor library first, then the built-in transports sharing its coverage,
// as the programs install them.
class VendorVisa : public ::testing::Test {
protected:
    // Sets the vendor bench variables first, then installs the four backends in the order the
    // tests expect: vendor library, tcpip, usbtmc, gpib. All four share one BusCoverage, so a bus
    // the library reports is not listed again by a built-in transport.
    void install(const std::string& vendorBench, const std::string& vendorSockets = "") {
        // The optionals keep both variables set until the fixture is destroyed. An empty
        // vendorSockets still sets the variable, to an empty list.
        benchEnv_.emplace("RV_STANDIN_VISA_BENCH", vendorBench);
        socketsEnv_.emplace("RV_STANDIN_VISA_SOCKETS", vendorSockets);
        std::string problem;
        auto library = backends::VendorVisa::load(RV_STANDIN_VISA, &problem);
        // An ASSERT failure here returns from install only, leaving the later backends
        // uninstalled. The test body then goes on and fails in its own checks.
        ASSERT_NE(library, nullptr) << problem;
        auto coverage = std::make_shared<backends::BusCoverage>();
        installBackend(std::make_shared<backends::VendorVisaBackend>(library, coverage));
        installBackend(std::make_shared<backends::TcpipBackend>(coverage));
        installBackend(std::make_shared<backends::UsbtmcBackend>(bus.devRoot(), bus.sysRoot(), coverage));
        std::string error;
        // The GPIB backend binds the library named by RV_STANDIN_GPIB, whose meters come from
        // builtInGpib.
        auto gpib = backends::LinuxGpib::load(RV_STANDIN_GPIB, &error);
        ASSERT_NE(gpib, nullptr) << error;
        installBackend(std::make_shared<backends::GpibBackend>(gpib, coverage));
    }
    // Removes by name each backend install may have added, so no backend carries over into the
    // next test.
    void TearDown() override {
        for (const char* name : {"vendor-visa", "tcpip", "usbtmc", "gpib"}) removeBackend(name);
    }

    FakeUsbBus bus;
    // Every test gets a built-in GPIB meter at address 4. This shows whether linux-gpib keeps the
    // GPIB bus or yields it to the vendor library.
    ScopedEnv builtInGpib{"RV_STANDIN_GPIB_BENCH", "RV-7310,gpib=4"};
    // Unsets the LAN list, so tcpip lists no sockets unless a test sets it.
    ScopedEnv noLan{"RV_VISA_RESOURCES", std::nullopt};
    std::optional<ScopedEnv> benchEnv_, socketsEnv_;
};

TEST_F(VendorVisa, TheLibraryAnswersForItsBusesAndTheOthersStayBuiltIn) {
    bus.addDevice(0, "5256", "7320", "KERNEL1");
    // The vendor bench holds two USB meters and no GPIB meter. USB is therefore claimed by the
    // library, and KERNEL1 drops out of the search.
    install("RV-7320,usb=VND1;SG-100,usb=VND2");
    // USB is the library's: the kernel's node is not listed twice under
    // another spelling. GPIB has nothing of the library's, so linux-gpib keeps it.
    EXPECT_EQ(search("?*INSTR"), (std::vector<std::string>{"USB0::0x5256::0x7320::VND1::INSTR",
                                                           "USB0::0x5256::0x0100::VND2::INSTR", "GPIB0::4::INSTR"}));

    VisaSession usb("USB0::0x5256::0x7320::VND1::INSTR", 2000);
    ASSERT_EQ(usb.openStatus, VI_SUCCESS);
    ViStatus st;
    // The serial VND1 shows that the session reached the library's meter and not the kernel node
    // with the same ids.
    EXPECT_EQ(usb.query("*IDN?", &st), "RIVO,RV-7320,VND1,1.05\n");
    EXPECT_EQ(st, VI_SUCCESS);
    VisaSession gpib("GPIB0::4::INSTR", 2000);
    EXPECT_EQ(gpib.query("*IDN?", &st), "RIVO,RV-7310,SIM00001,1.05\n");
}

TEST_F(VendorVisa, ABusTheLibraryServesIsLeftToItEntirely) {
    bus.addDevice(0, "5256", "7320", "KERNEL1");
    install("RV-7310,gpib=9");
    // Reversed ownership: the library holds GPIB, with address 9 only, while usbtmc keeps the
    // kernel USB node.
    EXPECT_EQ(search("?*INSTR"), (std::vector<std::string>{"GPIB0::9::INSTR", "USB0::0x5256::0x7320::KERNEL1::INSTR"}));
    ViSession rm = VI_NULL, vi = VI_NULL;
    viOpenDefaultRM(&rm);
    // GPIB0::4 answers on linux-gpib, but the bus is the library's, which has nothing there.
    EXPECT_EQ(viOpen(rm, "GPIB0::4::INSTR", 0, 0, &vi), VI_ERROR_RSRC_NFOUND);
    viClose(rm);
}

TEST_F(VendorVisa, ReadsInPiecesTimeOutsAndClear) {
    install("RV-7320,usb=VND1;RV-7310,usb=MUTE,silent");
    VisaSession s("USB0::0x5256::0x7320::VND1::INSTR", 2000);
    ViStatus st;
    ASSERT_EQ(s.write("*IDN?\n"), VI_SUCCESS);
    // A 5-byte read of a longer reply stops at the count with VI_SUCCESS_MAX_CNT, and the rest
    // stays queued. viClear drops that rest, so the next query gets its own reply.
    EXPECT_EQ(s.read(5, &st), "RIVO,");
    EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(viClear(s.vi), VI_SUCCESS);
    EXPECT_EQ(s.query("func?", &st), "\"VOLT\"\n");

    // The query on the meter marked silent must end in VI_ERROR_TMO after about 250 ms. The upper
    // bound of 1 s, well under the library's 2000 ms default, shows that the transport passed the
    // time-out on.
    VisaSession mute("USB0::0x5256::0x7310::MUTE::INSTR", 250);
    const auto took = timed([&] { mute.query("*IDN?", &st); });
    EXPECT_EQ(st, VI_ERROR_TMO);
    EXPECT_GE(took, 240ms);
    EXPECT_LT(took, 1s);
}

TEST_F(VendorVisa, SocketSessionsThroughTheLibraryEndAtTheLineFeed) {
    const std::string lan = "TCPIP0::10.1.2.3::5025::SOCKET";
    // No vendor meters and one LAN socket. The same name is also put in RV_VISA_RESOURCES, yet the
    // search must list it once.
    install("", lan);
    ScopedEnv listed("RV_VISA_RESOURCES", lan);
    EXPECT_EQ(search("TCPIP?*SOCKET"), (std::vector<std::string>{lan}));
    // The library reaches this socket; without the line feed as termination
    // character its read would only end at the time-out.
    VisaSession s(lan, 1000);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    std::string reply;
    const auto took = timed([&] { reply = s.query("*IDN?", &st); });
    EXPECT_EQ(reply, "RIVO,RV-7310,LAN0,1.05\n");
    EXPECT_EQ(st, VI_SUCCESS);
    // Under 500 ms against a 1000 ms time-out shows that the read ended at the line feed.
    EXPECT_LT(took, 500ms);
}

TEST_F(VendorVisa, ClosingTheManagerClosesTheLibrarysSessions) {
    install("RV-7320,usb=VND1");
    ViSession rm = VI_NULL, a = VI_NULL, b = VI_NULL;
    viOpenDefaultRM(&rm);
    ASSERT_EQ(viOpen(rm, "USB0::0x5256::0x7320::VND1::INSTR", 0, 0, &a), VI_SUCCESS);
    // Two opens of one resource make two library sessions.
    ASSERT_EQ(viOpen(rm, "USB0::0x5256::0x7320::VND1::INSTR", 0, 0, &b), VI_SUCCESS);
    EXPECT_EQ(vendorSessionsOpen(), 2);
    // Closing the manager must also end both sessions inside the library. A second close of the
    // same manager is then rejected.
    EXPECT_EQ(viClose(rm), VI_SUCCESS);
    EXPECT_EQ(vendorSessionsOpen(), 0);
    EXPECT_EQ(viClose(rm), VI_ERROR_INV_OBJECT);
}

TEST(VendorVisaLibrary, AMissingLibraryIsNoErrorUnlessItWasNamed) {
    std::string problem;
    {
        ScopedEnv none("RV_VISA_LIBRARY", std::nullopt);
        // Whether this loads anything depends on the machine, so only the empty problem text is
        // checked.
        backends::VendorVisa::loadFromEnvironment(&problem);  // whatever the machine has
        EXPECT_EQ(problem, "");
    }
    ScopedEnv named("RV_VISA_LIBRARY", "/nonexistent/libvisa.so.7");
    EXPECT_EQ(backends::VendorVisa::loadFromEnvironment(&problem), nullptr);
    // rfind at position 0 checks only the prefix; the loader's own reason that follows is left
    // unchecked.
    EXPECT_EQ(problem.rfind("VISA library /nonexistent/libvisa.so.7 cannot be loaded: ", 0), 0u) << problem;
    // The GPIB library loads but lacks the VISA symbols, which gives the second message.
    EXPECT_EQ(backends::VendorVisa::load(RV_STANDIN_GPIB, &problem), nullptr);
    EXPECT_EQ(problem, std::string("VISA library ") + RV_STANDIN_GPIB + " lacks entry points of the VISA standard");
}

// installDefaultBackends runs once per process; this is the one test that calls it.
TEST(DefaultBackends, InstalledOnceVendorLibraryFirst) {
    FakeUsbBus bus;
    ScopedEnv vendor("RV_VISA_LIBRARY", RV_STANDIN_VISA);
    ScopedEnv gpib("RV_GPIB_LIBRARY", RV_STANDIN_GPIB);
    ScopedEnv dev("RV_USBTMC_DEV_ROOT", bus.devRoot());
    ScopedEnv sys("RV_USBTMC_SYSFS_ROOT", bus.sysRoot());
    ScopedEnv vendorBench("RV_STANDIN_VISA_BENCH", "RV-7320,usb=VND1");
    ScopedEnv gpibBench("RV_STANDIN_GPIB_BENCH", "RV-7310,gpib=4");
    // Lists one LAN socket. tcpip serves it because the vendor bench has no sockets here.
    ScopedEnv noLan("RV_VISA_RESOURCES", "TCPIP0::10.0.0.9::5025::SOCKET");
    // K1 must not appear in the search: the vendor library's USB meter claims the USB bus.
    bus.addDevice(0, "5256", "7310", "K1");

    installDefaultBackends();
    const auto first = installedBackends();
    // A second call must change nothing: the same backend objects, compared as pointers.
    installDefaultBackends();
    const auto second = installedBackends();
    std::vector<std::string> names;
    for (const auto& b : first) names.push_back(b->name());
    EXPECT_EQ(names, (std::vector<std::string>{"vendor-visa", "tcpip", "usbtmc", "gpib"}));
    EXPECT_EQ(first, second);
    EXPECT_EQ(search("?*"), (std::vector<std::string>{"USB0::0x5256::0x7320::VND1::INSTR",
                                                      "TCPIP0::10.0.0.9::5025::SOCKET", "GPIB0::4::INSTR"}));
    // Removes what installDefaultBackends added, so other tests start with no backends.
    for (const auto& b : first) removeBackend(b->name());
}

} // namespace
