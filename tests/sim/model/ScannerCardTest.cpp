// The RV-7320's scanner card: which card is fitted, channel functions and the
// four-wire pairs, and scans that progress with the meter's clock.
#include "MeterProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

using namespace simtest;
using namespace std::chrono_literals;
using sim::Model;

namespace {

// Every meter this fixture builds reads its time from `now`, so a test advances a scan by moving
// `now` forward instead of waiting for real time.
class ScannerCardTest : public ::testing::Test {
protected:
    // Copies the model's configuration and sets the number of scanner channels, where 0 means no
    // card. It installs a clock that captures `this`, so the returned meter must not outlive the
    // fixture.
    std::unique_ptr<sim::Meter> meterWithCard(int channels, Model model = Model::RV7320)
    {
        auto config = configFor(model);
        config.scannerChannels = channels;
        auto meter = std::make_unique<sim::Meter>(config);
        meter->setClock([this] { return now; });
        return meter;
    }
    // Splits a reply at commas. An empty reply gives an empty vector, and a trailing comma adds no
    // empty last item, because getline stops at the end of the stream.
    std::vector<std::string> items(const std::string& reply)
    {
        std::vector<std::string> out;
        std::stringstream in(reply);
        for (std::string item; std::getline(in, item, ',');) out.push_back(item);
        return out;
    }

