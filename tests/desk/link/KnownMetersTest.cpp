// A dialog's link opened with the meters another link found: no search and
// no question to any meter, a silent instrument listed as not answering; and
// failed exchanges named in words.
#include "desk/link/ExchangeFailure.h"
#include "desk/link/ExchangeRunner.h"
#include "desk/link/InstrumentLink.h"
#include "sim/visa/SimBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using desk::InstrumentLink;
using namespace std::chrono_literals;

TEST(KnownMeters, ALinkTakesTheMetersAnotherFoundWithoutAskingAnyMeter) {
    std::string error;
    ASSERT_NE(sim::installSimulatedBench("RV-7320,usb=R1;RV-7310,gpib=7,silent;SG-100,gpib=3", &error), nullptr)
        << error;
    desk::LinkOptions quick;
    quick.timeoutMs = 300;
    InstrumentLink panel(quick);
    panel.DiscoverMeters();
    ASSERT_EQ(panel.deviceCount(), 1);
    const auto known = panel.knownMeters();
    ASSERT_EQ(known.size(), 3u);

    // Every exchange would go through the runner: none may run.
    std::vector<std::string> waits;
    desk::ScopedExchangeRunner runner([&](const std::string& waitingFor, const std::function<void()>& exchange) {
        waits.push_back(waitingFor);
        exchange();
    });
    desk::LinkOptions all;  // as the console lists them: every instrument
    all.keep = [](const std::string&) { return true; };
    InstrumentLink console(all);
    const auto started = std::chrono::steady_clock::now();
    console.UseKnownMeters(known);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 200ms);
    for (const auto& w : waits) EXPECT_TRUE(w.starts_with("Opening ")) << w;
    EXPECT_EQ(console.deviceLabels(),
              (std::vector<std::string>{"RV-7320-USBTMC-R1", "not answering (GPIB0::7::INSTR)",
                                        "SG-100-GPIB-3"}));
    // The sessions are real: the meter answers through this link.
    EXPECT_EQ(console.QueryMeter(0, "func?\n"), "VOLT");

    InstrumentLink meters;  // the supported models only, as Multiple Readings lists them
    meters.UseKnownMeters(known);
    EXPECT_EQ(meters.deviceLabels(), std::vector<std::string>{"RV-7320-USBTMC-R1"});
    sim::installSimulatedBench("");
}

TEST(ExchangeFailure, NamesTheConditionAndKeepsTheNumberForTheDetails) {
    const struct {
        visa::ViStatus status;
        const char* name;
        const char* details;
    } cases[] = {
        {visa::VI_ERROR_TMO, "time-out", "Details: VI_ERROR_TMO (status 0xBFFF0015)"},
        {visa::VI_ERROR_CONN_LOST, "link closed", "Details: VI_ERROR_CONN_LOST (status 0xBFFF00A6)"},
        {visa::VI_ERROR_ABORT, "cancelled", "Details: VI_ERROR_ABORT (status 0xBFFF0030)"},
        {static_cast<visa::ViStatus>(0xBFFF0999u), "link error", "Details: status 0xBFFF0999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desk::ExchangeFailureName(c.status), c.name);
        EXPECT_EQ(desk::ExchangeFailureDetails(c.status), c.details);
    }
}

} // namespace
