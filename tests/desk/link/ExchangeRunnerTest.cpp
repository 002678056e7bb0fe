// Every exchange of the link, writes and discovery included, goes through the
// installed runner with a text naming what is waited for; without a runner
// the exchanges run directly.
#include "desk/link/ExchangeRunner.h"
#include "desk/link/InstrumentLink.h"
#include "sim/visa/SimBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desk::InstrumentLink;

class ThroughTheRunner : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Installs a bench of one supported USB meter and one unsupported GPIB instrument;
        // TearDown clears it afterwards.
        ASSERT_NE(sim::installSimulatedBench("RV-7320,usb=R1;SG-100,gpib=3", &error), nullptr) << error;
    }
    void TearDown() override { sim::installSimulatedBench(""); }
};

TEST_F(ThroughTheRunner, SearchesIdentificationsQueriesAndWritesAreNamed) {
    std::vector<std::string> waits;
    int calls = 0;
    // The runner records each wait text and then runs the exchange itself, so the link still gets
    // its replies.
    desk::ScopedExchangeRunner runner([&](const std::string& waitingFor, const std::function<void()>& exchange) {
        waits.push_back(waitingFor);
        ++calls;
        exchange();
    });
    InstrumentLink link;
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), 1);
    ASSERT_EQ(link.candidateCount(), 2);
    const std::string usb = link.candidateName(0);
    const std::string gpib = link.candidateName(1);

    // A command with no reply still goes through the runner and gives an empty string.
    EXPECT_EQ(link.QueryMeter(0, "CONF:VOLT:DC\n"), "");
    EXPECT_EQ(link.QueryMeter(0, "func?\n"), "VOLT");
    // An empty slot adds no wait text, so the list below holds two waits for three queries.
    EXPECT_EQ(link.QueryMeter(3, "read?\n"), "") << "no meter in slot 3";

    const std::string searching = "Searching for meters\u2026";
    // Each search group first logs the generic search text; a group that finds an instrument then
    // logs one more entry naming it for identification.
    EXPECT_EQ(waits, (std::vector<std::string>{
                         searching, "Searching " + usb + "\u2026",
                         searching, "Searching " + gpib + "\u2026",
                         searching, searching,  // the two LAN groups find nothing
                         "Waiting for " + usb + "\u2026", "Waiting for " + usb + "\u2026"}));
    // Each wait text comes from exactly one runner call.
    EXPECT_EQ(calls, static_cast<int>(waits.size()));
}

TEST_F(ThroughTheRunner, WithoutARunnerTheLinkWorksDirectly) {
    // No runner is installed here, so discovery and queries must run directly.
    ASSERT_FALSE(desk::HasExchangeRunner());
    InstrumentLink link;
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), 1);
    EXPECT_EQ(link.QueryMeter(0, "func?\n"), "VOLT");
}

} // namespace
