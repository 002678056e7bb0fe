// rvsim's server in-process: connections are served side by side.
#include "LineClient.h"

#include "sim/rvsim/SocketServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace rvsim_test;
using namespace std::chrono_literals;

TEST(SocketServer, ADelayedReplyHoldsUpNoOtherConnection) {
    sim::ServerOptions options;
    options.port = 0;
    options.faults.replyDelay = 600ms;
    sim::SocketServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    std::thread serving([&] { server.run(); });

    LineClient a(server.port()), b(server.port());
    const auto start = std::chrono::steady_clock::now();
    a.send("*IDN?\n");
    std::this_thread::sleep_for(100ms);
    b.send("*IDN?\n");
    EXPECT_TRUE(b.reply());
    const auto bDone = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(a.reply(100ms));  // a's reply was ready before b's
    // b waited for its own delay only (ready at 700 ms), not behind a's (1200 ms)
    EXPECT_GE(bDone, 690ms);
    EXPECT_LT(bDone, 1000ms);

    server.stop();
    serving.join();
}

TEST(SocketServer, AClientThatNeverReadsIsDroppedOnceItsQueuedRepliesPassTheBound) {
    sim::ServerOptions options;
    options.port = 0;
    options.faults.replyDelay = 30s;  // every reply waits in the server's queue
    sim::SocketServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    std::thread serving([&] { server.run(); });

    LineClient greedy(server.port());
    ASSERT_TRUE(greedy.connected());
    // 80,000 queries ask for about 2 MB of replies.
    std::string burst;
    for (int i = 0; i < 1000; ++i) burst += "*IDN?\n";
    for (int i = 0; i < 80; ++i) greedy.send(burst);
    EXPECT_FALSE(greedy.reply(5s));
    EXPECT_TRUE(greedy.closed());  // dropped, not left waiting

    server.stop();
    serving.join();
}

} // namespace
