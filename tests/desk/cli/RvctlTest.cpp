/*
 * Runs the rvctl command-line tool against a simulated instrument bench and checks its exit
 * status, standard output and standard error. Each test either passes --simulate or sets
 * RV_VISA_SIM to describe the bench, then calls rvctl with an argument list and inspects the
 * returned outcome. The fixture's teardown clears RV_VISA_SIM and installs an empty bench, so one
 * test's bench never leaks into the next. The last test uses a loopback peer instead of the
 * simulator to check what the tool reports when a reply arrives only in part.
 */
#include "platform/visa/transports/TransportFixtures.h"
#include "sim/visa/SimBackend.h"
#include "support/RvctlRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Run = testing_support::RvctlOutcome;
using testing_support::rvctl;

class Rvctl : public ::testing::Test {
protected:
    // Both steps are needed: unsetting the variable alone would leave behind any bench a test
    // installed directly, as ListWithNothingConnectedSaysSo does.
    void TearDown() override {
        unsetenv("RV_VISA_SIM");
        sim::installSimulatedBench("");
    }
};

// Only supported meters are listed by default, one label per line: of the four instruments shown
// in the --all test, the SG-100 on GPIB 3 is left out, and the USB meters come before GPIB.
TEST_F(Rvctl, ListPrintsThePanelLinesOfTheSimulatedBench) {
    auto r = rvctl({"--simulate", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "RV-7320-USBTMC-SIM20001\nRV-7310-USBTMC-SIM10001\nRV-7310-GPIB-7\n");
}

// With --verbose each line becomes label, resource name and identity reply, separated by tabs;
// --all brings back the SG-100 in its place between the two USB meters and GPIB 7.
TEST_F(Rvctl, ListAllAddsUnsupportedInstrumentsAndVerboseAddsNames) {
    auto r = rvctl({"--simulate", "list", "--all", "--verbose"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "RV-7320-USBTMC-SIM20001\tUSB0::0x5256::0x7320::SIM20001::INSTR\tRIVO,RV-7320,SIM20001,1.05\n"
              "RV-7310-USBTMC-SIM10001\tUSB0::0x5256::0x7310::SIM10001::INSTR\tRIVO,RV-7310,SIM10001,1.05\n"
              "SG-100-GPIB-3\tGPIB0::3::INSTR\tACME,SG-100,SIM00003,1.05\n"
              "RV-7310-GPIB-7\tGPIB0::7::INSTR\tRIVO,RV-7310,SIM00004,1.05\n");
}

TEST_F(Rvctl, InstrumentTextIsPrintedWithControlCharactersEscaped) {
    // The maker's name of this meter clears the screen and rings the bell.
    setenv("RV_VISA_SIM", "RV-7320,usb=E1,maker=\x1b[2J\x1b[H\a", 1);
    // There is no --simulate flag here; the bench comes from RV_VISA_SIM alone.
    auto r = rvctl({"list", "--verbose"});
    EXPECT_EQ(r.status, 0);
    // Each control byte becomes a backslash-x escape with two lowercase hex digits, so the bell
    // shows as \x07, while the printable brackets and letters pass through unchanged.
    EXPECT_EQ(r.out, "RV-7320-USBTMC-E1\tUSB0::0x5256::0x7320::E1::INSTR\t\\x1b[2J\\x1b[H\\x07,RV-7320,E1,1.05\n");
    // This checks that no raw escape byte survives anywhere in the output, not only at the
    // expected position.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

    // The garbage flag makes this meter answer with unprintable bytes; a query's reply is escaped
    // the same way as list output.
    setenv("RV_VISA_SIM", "RV-7320,usb=E2,garbage", 1);
    r = rvctl({"query", "USB0::0x5256::0x7320::E2::INSTR", "func?"});
    EXPECT_EQ(r.out, "\\x01#\\xfe\"\\x7f%\n");  // the garbage reply to "func?"
}

TEST_F(Rvctl, ListWithNothingConnectedSaysSo) {
    setenv("RV_VISA_SIM", " ", 1);
    sim::installSimulatedBench("");
    // The bench text names no instrument, so list finds nothing. It still exits 0, prints nothing
    // on standard output and reports the absence on standard error.
    auto r = rvctl({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No Device Connected\n");
}

TEST_F(Rvctl, QueryPrintsTheReplyAndWriteChangesTheMeter) {
    setenv("RV_VISA_SIM", "RV-7320,gpib=9", 1);
    // write and query are separate runs of rvctl, so the CONF:FRES setting has to persist in the
    // simulated meter between them for func? to read back FRES in quotes.
    EXPECT_EQ(rvctl({"write", "GPIB0::9::INSTR", "CONF:FRES"}).status, 0);
    auto r = rvctl({"query", "GPIB0::9::INSTR", "func?"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\"FRES\"\n");
}

// Exit status 1 marks a failure talking to an instrument; status 2 marks bad usage or a rejected
// bench description.
TEST_F(Rvctl, ErrorsAreClearAndNonZero) {
    setenv("RV_VISA_SIM", "RV-7320,gpib=9,silent", 1);
    // Only GPIB 9 exists on this bench, so opening address 10 fails.
    auto missing = rvctl({"query", "GPIB0::10::INSTR", "*IDN?"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open GPIB0::10::INSTR"), std::string::npos) << missing.err;

    // The silent meter never answers. A 100 ms time-out keeps the test short, and the message
    // carries the VISA time-out status name.
    auto silent = rvctl({"--timeout", "100", "query", "GPIB0::9::INSTR", "*IDN?"});
    EXPECT_EQ(silent.status, 1);
    EXPECT_NE(silent.err.find("VI_ERROR_TMO"), std::string::npos) << silent.err;

    // No command, an unknown command, a query missing its command text and a non-numeric time-out
    // are all usage errors.
    EXPECT_EQ(rvctl({}).status, 2);
    EXPECT_EQ(rvctl({"frobnicate"}).status, 2);
    EXPECT_EQ(rvctl({"query", "GPIB0::9::INSTR"}).status, 2);
    EXPECT_EQ(rvctl({"--timeout", "abc", "list"}).status, 2);

    // This bench text is rejected with status 2, and the message names RV_VISA_SIM so the user
    // knows where the bad description came from.
    setenv("RV_VISA_SIM", "RV-9999,gpib=99", 1);
    auto badBench = rvctl({"list"});
    EXPECT_EQ(badBench.status, 2);
    EXPECT_NE(badBench.err.find("RV_VISA_SIM"), std::string::npos);
}

TEST_F(Rvctl, AReplyCutShortByADroppedConnectionIsAFailureThatSaysWhatArrived) {
    // The peer sends the start of a reading, with a bell in it, and hangs up.
    transport_test::LoopbackPeer peer([](int fd) {
        std::string line;
        // The peer reads one command line before sending. Its reply has no line end, so only the
        // closed socket ends it.
        if (transport_test::LoopbackPeer::readLine(fd, &line)) transport_test::LoopbackPeer::sendAll(fd, "+1.23\a4");
    });
    auto r = rvctl({"--timeout", "3000", "query", peer.resource(), "read?"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");  // never printed as if it were a whole reply
    EXPECT_NE(r.err.find("rvctl: the reply from " + peer.resource() + " was cut short ("), std::string::npos) << r.err;
    // Seven bytes arrived: +, 1, ., 2, 3, the bell and 4. The count is of raw bytes, while the
    // quoted text shows the bell escaped as \x07.
    EXPECT_NE(r.err.find("7 bytes arrived: \"+1.23\\x074\""), std::string::npos) << r.err;
}

} // namespace
