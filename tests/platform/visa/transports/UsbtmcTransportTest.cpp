// The usbtmc transport against a fake sysfs tree, with pseudo-terminals
// standing in for the device nodes.
#include "support/Unprivileged.h"
#include "FakeUsbBus.h"
#include "TransportFixtures.h"

#include "platform/visa/Backends.h"
#include "platform/visa/backends/UsbtmcBackend.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

using namespace visa;
using namespace transport_test;
using namespace std::chrono_literals;

// Builds a meter configuration for PtyMeter with only the model and serial set.
sim::MeterConfig meter(sim::Model model, const char* serial) {
    sim::MeterConfig c;
    c.model = model;
    c.serial = serial;
    return c;
}

// Each test gets a fresh fake bus and a usbtmc backend rooted in its device and sysfs directories.
// The backend is kept so tests can call `list` and `claims` directly.
class UsbtmcTransport : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_shared<backends::UsbtmcBackend>(bus.devRoot(), bus.sysRoot());
        installBackend(backend);
    }
    void TearDown() override { removeBackend("usbtmc"); }

    FakeUsbBus bus;
    std::shared_ptr<backends::UsbtmcBackend> backend;
};

TEST_F(UsbtmcTransport, NodesAreListedInNodeOrderWithTheirUsbIdentity) {
    bus.addDevice(10, "0957", "1a07", std::nullopt);  // a device without a serial number
    bus.addDevice(2, "5256", "7310", "SN10");
    bus.addDevice(0, "5256", "7320", "SN20");
    bus.addNode(3);                                   // no sysfs entry
    bus.addNode(4, "/nonexistent/usbtmc4");           // went away while we looked
    std::ofstream(bus.devRoot() + "/usbtmcx");        // not a usbtmc node name

    // Nodes come in numeric order (0, 2, 10), not text order, in which usbtmc10 would sort before
    // usbtmc2. The usbtmcx file causes no problem entry.
    const auto listing = backend->list();
    // A device without a serial takes its node name in that place, and the hex ids are written in
    // upper case.
    EXPECT_EQ(listing.names, (std::vector<std::string>{"USB0::0x5256::0x7320::SN20::INSTR",
                                                       "USB0::0x5256::0x7310::SN10::INSTR",
                                                       "USB0::0x0957::0x1A07::usbtmc10::INSTR"}));
    ASSERT_EQ(listing.problems.size(), 2u);  // usbtmc3 has no identity; usbtmc4 has no sysfs entry either
    // rfind at 0 checks only how the problem text begins.
    EXPECT_EQ(listing.problems[0].rfind(bus.devRoot() + "/usbtmc3: the kernel gives no USB vendor and product id", 0), 0u)
        << listing.problems[0];
}

TEST_F(UsbtmcTransport, ASessionTalksToTheMeterBehindTheNode) {
    PtyMeter pty(meter(sim::Model::RV7320, "SN20"));
    bus.addDevice(0, "5256", "7320", "SN20", pty.path());

    // The same device written with decimal ids, another case and an interface number.
    for (const char* name : {"USB0::0x5256::0x7320::SN20::INSTR", "usb0::21078::29472::sn20::0::INSTR"}) {
        // 21078 and 29472 are 0x5256 and 0x7320 in decimal, and "sn20" matches "SN20".
        VisaSession s(name, 2000);
        ASSERT_EQ(s.openStatus, VI_SUCCESS) << name;
        ViStatus st;
        EXPECT_EQ(s.query("*IDN?", &st), "RIVO,RV-7320,SN20,1.05\n") << name;
        EXPECT_EQ(st, VI_SUCCESS);
    }

    VisaSession s("USB0::0x5256::0x7320::SN20::INSTR", 2000);
    ASSERT_EQ(s.write("*IDN?\n"), VI_SUCCESS);
    ViStatus st;
    // A read of 5 ends on the count with MAX_CNT, and the rest of the reply stays for the next
    // read.
    EXPECT_EQ(s.read(5, &st), "RIVO,");
    EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(s.read(64, &st), "RV-7320,SN20,1.05\n");
    EXPECT_EQ(st, VI_SUCCESS);
}

