// Misbehaving LAN meters over real loopback sockets: a reply that trickles,
// one that runs past the cap, one that comes after its time-out. The link
// must end each exchange within the session's time-out and never let bytes
// of one reply answer a later query.
#include "platform/visa/transports/TransportFixtures.h"

#include "desk/link/DirectSession.h"
#include "desk/link/InstrumentLink.h"
#include "platform/visa/Backends.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using transport_test::LoopbackPeer;
using transport_test::timed;

class HostileMeter : public ::testing::Test {
protected:
    void SetUp() override { visa::installBackend(std::make_shared<visa::backends::TcpipBackend>()); }
    void TearDown() override { visa::removeBackend("tcpip"); }
};

// Sends `bytes` in slices of `slice` with `pause` between them until the
// client goes away; false once a send fails.
bool trickle(int fd, std::string_view bytes, std::size_t slice, std::chrono::milliseconds pause) {
    for (std::size_t at = 0; at < bytes.size(); at += slice) {
        const auto part = bytes.substr(at, slice);
        if (::send(fd, part.data(), part.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(part.size())) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// About 4 KB a second with no end of line, until the client goes away.
void trickleForever(int fd) {
    const std::string hundred(100, '7');
    while (trickle(fd, hundred, 100, 25ms)) {
    }
}

TEST_F(HostileMeter, ATricklingReplyEndsAtTheTimeOutWhenReadInPieces) {
    // Each 1024-byte piece fills in a quarter of a second, well within the
    // time-out; piece by piece the 1 MiB cap would take four minutes.
    LoopbackPeer peer([](int fd) {
        std::string line;
        if (LoopbackPeer::readLine(fd, &line)) trickleForever(fd);
    });
    desk::DirectSession session;
    ASSERT_TRUE(session.Open(peer.resource(), 800)) << session.error();
    const auto took = timed([&] { session.Query("read?\n"); });
    EXPECT_EQ(session.lastStatus(), visa::VI_ERROR_TMO);
    EXPECT_GE(took, 750ms);
    EXPECT_LT(took, 2000ms);
}

TEST_F(HostileMeter, ATricklingIdentityEndsDiscoveryOfThatMeterAtTheTimeOut) {
    // 60 bytes come at once; the rest trickles on in 4096-byte drain reads
    // that each fill within the time-out, and dropping it ends with the same
    // deadline instead of running on.
    LoopbackPeer peer([](int fd) {
        std::string line;
        if (!LoopbackPeer::readLine(fd, &line) || !LoopbackPeer::readLine(fd, &line)) return;  // L0, *IDN?
        LoopbackPeer::sendAll(fd, "RIVO,RV-7310,SLOW,1.05," + std::string(60, 'x'));
        trickleForever(fd);
    });
    desk::LinkOptions options;
    options.groups = {{"TCPIP?*SOCKET", "", 1}};
    options.timeoutMs = 1500;
    testing_support::ScopedEnv names("RV_VISA_RESOURCES", peer.resource());
    desk::InstrumentLink link(options);
    const auto took = timed([&] { link.DiscoverMeters(); });
    EXPECT_EQ(link.candidateCount(), 1);
    EXPECT_EQ(link.deviceCount(), 0);  // no identity arrived
    EXPECT_LT(took, 3000ms);
}

// The first "read?" is answered by a reply longer than the cap, every later
// one by a good reading.
void runawayThenGood(int fd, std::size_t runaway) {
    std::string line;
    for (int n = 0; LoopbackPeer::readLine(fd, &line); ++n) {
        if (n == 0) LoopbackPeer::sendAll(fd, std::string(runaway, '9') + "\n");
        else LoopbackPeer::sendAll(fd, "+1.25000000E+00\n");
    }
}

TEST_F(HostileMeter, AReplyPastTheCapIsNoReadingAndItsTailNeverAnswersTheNextQuery) {
    LoopbackPeer peer([](int fd) { runawayThenGood(fd, (1u << 20) + 200 * 1024); });
    desk::DirectSession session;
    ASSERT_TRUE(session.Open(peer.resource(), 5000)) << session.error();

    session.Query("read?\n");
    EXPECT_TRUE(visa::failed(session.lastStatus()));
    EXPECT_TRUE(session.lastReplyTruncated());
    EXPECT_EQ(session.error(), "the reply was longer than 1 MiB");

    EXPECT_EQ(session.Query("read?\n"), "+1.25000000E+00");
    EXPECT_EQ(session.lastStatus(), visa::VI_SUCCESS);
    EXPECT_EQ(session.Query("read?\n"), "+1.25000000E+00");
}

TEST_F(HostileMeter, AShortReadOfARunawayReplyGivesNoReadingAndTheNextOneIsRight) {
    LoopbackPeer peer([](int fd) {
        std::string line;
        LoopbackPeer::readLine(fd, &line);  // L0
        LoopbackPeer::readLine(fd, &line);  // *IDN?
        LoopbackPeer::sendAll(fd, "RIVO,RV-7320,LAN1,1.05\n");
        runawayThenGood(fd, 300 * 1024);
    });
    desk::LinkOptions options;
    options.groups = {{"TCPIP?*SOCKET", "", 1}};
    options.timeoutMs = 5000;
    testing_support::ScopedEnv names("RV_VISA_RESOURCES", peer.resource());
    desk::InstrumentLink link(options);
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), 1);

    EXPECT_EQ(link.QueryMeter(0, "read?\n"), "");
    EXPECT_TRUE(link.lastReplyTruncated());
    EXPECT_EQ(link.QueryMeter(0, "read?\n"), "+1.25000000E+00");
    EXPECT_EQ(link.QueryMeter(0, "read?\n"), "+1.25000000E+00");
}

TEST_F(HostileMeter, AReplyThatComesAfterItsTimeOutNeverAnswersTheNextQuery) {
    LoopbackPeer peer([](int fd) {
        std::string line;
        for (int n = 1; LoopbackPeer::readLine(fd, &line); ++n) {
            if (n == 1) std::this_thread::sleep_for(300ms);
            LoopbackPeer::sendAll(fd, "+" + std::to_string(n) + ".00000000E+00\n");
        }
    });
    desk::DirectSession session;
    ASSERT_TRUE(session.Open(peer.resource(), 150)) << session.error();
    session.Query("read?\n");
    EXPECT_EQ(session.lastStatus(), visa::VI_ERROR_TMO);
    std::this_thread::sleep_for(400ms);  // the late reply is in the socket now

    EXPECT_EQ(session.Query("read?\n"), "+2.00000000E+00");
}

} // namespace
