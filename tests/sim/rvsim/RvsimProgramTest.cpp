// rvsim as users run it: a child process on a port of 127.0.0.1.
#include "ChildProcess.h"
#include "LineClient.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace rvsim_test;
using namespace std::chrono_literals;

// Starts rvsim with `args` and a free port; the port it printed, or 0.
unsigned startOnFreePort(ChildProcess& rvsim) {
    // A child that never started gives 0 at once, the same value callers assert against for any
    // failure to learn the port.
    if (!rvsim.started()) return 0;
    const auto line = rvsim.readLine(5s);
    std::smatch m;
    if (!line || !std::regex_match(*line, m, std::regex(R"(rvsim: listening on 127\.0\.0\.1:(\d+))"))) return 0;
    return static_cast<unsigned>(std::stoul(m[1]));
}

// Takes the arguments by value and appends "--port 0", so every test that uses it leaves the port
// choice to rvsim and learns the port through startOnFreePort.
std::vector<std::string> withFreePort(std::vector<std::string> args) {
    args.insert(args.end(), {"--port", "0"});
    return args;
}

// The parameter is the signal sent to end rvsim; the suite runs once with SIGTERM and once with
// SIGINT.
class RvsimEnds : public ::testing::TestWithParam<int> {};

TEST_P(RvsimEnds, ServesClientsOneAfterAnotherAndEndsCleanlyOnTheSignal) {
    ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7320", "--scanner", "20", "--serial", "P1"}));
    const unsigned port = startOnFreePort(rvsim);
    ASSERT_NE(port, 0u);
    {
        // first lives only in this block, so it has disconnected before second connects below.
        LineClient first(port);
        ASSERT_TRUE(first.connected());
        first.send("*IDN?\n");
        EXPECT_EQ(first.reply(), "RIVO,RV-7320,P1,1.05\n");
        // No reply is read for this setting command; the func? reply that follows shows it took
        // effect, and that a line ending in "\r\n" and a lower-case query are both accepted.
        first.send("CONF:RES\r\n");
        first.send("func?\n");
        EXPECT_EQ(first.reply(), "\"RES\"\n");
    }
    // second stays open to the end of the test, so third connects while it is still connected.
    LineClient second(port);
    second.send("func?\n");
    EXPECT_EQ(second.reply(), "\"RES\"\n");  // the meter is the same for every client
    {
        LineClient third(port);  // a client that comes while another is connected is served too
        third.send("*IDN?\n");
        EXPECT_EQ(third.reply(), "RIVO,RV-7320,P1,1.05\n");
    }

    // rvsim must exit with status 0 within three seconds of the signal even though second is still
    // connected.
    rvsim.signal(GetParam());
    EXPECT_EQ(rvsim.waitExit(3s), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, RvsimEnds, ::testing::Values(SIGTERM, SIGINT));

// Each block starts its own rvsim with one fault option and one client, so no fault carries over
// to the next block.
TEST(Rvsim, FaultOptionsShapeTheLink) {
    {
        ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7310", "--silent"}));
        LineClient c(startOnFreePort(rvsim));
        c.send("*IDN?\n");
        // With --silent the query gets no reply within 300 ms, yet closed() stays false: the
        // connection is kept open rather than dropped.
        EXPECT_EQ(c.reply(300ms), std::nullopt);
        EXPECT_FALSE(c.closed());
    }
    {
        // With --drop 2 the first line is still answered and the second makes rvsim close the
        // connection, so reply() gives nothing and closed() turns true.
        ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7310", "--drop", "2"}));
        LineClient c(startOnFreePort(rvsim));
        c.send("*IDN?\n");
        EXPECT_EQ(c.reply(), "RIVO,RV-7310,SIM00001,1.05\n");
        c.send("func?\n");
        EXPECT_EQ(c.reply(), std::nullopt);
        EXPECT_TRUE(c.closed());
    }
    {
        // --delay is in milliseconds; the check allows 190 ms for 200 to leave room for clock
        // rounding. --maker and --serial replace the first and third fields of the *IDN? reply,
        // which otherwise are RIVO and SIM00001 as the block above shows.
        ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7310", "--delay", "200", "--maker", "KOVA",
                                                     "--serial", "D-1"}));
        LineClient c(startOnFreePort(rvsim));
        const auto start = std::chrono::steady_clock::now();
        c.send("*IDN?\n");
        EXPECT_EQ(c.reply(), "KOVA,RV-7310,D-1,1.05\n");
        EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
    }
    {
        // --garbage still ends a reply with a line feed, since reply() must give a value, but the
        // model name is absent from it.
        ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7310", "--garbage"}));
        LineClient c(startOnFreePort(rvsim));
        c.send("*IDN?\n");
        const auto reply = c.reply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->find("RV-7310"), std::string::npos);
    }
    {
        // --long makes the *IDN? reply at least 300 bytes; reply() reads it a byte at a time up to
        // the line feed.
        ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7310", "--long"}));
        LineClient c(startOnFreePort(rvsim));
        c.send("*IDN?\n");
        const auto reply = c.reply();
        ASSERT_TRUE(reply);
        EXPECT_GE(reply->size(), 300u);
    }
}