TEST_F(UsbtmcTransport, ASilentMeterTimesOutAndAnUnpluggedOneIsLost) {
    sim::Faults silent;
    silent.silent = true;
    PtyMeter pty(meter(sim::Model::RV7310, "Q1"), silent);
    bus.addDevice(0, "5256", "7310", "Q1", pty.path());
    VisaSession s("USB0::0x5256::0x7310::Q1::INSTR", 200);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    const auto took = timed([&] { s.query("*IDN?", &st); });
    EXPECT_EQ(st, VI_ERROR_TMO);
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 1s);

    // After the hang-up, the read must see the closed node at once, not wait out the new 5 s
    // time-out.
    pty.hangUp();
    ASSERT_EQ(viSetAttribute(s.vi, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
    const auto lost = timed([&] { s.read(64, &st); });
    EXPECT_EQ(st, VI_ERROR_CONN_LOST);
    EXPECT_LT(lost, 2s);
}

TEST_F(UsbtmcTransport, OnlyPresentDevicesAreClaimed) {
    bus.addDevice(0, "5256", "7320", "SN20");
    EXPECT_TRUE(backend->claims("USB0::0x5256::0x7320::SN20::INSTR"));
    // Each name differs from the present device in one part: serial, product id, board number,
    // resource class, or interface type.
    for (const char* name : {"USB0::0x5256::0x7320::OTHER::INSTR", "USB0::0x5256::0x7310::SN20::INSTR",
                             "USB1::0x5256::0x7320::SN20::INSTR", "USB0::0x5256::0x7320::SN20::RAW",
                             "GPIB0::7::INSTR"})
        EXPECT_FALSE(backend->claims(name)) << name;
    ViSession rm = VI_NULL, vi = VI_NULL;
    viOpenDefaultRM(&rm);
    EXPECT_EQ(viOpen(rm, "USB0::0x5256::0x7320::OTHER::INSTR", 0, 0, &vi), VI_ERROR_RSRC_NFOUND);
    viClose(rm);
}

// A node the user may not open is reported with its path, USB identity and
// reason, and is not listed. File modes do not stop root, so as root the
// listing runs in a child process that has given up root for "nobody".
TEST_F(UsbtmcTransport, ANodeWithoutPermissionIsReportedNotListed) {
    // Node 0 is made 0600 and node 1 0666. When not root, node 0 goes to mode 0 so the current
    // user is shut out as well.
    const std::string node = bus.addDevice(0, "5256", "7320", "SN1");
    bus.addDevice(1, "5256", "7310", "SN2");
    ::chmod(node.c_str(), 0600);
    ::chmod((bus.devRoot() + "/usbtmc1").c_str(), 0666);
    if (::geteuid() != 0) ::chmod(node.c_str(), 0);

    // The child does both the listing and the open, then returns them as text for the parent to
    // compare; an empty result means it kept its rights.
    const auto ran = testing_support::RunUnprivileged([&] {
        backends::UsbtmcBackend b(bus.devRoot(), bus.sysRoot());
        const auto listing = b.list();
        std::unique_ptr<Connection> connection;
        const ViStatus st = b.open("USB0::0x5256::0x7320::SN1::INSTR", 1000ms, connection);
        std::string report = std::to_string(st) + "\n";
        for (const auto& n : listing.names) report += "name " + n + "\n";
        for (const auto& p : listing.problems) report += "problem " + p + "\n";
        return report;
    });
    ASSERT_TRUE(ran.has_value()) << "child could not drop its rights";
    const std::string& report = *ran;

    // The unopenable node gives RSRC_BUSY on open and appears only as a problem; the 0666 node is
    // listed by name.
    EXPECT_EQ(report, std::to_string(VI_ERROR_RSRC_BUSY) + "\n" +
                          "name USB0::0x5256::0x7310::SN2::INSTR\n"
                          "problem " + node + " (USB 0x5256:0x7320 SN1): permission denied — this user may not read "
                          "and write the meter's device node. Install the udev rule 70-rvbench-usbtmc.rules (it "
                          "comes with the program's package; it gives the logged-in user, or the plugdev group, "
                          "access to usbtmc devices) and re-plug the meter.\n");
}

TEST_F(UsbtmcTransport, ClosingTheManagerClosesTheNodes) {
    PtyMeter pty(meter(sim::Model::RV7320, "SN20"));
    bus.addDevice(0, "5256", "7320", "SN20", pty.path());
    // Each session holds one open descriptor for the node, and closing the manager releases both.
    const int before = openFdCount();
    ViSession rm = VI_NULL, a = VI_NULL, b = VI_NULL;
    viOpenDefaultRM(&rm);
    ASSERT_EQ(viOpen(rm, "USB0::0x5256::0x7320::SN20::INSTR", 0, 0, &a), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, "USB0::0x5256::0x7320::SN20::INSTR", 0, 0, &b), VI_SUCCESS);
    EXPECT_EQ(openFdCount(), before + 2);
    EXPECT_EQ(viClose(rm), VI_SUCCESS);
    EXPECT_EQ(openFdCount(), before);
    EXPECT_EQ(viClose(a), VI_ERROR_INV_OBJECT);
}

} // namespace