    // The clock starts one hour after the steady clock's epoch, not at zero.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

TEST_F(ScannerCardTest, RouteStateNamesTheCard)
{
    // The reply names the card by its channel count: 10 channels give "1", 20 give "2" and no card
    // gives "0".
    EXPECT_EQ(ask(*meterWithCard(10), "Rout:state?"), "1");
    EXPECT_EQ(ask(*meterWithCard(20), "Rout:state?"), "2");
    EXPECT_EQ(ask(*meterWithCard(0), "Rout:state?"), "0");
    // An RV-7310 takes no card and knows no route commands.
    auto other = meterWithCard(0, Model::RV7310);
    EXPECT_EQ(ask(*other, "Rout:state?"), NoReply);
    EXPECT_EQ(drainErrorCodes(*other), std::vector<int>{-113});
}

TEST_F(ScannerCardTest, ChannelFunctionsReadBackAndFourWirePairsAreGuarded)
{
    auto meter = meterWithCard(20);
    // A channel that has not been set reads "NONE".
    EXPECT_EQ(ask(*meter, "Rout:scan:func? 1"), "\"NONE\"");
    ask(*meter, "rout:scan:func 1,\"VOLT:DC\"");
    ask(*meter, "rout:scan:func 2,\"VOLT:AC\"");
    ask(*meter, "rout:scan:func 3,\"FRES\"");
    ask(*meter, "rout:scan:func 4,\"FREQ\"");
    // "VOLT:DC" reads back as "VOLT", while the other function names come back as they were
    // written.
    EXPECT_EQ(ask(*meter, "Rout:scan:func? 1"), "\"VOLT\"");
    EXPECT_EQ(ask(*meter, "Rout:scan:func? 2"), "\"VOLT:AC\"");
    EXPECT_EQ(ask(*meter, "Rout:scan:func? 3"), "\"FRES\"");
    EXPECT_EQ(ask(*meter, "Rout:scan:func? 4"), "\"FREQ\"");
    EXPECT_TRUE(drainErrors(*meter).empty());

    ask(*meter, "rout:scan:func 13,\"RES\"");    // the sense pair of channel 3
    ask(*meter, "rout:scan:func 14,\"FRES\"");   // four-wire only in the lower half
    ask(*meter, "rout:scan:func 21,\"RES\"");    // no such channel
    ask(*meter, "rout:scan:func 5,\"CURR:DC\""); // the card measures no current
    // Each of the four refused writes queues one error, in the order the commands were sent.
    EXPECT_EQ(drainErrorCodes(*meter), (std::vector<int>{-221, -224, -222, -224}));
    // The refused write to channel 13 left its function at NONE.
    EXPECT_EQ(ask(*meter, "Rout:scan:func? 13"), "\"NONE\"");
}

TEST_F(ScannerCardTest, ScanTakesCountReadingsOverTheActiveChannelsInRealTime)
{
    auto meter = meterWithCard(10);
    // Channel 2 is fed 5000 V, so its readings come back as the fixed value checked at
    // readings[1].
    meter->setScanInput(1, 1.5);
    meter->setScanInput(2, 5000.0);   // beyond the largest range
    ask(*meter, "rout:scan:func 1,\"VOLT:DC\"");
    ask(*meter, "rout:scan:func 2,\"VOLT:DC\"");
    ask(*meter, "Rout:scan:count 6");
    ask(*meter, "Rout:scan:timer 0.500000");
    ask(*meter, "route:scan");
    EXPECT_EQ(ask(*meter, "Rout:scan:state?"), "+0");
    // Worked example: a 0.5 s timer gives readings of 550 ms each, so 1100 ms completes two.
    now += 1100ms;  // two readings of 550 ms each
    EXPECT_EQ(ask(*meter, "Rout:scan:state?"), "+2");
    now += 10s;
    // Ten more seconds would allow far more than six readings, but the scan count caps the total
    // at 6.
    EXPECT_EQ(ask(*meter, "Rout:scan:state?"), "+6");
    const auto readings = items(ask(*meter, "fetch?"));
    ASSERT_EQ(readings.size(), 6u);
    // Readings alternate between the two active channels, so indices 0 and 4 are channel 1 and
    // index 1 is channel 2.
    EXPECT_NEAR(number(readings[0]), 1.5, 1e-4);
    EXPECT_EQ(readings[1], "+9.90000000E+37");
    EXPECT_NEAR(number(readings[4]), 1.5, 1e-4);
    EXPECT_TRUE(drainErrors(*meter).empty());
}

// With a 2 s timer, at 2100 ms the second step has already been counted but only the first reading
// has been measured. Two seconds later the second reading is there as well.
TEST_F(ScannerCardTest, StepCountsAChannelWhenItClosesAndMeasuresItAfterTheDwell)
{
    auto meter = meterWithCard(20);
    ask(*meter, "rout:scan:func 1,\"FRES\"");
    ask(*meter, "Rout:scan:count 2");
    ask(*meter, "Rout:scan:timer 2");
    ask(*meter, "route:scan:step");
    now += 2100ms;  // the second channel has closed, the first is measured
    EXPECT_EQ(ask(*meter, "Rout:scan:state?"), "+2");
    EXPECT_EQ(items(ask(*meter, "fetch?")).size(), 1u);
    now += 2s;
    EXPECT_EQ(items(ask(*meter, "fetch?")).size(), 2u);
}

TEST_F(ScannerCardTest, AbortStopsAScanAndKeepsItsReadings)
{
    auto meter = meterWithCard(10);
    ask(*meter, "rout:scan:func 1,\"RES\"");
    ask(*meter, "Rout:scan:count 100");
    ask(*meter, "Rout:scan:timer 1");
    ask(*meter, "route:scan");
    // With a 1 s timer, 3200 ms completes three readings before ABOR, and the minute that follows
    // adds none.
    now += 3200ms;
    ask(*meter, "ABOR");
    now += 1min;
    EXPECT_EQ(ask(*meter, "Rout:scan:state?"), "+3");
    EXPECT_EQ(items(ask(*meter, "fetch?")).size(), 3u);
    // A scan with nothing to measure is refused.
    ask(*meter, "rout:scan:func 1,\"NONE\"");
    ask(*meter, "route:scan");
    EXPECT_EQ(drainErrorCodes(*meter), std::vector<int>{-221});
}

// The meter sees hour 100 through the new clock and then sees the clock jump back to one second.
// The test expects the scan to be timed from the new, earlier time, so 5 s completes all 3
// readings.
TEST_F(ScannerCardTest, AClockPutInLaterTakesOverEvenWhenItIsBehind)
{
    auto config = configFor(Model::RV7320);
    config.scannerChannels = 10;
    sim::Meter meter(config);
    now = std::chrono::steady_clock::time_point(std::chrono::hours(100));
    meter.setClock([this] { return now; });
    ask(meter, "*IDN?");
    now = std::chrono::steady_clock::time_point(std::chrono::seconds(1));  // a test's clock, far behind
    ask(meter, "rout:scan:func 1,\"RES\"");
    ask(meter, "Rout:scan:count 3");
    ask(meter, "route:scan");
    now += 5s;
    EXPECT_EQ(ask(meter, "Rout:scan:state?"), "+3");
}

} // namespace