// Two rvsim processes started with seed 42 each give three read? replies, concatenated; the two
// runs must match byte for byte. value_or("none") lets the loop go on when a reply is missing.
TEST(Rvsim, SameSeedSameReadings) {
    std::string readings[2];
    for (auto& r : readings) {
        ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7320", "--seed", "42"}));
        LineClient c(startOnFreePort(rvsim));
        for (int i = 0; i < 3; ++i) {
            c.send("read?\n");
            r += c.reply().value_or("none");
        }
    }
    EXPECT_EQ(readings[0], readings[1]);
}

TEST(Rvsim, HelpPrintsUsage) {
    ChildProcess rvsim(RVSIM_PATH, {"--help"});
    EXPECT_EQ(rvsim.waitExit(3s), 0);
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the usage line.
    EXPECT_EQ(rvsim.rest(false).rfind("Usage: rvsim --model RV-7310|RV-7320", 0), 0u);
}

// One refused command line: the arguments and the reason expected after "rvsim: " on the first
// line.
struct BadArguments {
    std::vector<std::string> args;
    const char* message;
};

class RvsimRefuses : public ::testing::TestWithParam<BadArguments> {};

TEST_P(RvsimRefuses, WithAReasonAndStatusTwo) {
    ChildProcess rvsim(RVSIM_PATH, GetParam().args);
    EXPECT_EQ(rvsim.waitExit(3s), 2);
    const std::string err = rvsim.rest(true);
    // Only the text before the first line feed is compared, so rvsim may write more after the
    // reason.
    EXPECT_EQ(err.substr(0, err.find('\n')), std::string("rvsim: ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Table, RvsimRefuses, ::testing::Values(
    BadArguments{{}, "--model is required"},
    BadArguments{{"--model", "RV-9999"}, "--model must be RV-7310 or RV-7320, not \"RV-9999\""},
    BadArguments{{"--model", "RV-7310", "--scanner", "20"}, "only an RV-7320 takes a scanner card"},
    BadArguments{{"--model", "RV-7320", "--scanner", "15"}, "--scanner must be 10 or 20"},
    BadArguments{{"--model", "RV-7320", "--port", "65536"}, "--port must be 0 to 65535"},
    BadArguments{{"--model", "RV-7320", "--port"}, "--port needs a value"},
    BadArguments{{"--model", "RV-7320", "--drop", "0"}, "--drop must be a positive number of lines"},
    BadArguments{{"--model", "RV-7320", "--delay", "-5"}, "--delay must be 0 to 600000 milliseconds"},
    BadArguments{{"--model", "RV-7320", "--serial", "A B"}, "--serial takes up to 32 letters, digits, '-' or '_'"},
    BadArguments{{"--model", "RV-7320", "--maker", "A,B"}, "--maker takes up to 32 characters without ',', ';' or '\"'"},
    BadArguments{{"--model", "RV-7320", "--verbose"}, "unknown option \"--verbose\""}));

TEST(Rvsim, APortInUseIsReported) {
    // first stays running for the whole test, holding the port while second asks for that same
    // port by number.
    ChildProcess first(RVSIM_PATH, withFreePort({"--model", "RV-7310"}));
    const unsigned port = startOnFreePort(first);
    ASSERT_NE(port, 0u);
    ChildProcess second(RVSIM_PATH, {"--model", "RV-7310", "--port", std::to_string(port)});
    // A port already taken gives status 1, unlike the status 2 for bad arguments, and the message
    // names the address and the system's reason.
    EXPECT_EQ(second.waitExit(3s), 1);
    EXPECT_EQ(second.rest(true), "rvsim: bind 127.0.0.1:" + std::to_string(port) + ": Address already in use\n");
}

// rvctl finds rvsim through RV_VISA_RESOURCES and talks to it over the LAN transport.
TEST(Rvsim, RvctlListsAndQueriesItOverTheLan) {
    ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7310", "--serial", "C9"}));
    const unsigned port = startOnFreePort(rvsim);
    ASSERT_NE(port, 0u);
    const std::string resource = "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
    ::setenv("RV_VISA_RESOURCES", resource.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent/rvtest-config", 1);  // no resource file of the user's
    // Both rvctl processes are started while the variables are set; they are unset right after, so
    // no later test in this process sees them.
    ChildProcess list(RVCTL_PATH, {"list"});
    ChildProcess query(RVCTL_PATH, {"query", resource, "*IDN?"});
    ::unsetenv("RV_VISA_RESOURCES");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(list.waitExit(10s), 0);
    EXPECT_EQ(list.rest(false), "RV-7310-LAN-127.0.0.1-" + std::to_string(port) + "\n");
    EXPECT_EQ(query.waitExit(10s), 0);
    EXPECT_EQ(query.rest(false), "RIVO,RV-7310,C9,1.05\n");
}

} // namespace

namespace {

// A transport library named by the user that does not load is reported, and
// the other transports still work.
TEST(Rvsim, RvctlReportsNamedLibrariesThatDoNotLoad) {
    ChildProcess rvsim(RVSIM_PATH, withFreePort({"--model", "RV-7320", "--serial", "L1"}));
    const unsigned port = startOnFreePort(rvsim);
    ASSERT_NE(port, 0u);
    ::setenv("RV_VISA_RESOURCES", ("TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent/rvtest-config", 1);
    ::setenv("RV_VISA_LIBRARY", "/nonexistent/libvisa.so.7", 1);
    ::setenv("RV_GPIB_LIBRARY", "/nonexistent/libgpib.so.0", 1);
    // Both library paths point at files that do not exist; list must still exit 0 and find rvsim
    // over the LAN transport.
    ChildProcess list(RVCTL_PATH, {"list"});
    for (const char* v : {"RV_VISA_RESOURCES", "XDG_CONFIG_HOME", "RV_VISA_LIBRARY", "RV_GPIB_LIBRARY"}) ::unsetenv(v);
    EXPECT_EQ(list.waitExit(10s), 0);
    EXPECT_EQ(list.rest(false), "RV-7320-LAN-127.0.0.1-" + std::to_string(port) + "\n");
    const std::string err = list.rest(true);
    // The two failures are worded differently ("cannot be loaded" and "cannot be used"); find only
    // checks that each message appears somewhere, and << err shows the whole error text when one
    // is absent.
    EXPECT_NE(err.find("rvctl: VISA library /nonexistent/libvisa.so.7 cannot be loaded: "), std::string::npos) << err;
    EXPECT_NE(err.find("rvctl: linux-gpib library /nonexistent/libgpib.so.0 cannot be used: "), std::string::npos) << err;
}

} // namespace
