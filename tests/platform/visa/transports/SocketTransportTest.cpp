// LAN sessions over real loopback sockets: against rvsim's server, and
// against scripted peers that misbehave in the ways a network does.
#include "TransportFixtures.h"

#include "platform/visa/Backends.h"
#include "platform/visa/WaitInterrupt.h"
#include "platform/visa/backends/TcpipBackend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>

namespace {

using namespace visa;
using namespace transport_test;
using namespace std::chrono_literals;

// Each test installs a fresh TCPIP backend and removes it by name, so no backend carries over from
// one test to the next.
class SocketTransport : public ::testing::Test {
protected:
    void SetUp() override { installBackend(std::make_shared<backends::TcpipBackend>()); }
    void TearDown() override { removeBackend("tcpip"); }
};

TEST_F(SocketTransport, QueriesAndWritesReachTheMeterWhoseStateOutlivesTheConnection) {
    RvsimThread rvsim;
    ViStatus st = VI_ERROR_SYSTEM_ERROR;
    {
        VisaSession first(rvsim.resource());
        ASSERT_EQ(first.openStatus, VI_SUCCESS);
        EXPECT_EQ(first.query("*IDN?", &st), "RIVO,RV-7310,LAN7310,1.05\n");
        EXPECT_EQ(st, VI_SUCCESS);
        EXPECT_EQ(first.write("CONF:RES\n"), VI_SUCCESS);
        EXPECT_EQ(first.query("func?", &st), "\"RES\"\n");
    }
    // A new connection after the first one closed still sees RES, so the function set by CONF:RES
    // belongs to rvsim, not to the connection.
    VisaSession second(rvsim.resource());
    ASSERT_EQ(second.openStatus, VI_SUCCESS);
    EXPECT_EQ(second.query("func?", &st), "\"RES\"\n");
    EXPECT_EQ(st, VI_SUCCESS);
}

TEST_F(SocketTransport, ReadsInPiecesEndWithMaxCountUntilTheLineFeed) {
    RvsimThread rvsim;
    VisaSession s(rvsim.resource());
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    const std::string whole = "RIVO,RV-7310,LAN7310,1.05\n";
    // The reply is 26 bytes. 1 and 5 need many reads; 25 leaves the line feed for a second read;
    // 26 ends in one read with VI_SUCCESS, not MAX_CNT; 27 exceeds the reply.
    for (std::size_t count : {std::size_t{1}, std::size_t{5}, whole.size() - 1, whole.size(), whole.size() + 1}) {
        ASSERT_EQ(s.write("*IDN?\n"), VI_SUCCESS);
        std::string assembled;
        // Starting at MAX_CNT enters the loop. Every read that fills its buffer without meeting
        // the line feed must report MAX_CNT with exactly `count` bytes.
        ViStatus st = VI_SUCCESS_MAX_CNT;
        while (st == VI_SUCCESS_MAX_CNT) {
            const std::string piece = s.read(count, &st);
            if (st == VI_SUCCESS_MAX_CNT) {
                EXPECT_EQ(piece.size(), count);
            }
            assembled += piece;
            // A reply delivered twice, or a loop that never meets the line feed, would grow past
            // the whole reply.
            ASSERT_LE(assembled.size(), whole.size());
        }
        EXPECT_EQ(st, VI_SUCCESS) << "count " << count;
        EXPECT_EQ(assembled, whole) << "count " << count;
    }
}

// The peer answers "split N" with one reply sent as two segments cut at byte
// N, and "bytes" with the reply one byte per segment.
TEST_F(SocketTransport, AReplySplitAnywhereAcrossSegmentsReadsAsTheOneShotReply) {
    // The reply is 32 bytes, so the cuts below run from 1 to 31, and at 31 the line feed alone is
    // the second segment.
    const std::string reply = "+1.23456789E+00,+2.00000000E-03\n";
    LoopbackPeer peer([&](int fd) {
        std::string line;
        while (LoopbackPeer::readLine(fd, &line)) {
            if (line == "bytes") {
                for (char c : reply) {
                    LoopbackPeer::sendAll(fd, std::string_view(&c, 1));
                    std::this_thread::sleep_for(1ms);
                }
                continue;
            }
            // Any line other than "bytes" is taken as "split N"; substr(6) skips "split ".
            const std::size_t at = std::stoul(line.substr(6));
            LoopbackPeer::sendAll(fd, std::string_view(reply).substr(0, at));
            // The pause gives the first segment time to arrive on its own before the rest.
            std::this_thread::sleep_for(2ms);
            LoopbackPeer::sendAll(fd, std::string_view(reply).substr(at));
        }
    });
    VisaSession s(peer.resource());
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    for (std::size_t at = 1; at < reply.size(); ++at) {
        ViStatus st;
        EXPECT_EQ(s.query("split " + std::to_string(at), &st), reply) << "split at " << at;
        EXPECT_EQ(st, VI_SUCCESS);

        // Pieces of 7 bytes cross the segment boundary at every position too.
        ASSERT_EQ(s.write("split " + std::to_string(at) + "\n"), VI_SUCCESS);
        std::string assembled;
        // Seven-byte reads of 32 bytes give four full reads of 28 bytes with MAX_CNT, then 4 bytes
        // ending in the line feed with VI_SUCCESS.
        do assembled += s.read(7, &st);
        while (st == VI_SUCCESS_MAX_CNT);
        EXPECT_EQ(st, VI_SUCCESS);
        EXPECT_EQ(assembled, reply) << "split at " << at << ", pieces of 7";
    }
    ViStatus st;
    EXPECT_EQ(s.query("bytes", &st), reply);
    EXPECT_EQ(st, VI_SUCCESS);
}

TEST_F(SocketTransport, AnUnfinishedLineTimesOutWithNothingAndIsReadWholeOnceItEnds) {
    // "start" is answered with a number lacking its line feed, and any other line with "0\n",
    // which completes that number.
    LoopbackPeer peer([](int fd) {
        std::string line;
        while (LoopbackPeer::readLine(fd, &line))
            LoopbackPeer::sendAll(fd, line == "start" ? "+1.5E+0" : "0\n");
    });
    VisaSession s(peer.resource(), 200);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    std::string got;
    const auto took = timed([&] { got = s.query("start", &st); });
    EXPECT_EQ(st, VI_ERROR_TMO);
    // The partial bytes "+1.5E+0" are held back, not handed out; the next reply "0\n" completes
    // them into "+1.5E+00\n".
    EXPECT_EQ(got, "");
    EXPECT_GE(took, 190ms);
    // 190 ms bounds the wait from below against the 200 ms time-out, and 1 s catches a wait that
    // ignored it.
    EXPECT_LT(took, 1s);

    // A caller that reads again never gets the tail of the line alone.
    EXPECT_EQ(s.query("finish", &st), "+1.5E+00\n");
    EXPECT_EQ(st, VI_SUCCESS);
}

TEST_F(SocketTransport, APeerThatClosesMidReplyGivesItsBytesThenConnectionLost) {
    // The script sends five bytes with no line feed and returns, and the peer then closes the
    // connection.
    LoopbackPeer peer([](int fd) {
        std::string line;
        if (LoopbackPeer::readLine(fd, &line)) LoopbackPeer::sendAll(fd, "+1.23");
    });
    VisaSession s(peer.resource(), 5000);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    std::string got;
    const auto took = timed([&] { got = s.query("read?", &st); });
    EXPECT_EQ(st, VI_ERROR_CONN_LOST);
    EXPECT_EQ(got, "+1.23");
    EXPECT_LT(took, 2s);  // the close is seen at once, not after the 5 s time-out
    // Once lost, the session stays lost: each later read, write and viClear reports CONN_LOST.
    EXPECT_EQ(s.read(64, &st), "");
    EXPECT_EQ(st, VI_ERROR_CONN_LOST);
    EXPECT_EQ(s.write("read?\n"), VI_ERROR_CONN_LOST);
    EXPECT_EQ(viClear(s.vi), VI_ERROR_CONN_LOST);
}

TEST_F(SocketTransport, APeerThatNeverAnswersTimesOutInTheSetTime) {
    auto options = RvsimThread::defaults();
    options.faults.silent = true;
    // The silent fault leaves rvsim reading queries but never answering them.
    RvsimThread rvsim(options);
    VisaSession s(rvsim.resource(), 200);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    const auto took = timed([&] { s.query("*IDN?", &st); });
    EXPECT_EQ(st, VI_ERROR_TMO);
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 1s);

