/*
 * Exercises MeterEndpoint, the byte-stream side of a shared Meter. receive buffers text until a
 * line end, runs each complete line and queues its reply with the time it becomes ready.
 * readyReply and nextReadyAt look at the head of that queue for a given clock time, and consume
 * removes bytes already read. Faults given at construction delay, silence, drop or reshape
 * replies, and clear empties both the queue and any partial line.
 */
#include "sim/MeterEndpoint.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = sim::MeterEndpoint::Clock;

// Returns a shared meter so a test can keep its own pointer and query the meter directly after the
// endpoint has run commands.
std::shared_ptr<sim::Meter> meter7320() {
    sim::MeterConfig config;
    config.model = sim::Model::RV7320;
    config.serial = "E1";
    return std::make_shared<sim::Meter>(config);
}

TEST(MeterEndpoint, LinesSplitAcrossWritesExecuteOnceComplete) {
    sim::MeterEndpoint ep(meter7320(), {});
    const auto now = Clock::now();
    ep.receive("*ID", now);
    EXPECT_EQ(ep.readyReply(now), nullptr);
    ep.receive("N?\r\nL0\n", now);
    ASSERT_NE(ep.readyReply(now), nullptr);
    EXPECT_EQ(*ep.readyReply(now), "RIVO,RV-7320,E1,1.05\n");
    // consume takes bytes off the front of the head reply: 5 bytes remove the maker and its comma,
    // and asking for 100 with 16 left drains it.
    ep.consume(5);
    EXPECT_EQ(*ep.readyReply(now), "RV-7320,E1,1.05\n");
    ep.consume(100);
    EXPECT_EQ(ep.readyReply(now), nullptr);
}

TEST(MeterEndpoint, DelayedRepliesBecomeReadyLater) {
    sim::Faults faults;
    faults.replyDelay = 250ms;
    sim::MeterEndpoint ep(meter7320(), faults);
    const auto now = Clock::now();
    ep.receive("*IDN?\n", now);
    EXPECT_EQ(ep.readyReply(now + 249ms), nullptr);
    EXPECT_NE(ep.readyReply(now + 250ms), nullptr);
    // The ready time is exactly the receive time plus replyDelay, so a caller can wait until then
    // rather than poll.
    EXPECT_EQ(*ep.nextReadyAt(), now + 250ms);
}

TEST(MeterEndpoint, SilentMeterExecutesButNeverAnswers) {
    sim::Faults faults;
    faults.silent = true;
    auto meter = meter7320();
    sim::MeterEndpoint ep(meter, faults);
    const auto now = Clock::now();
    ep.receive("CONF:RES\n*IDN?\n", now);
    EXPECT_FALSE(ep.nextReadyAt().has_value());
    // Querying the meter directly shows CONF:RES still ran, so silence suppresses only the
    // replies.
    EXPECT_EQ(meter->execute("func?").value_or(""), "\"RES\"");
}

TEST(MeterEndpoint, LinkDropsAfterTheGivenNumberOfLines) {
    sim::Faults faults;
    faults.dropAfter = 2;
    sim::MeterEndpoint ep(meter7320(), faults);
    const auto now = Clock::now();
    EXPECT_TRUE(ep.receive("*IDN?\n", now));
    EXPECT_FALSE(ep.dropped());
    EXPECT_TRUE(ep.receive("*IDN?\n", now));
    EXPECT_TRUE(ep.dropped());
    EXPECT_EQ(ep.readyReply(now), nullptr);  // what was queued goes down with the link
    EXPECT_FALSE(ep.receive("*IDN?\n", now));
}

TEST(MeterEndpoint, ContentFaultsShapeTheReply) {
    sim::Faults garbage;
    garbage.garbage = true;
    // The garbage fault keeps the length, 15 characters plus the line end, but alters the text so
    // the exponent no longer appears.
    const std::string g = sim::replyOnTheWire("+1.00000000E+00", garbage);
    EXPECT_EQ(g.size(), 16u);
    EXPECT_EQ(g.back(), '\n');
    EXPECT_EQ(g.find("E+00"), std::string::npos);

    sim::Faults overlong;
    overlong.overlong = true;
    const std::string o = sim::replyOnTheWire("+1.00000000E+00", overlong);
    // The overlong fault keeps the real reply as a prefix, pads to at least 300 bytes, and puts
    // the only newline at the very end.
    EXPECT_GE(o.size(), 300u);
    EXPECT_EQ(o.rfind("+1.00000000E+00", 0), 0u);
    EXPECT_EQ(o.find('\n'), o.size() - 1);
}

TEST(MeterEndpoint, ClearDropsQueuedRepliesAndPartialInput) {
    sim::MeterEndpoint ep(meter7320(), {});
    const auto now = Clock::now();
    ep.receive("*IDN?\n*ID", now);
    ep.clear();
    EXPECT_EQ(ep.readyReply(now), nullptr);
    ep.receive("N?\n", now);  // the partial "*ID" is gone, so this is "N?"
    const std::string* reply = ep.readyReply(now);
    EXPECT_TRUE(reply == nullptr || reply->find("RV-7320") == std::string::npos);
}

} // namespace