    // With VI_TMO_IMMEDIATE, a read with nothing waiting must end at once with a time-out.
    ASSERT_EQ(viSetAttribute(s.vi, VI_ATTR_TMO_VALUE, VI_TMO_IMMEDIATE), VI_SUCCESS);
    const auto immediate = timed([&] { s.read(64, &st); });
    EXPECT_EQ(st, VI_ERROR_TMO);
    EXPECT_LT(immediate, 100ms);
}

TEST_F(SocketTransport, AnInterruptionEndsAWaitAtOnceAndLoweringItRestoresTheTimeOut) {
    auto options = RvsimThread::defaults();
    options.faults.silent = true;
    RvsimThread rvsim(options);
    VisaSession s(rvsim.resource(), 10000);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    // Waits are made interruptible first. The thread raises the interruption 200 ms into a query
    // whose time-out is 10 s.
    visa::enableWaitInterrupts();
    std::thread interrupter([] {
        std::this_thread::sleep_for(200ms);
        visa::interruptWaits();
    });
    ViStatus st;
    const auto took = timed([&] { s.query("*IDN?", &st); });
    interrupter.join();
    EXPECT_EQ(st, VI_ERROR_ABORT);
    EXPECT_LT(took, 2s);  // not the 10 s time-out
    // Raised, it ends every later wait too; lowered, waits run to their time-out.
    EXPECT_EQ(timed([&] { s.read(64, &st); }) < 100ms, true);
    EXPECT_EQ(st, VI_ERROR_ABORT);
    // Lowering the interruption lets the next read wait out its 150 ms time-out again.
    visa::resumeWaits();
    ASSERT_EQ(viSetAttribute(s.vi, VI_ATTR_TMO_VALUE, 150), VI_SUCCESS);
    EXPECT_GE(timed([&] { s.read(64, &st); }), 140ms);
    EXPECT_EQ(st, VI_ERROR_TMO);
}

TEST_F(SocketTransport, ADelayedReplyArrivesWithinALongerTimeOutAndStaysForALaterRead) {
    auto options = RvsimThread::defaults();
    options.faults.replyDelay = 150ms;
    RvsimThread rvsim(options);
    VisaSession s(rvsim.resource(), 2000);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    std::string got;
    const auto took = timed([&] { got = s.query("*IDN?", &st); });
    EXPECT_EQ(got, "RIVO,RV-7310,LAN7310,1.05\n");
    EXPECT_EQ(st, VI_SUCCESS);
    EXPECT_GE(took, 140ms);

    // A 30 ms time-out ends this query before rvsim's 150 ms delay is over. The late reply stays
    // buffered and is what the next read returns.
    viSetAttribute(s.vi, VI_ATTR_TMO_VALUE, 30);
    s.query("func?", &st);
    EXPECT_EQ(st, VI_ERROR_TMO);
    viSetAttribute(s.vi, VI_ATTR_TMO_VALUE, 2000);
    // "VOLT" is the default function, since this rvsim was never set to another.
    EXPECT_EQ(s.read(64, &st), "\"VOLT\"\n");
    EXPECT_EQ(st, VI_SUCCESS);
}

TEST_F(SocketTransport, LongRepliesReadIn1024BytePieces) {
    LoopbackPeer peer([](int fd) {
        std::string line;
        while (LoopbackPeer::readLine(fd, &line)) {
            const std::size_t length = std::stoul(line);
            // A reply of `length` bytes is length − 1 cycling digits and a line feed, so each
            // tested reply starts with 0123456789.
            std::string reply(length - 1, 'x');
            for (std::size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<char>('0' + i % 10);
            LoopbackPeer::sendAll(fd, reply + "\n");
        }
    });
    VisaSession s(peer.resource(), 5000);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    // The lengths straddle one 1024-byte read. For 1000000 there are 976 full reads, then a last
    // read of 576 bytes ending in the line feed.
    for (std::size_t length : {std::size_t{1023}, std::size_t{1024}, std::size_t{1025}, std::size_t{4096},
                               std::size_t{1000000}}) {
        ASSERT_EQ(s.write(std::to_string(length) + "\n"), VI_SUCCESS);
        std::string assembled;
        std::size_t fullPieces = 0;
        ViStatus st;
        for (;;) {
            const std::string piece = s.read(1024, &st);
            assembled += piece;
            if (st != VI_SUCCESS_MAX_CNT) break;
            ++fullPieces;
        }
        EXPECT_EQ(st, VI_SUCCESS) << length;
        ASSERT_EQ(assembled.size(), length);
        EXPECT_EQ(assembled.back(), '\n');
        EXPECT_EQ(assembled.compare(0, 10, "0123456789"), 0);
        EXPECT_EQ(fullPieces, (length - 1) / 1024) << length;  // a line of exactly 1024 bytes ends in its one read
    }
}

TEST_F(SocketTransport, AnOverlongMeterReplyIsReadWholeInShortPieces) {
    auto options = RvsimThread::defaults();
    // The overlong fault makes the identity reply at least 300 bytes, starting with the usual
    // identity.
    options.faults.overlong = true;
    RvsimThread rvsim(options);
    VisaSession s(rvsim.resource());
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ASSERT_EQ(s.write("*IDN?\n"), VI_SUCCESS);
    std::string assembled;
    ViStatus st;
    do assembled += s.read(60, &st);
    while (st == VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(st, VI_SUCCESS);
    EXPECT_GE(assembled.size(), 300u);
    EXPECT_EQ(assembled.rfind("RIVO,RV-7310,LAN7310,1.05", 0), 0u);
}

TEST_F(SocketTransport, ClearDropsRepliesNotYetRead) {
    auto options = RvsimThread::defaults();
    RvsimThread rvsim(options);
    VisaSession s(rvsim.resource(), 1000);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    // one reply waiting in the socket, one half-read
    ASSERT_EQ(s.write("*IDN?\n*IDN?\n"), VI_SUCCESS);
    EXPECT_EQ(s.read(4, &st), "RIVO");
    // The pause gives rvsim time to answer the second query, so that reply sits in the socket
    // before the clear.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(viClear(s.vi), VI_SUCCESS);
    // Only the new query's answer comes back, with nothing left of either identity reply.
    EXPECT_EQ(s.query("func?", &st), "\"VOLT\"\n");
    EXPECT_EQ(st, VI_SUCCESS);
}

TEST_F(SocketTransport, TheDropFaultLosesTheConnectionAndTheNextClientIsServed) {
    auto options = RvsimThread::defaults();
    // With dropAfter at 2, the first query is answered and the second ends in CONN_LOST well
    // before the 2 s time-out.
    options.faults.dropAfter = 2;
    RvsimThread rvsim(options);
    ViStatus st;
    {
        VisaSession s(rvsim.resource(), 2000);
        ASSERT_EQ(s.openStatus, VI_SUCCESS);
        EXPECT_EQ(s.query("*IDN?", &st), "RIVO,RV-7310,LAN7310,1.05\n");
        const auto took = timed([&] { s.query("func?", &st); });
        EXPECT_EQ(st, VI_ERROR_CONN_LOST);
        EXPECT_LT(took, 1s);
    }
    // The server is still accepting after the drop, so a fresh session is served.
    VisaSession next(rvsim.resource());
    EXPECT_EQ(next.query("*IDN?", &st), "RIVO,RV-7310,LAN7310,1.05\n");
}

TEST_F(SocketTransport, ConnectingHonoursTheOpenTimeOut) {
    // A listener whose accept queue is full drops further connection requests,
    // so a connect stays pending exactly like one to a host that never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of 0 holds very few pending connections. The loop adds fillers until one connect
    // stays pending, giving up after 16.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    bool full = false;
    for (int i = 0; i < 16 && !full; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        fillers.push_back(fd);
        // A non-blocking connect that completes at once means the queue still had room.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
        pollfd p{fd, POLLOUT, 0};
        // No writability within 200 ms means the handshake went unanswered, so the queue is full.
        full = ::poll(&p, 1, 200) == 0;
    }
    if (full) {
        const auto resource = socketResource(ntohs(a.sin_port));
        ViSession rm = VI_NULL, vi = VI_NULL;
        viOpenDefaultRM(&rm);
        ViStatus st = VI_SUCCESS;
        // viOpen's 300 ms open time-out must be what ends the pending connect.
        const auto took = timed([&] { st = viOpen(rm, resource.c_str(), 0, 300, &vi); });
        EXPECT_EQ(st, VI_ERROR_TMO);
        EXPECT_GE(took, 290ms);
        EXPECT_LT(took, 1s);
        viClose(rm);
    }
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    // The skip comes after the sockets are closed, since GTEST_SKIP returns from the test at once.
    if (!full) GTEST_SKIP() << "this kernel accepted every connection; no pending connect to time out";
}

TEST_F(SocketTransport, RefusedUnsupportedAndMalformedNamesFailClearly) {
    int closedPort = 0;
    {
        // The peer is destroyed at the end of the block, so a connect to its port is refused.
        LoopbackPeer gone([](int) {});
        closedPort = static_cast<int>(gone.port());
    }
    ViSession rm = VI_NULL, vi = VI_NULL;
    viOpenDefaultRM(&rm);
    struct Case { std::string name; ViStatus expected; };
    // The inst0 and hislip0 names are well formed but unsupported. Port 70000 is above 65535, and
    // the last name has no port.
    const Case cases[] = {
        {socketResource(static_cast<unsigned>(closedPort)), VI_ERROR_RSRC_NFOUND},
        {"TCPIP0::127.0.0.1::inst0::INSTR", VI_ERROR_NSUP_OPER},
        {"TCPIP0::127.0.0.1::hislip0::INSTR", VI_ERROR_NSUP_OPER},
        {"TCPIP0::127.0.0.1::70000::SOCKET", VI_ERROR_INV_RSRC_NAME},
        {"TCPIP0::127.0.0.1::SOCKET", VI_ERROR_INV_RSRC_NAME},
    };
    for (const auto& c : cases) {
        ViStatus st = VI_SUCCESS;
        const auto took = timed([&] { st = viOpen(rm, c.name.c_str(), 0, 1000, &vi); });
        EXPECT_EQ(st, c.expected) << c.name;
        // No case may wait much past its 1 s open time-out.
        EXPECT_LT(took, 1500ms) << c.name;
        // Each failure status must have a description of its own.
        EXPECT_FALSE(statusDescription(st).starts_with("Unknown")) << c.name;
    }
    viClose(rm);
}

TEST_F(SocketTransport, HostNamesAreResolvedWithinTheOpenTimeOut) {
    RvsimThread rvsim;
    VisaSession byName("TCPIP0::localhost::" + std::to_string(rvsim.port()) + "::SOCKET");
    ASSERT_EQ(byName.openStatus, VI_SUCCESS);
    ViStatus st;
    EXPECT_EQ(byName.query("*IDN?", &st), "RIVO,RV-7310,LAN7310,1.05\n");

    // Whether the resolver answers at once or not at all, the open ends in time.
    ViSession rm = VI_NULL, vi = VI_NULL;
    viOpenDefaultRM(&rm);
    // The .invalid domain is reserved and never resolves. A resolver that stalls instead must
    // still be cut off by the 1 s open time-out.
    const auto took = timed([&] { st = viOpen(rm, "TCPIP0::no-such-host.invalid::5025::SOCKET", 0, 1000, &vi); });
    EXPECT_TRUE(st == VI_ERROR_RSRC_NFOUND || st == VI_ERROR_TMO) << statusDescription(st);
    EXPECT_LT(took, 1500ms);
    viClose(rm);
}

TEST_F(SocketTransport, ClosingTheManagerClosesItsSocketsAndClosingTwiceIsHarmless) {
    RvsimThread rvsim;
    ViSession rm = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    std::vector<ViSession> sessions(3);
    for (auto& vi : sessions) ASSERT_EQ(viOpen(rm, rvsim.resource().c_str(), 0, 0, &vi), VI_SUCCESS);
    // One connection per open session.
    EXPECT_EQ(socketsConnectedTo(rvsim.port()), 3);
    EXPECT_EQ(viClose(sessions[0]), VI_SUCCESS);
    // A closed session handle is no longer valid.
    EXPECT_EQ(viClose(sessions[0]), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(socketsConnectedTo(rvsim.port()), 2);
    // Closing the manager also closes the two sessions still open on it, and invalidates their
    // handles.
    EXPECT_EQ(viClose(rm), VI_SUCCESS);
    EXPECT_EQ(socketsConnectedTo(rvsim.port()), 0);
    EXPECT_EQ(viClose(rm), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(sessions[1]), VI_ERROR_INV_OBJECT);
}

} // namespace

namespace {

// A socket has no END line: every message reaches the meter as one line,
// whether or not the caller ended it with a line feed, and messages written
// one after another never run together.
TEST(SocketTermination, EveryWriteArrivesAsOneLineOfItsOwn) {
    // Without a fixture, the test installs and removes the backend itself.
    installBackend(std::make_shared<visa::backends::TcpipBackend>());
    std::mutex mutex;
    // The peer's thread fills `lines` under `mutex`. The test checks it only after the peer is
    // destroyed and its thread joined.
    std::vector<std::string> lines;
    {
        LoopbackPeer peer([&](int fd) {
            std::string line;
            while (LoopbackPeer::readLine(fd, &line)) {
                std::lock_guard lock(mutex);
                lines.push_back(line);
                if (line == "*OPC?") LoopbackPeer::sendAll(fd, "1\n");
            }
        });
        VisaSession s(peer.resource(), 2000);
        ASSERT_EQ(s.openStatus, visa::VI_SUCCESS);
        // "*cls\n" must not gain a second line feed, and the empty write must still arrive as an
        // empty line.
        for (const std::string text : {"trig:sour ext", "trig:count 1", "init", "*cls\n", ""}) {
            visa::ViUInt32 written = 99;
            EXPECT_EQ(visa::viWrite(s.vi, reinterpret_cast<const visa::ViByte*>(text.data()),
                                    static_cast<visa::ViUInt32>(text.size()), &written),
                      visa::VI_SUCCESS);
            EXPECT_EQ(written, text.size()) << "the count is that of the caller's bytes";
        }
        // A five-byte query without its line feed is answered.
        visa::ViStatus st;
        EXPECT_EQ(s.write("*OPC?"), visa::VI_SUCCESS);
        EXPECT_EQ(s.read(256, &st), "1\n");
        EXPECT_EQ(st, visa::VI_SUCCESS);
    }
    removeBackend("tcpip");
    // `lines` is complete here because the peer's destructor joined its thread at the end of the
    // block.
    EXPECT_EQ(lines, (std::vector<std::string>{"trig:sour ext", "trig:count 1", "init", "*cls", "", "*OPC?"}));
}

TEST(SocketTermination, RvsimAnswersQueriesWrittenWithoutALineFeed) {
    installBackend(std::make_shared<visa::backends::TcpipBackend>());
    {
        RvsimThread rvsim;
        VisaSession s(rvsim.resource(), 2000);
        ASSERT_EQ(s.openStatus, visa::VI_SUCCESS);
        visa::ViStatus st;
        // Each query lacks its line feed; rvsim must still answer it.
        ASSERT_EQ(s.write("*idn?"), visa::VI_SUCCESS);
        EXPECT_EQ(s.read(256, &st), "RIVO,RV-7310,LAN7310,1.05\n");
        ASSERT_EQ(s.write("func?"), visa::VI_SUCCESS);
        EXPECT_EQ(s.read(256, &st), "\"VOLT\"\n");
    }
    removeBackend("tcpip");
}

} // namespace
