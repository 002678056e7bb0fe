/*
 * Tests meter discovery in InstrumentLink against simulated benches. Each test installs a bench
 * text, runs DiscoverMeters, and checks the kept devices, their labels and their candidateIndex,
 * which is a device's position among all instruments found, supported or not. Further tests cover
 * a very large bench, a silent instrument, custom search groups with a keep filter, rediscovery
 * and closing. TearDown installs an empty bench so no bench carries into the next test.
 */
#include "desk/link/InstrumentLink.h"
#include "sim/visa/SimBackend.h"

#include <gtest/gtest.h>

namespace {

using desk::InstrumentLink;

class Discovery : public ::testing::Test {
protected:
    void bench(const std::string& benchText) {
        std::string error;
        // The test fails with the simulator's error text if the bench description is rejected.
        ASSERT_NE(sim::installSimulatedBench(benchText, &error), nullptr) << error;
    }
    void TearDown() override { sim::installSimulatedBench(""); }
};

TEST_F(Discovery, DefaultBenchListsUsbBeforeGpibAndSkipsTheUnsupported) {
    bench(sim::defaultBenchSpec());
    InstrumentLink link;
    link.DiscoverMeters();
    EXPECT_EQ(link.deviceLabels(), (std::vector<std::string>{
        "RV-7320-USBTMC-SIM20001", "RV-7310-USBTMC-SIM10001", "RV-7310-GPIB-7"}));
    ASSERT_EQ(link.deviceCount(), 3);
    EXPECT_EQ(link.candidateCount(), 4);
    EXPECT_EQ(link.devices()[0].candidateIndex, 0);
    EXPECT_EQ(link.devices()[1].candidateIndex, 1);
    // The default bench has four candidates. The SG-100 at GPIB 3 is skipped, so the third device
    // keeps candidate index 3 and is not renumbered.
    EXPECT_EQ(link.devices()[2].candidateIndex, 3);  // GPIB 3 is the unsupported candidate 2
    EXPECT_EQ(link.devices()[2].identity, "RIVO,RV-7310,SIM00004,1.05");
    EXPECT_FALSE(link.noDevice());
}

TEST_F(Discovery, UnsupportedInstrumentBeforeASupportedOne) {
    bench("SG-100,usb=F1;RV-7320,usb=M1");
    InstrumentLink link;
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), 1);
    // The unsupported USB instrument takes candidate 0, so the only meter is in slot 0 but points
    // at candidate 1.
    EXPECT_EQ(link.devices()[0].candidateIndex, 1);
    EXPECT_EQ(link.devices()[0].resourceName, "USB0::0x5256::0x7320::M1::INSTR");
}

TEST_F(Discovery, OnlyAGpibMeterBecomesSlotZeroAtCandidateZero) {
    bench("RV-7310,gpib=22");
    InstrumentLink link;
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), 1);
    EXPECT_EQ(link.devices()[0].candidateIndex, 0);
    EXPECT_EQ(link.deviceLabels()[0], "RV-7310-GPIB-22");
}

TEST_F(Discovery, NothingConnected) {
    bench("");
    InstrumentLink link;
    link.DiscoverMeters();
    EXPECT_TRUE(link.noDevice());
    EXPECT_EQ(link.candidateCount(), 0);
    // Querying a slot that does not exist gives an empty reply rather than failing.
    EXPECT_EQ(link.QueryMeter(0, "read?\n"), "");
}

TEST_F(Discovery, TenThousandMetersAreEachListedOnceInBusOrder) {
    // A listing that compared every name with every other (tens of millions
    // of name parses here) would take minutes.
    constexpr int kMeters = 10000;
    std::string text;
    // Models alternate by parity, even indexes RV-7320 and odd ones RV-7310, each with serial N
    // followed by its index.
    for (int i = 0; i < kMeters; ++i) text += (i % 2 ? "RV-7310,usb=N" : "RV-7320,usb=N") + std::to_string(i) + ";";
    bench(text);
    InstrumentLink link;
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), kMeters);
    EXPECT_EQ(link.candidateCount(), kMeters);
    for (int i : {0, 1, 4999, kMeters - 1})
        EXPECT_EQ(link.deviceLabels()[static_cast<std::size_t>(i)],
                  std::string(i % 2 ? "RV-7310" : "RV-7320") + "-USBTMC-N" + std::to_string(i));
    // The last slot must still reach its meter; an unconfigured simulated meter answers VOLT to
    // func?.
    EXPECT_EQ(link.QueryMeter(kMeters - 1, "func?\n"), "VOLT");
}

TEST_F(Discovery, TablesGrowBeyondFiveCandidates) {
    bench("RV-7320,usb=A1;RV-7320,usb=A2;RV-7310,usb=A3;RV-7320,usb=A4;RV-7310,usb=A5;RV-7320,gpib=1;RV-7310,gpib=2");
    InstrumentLink link;
    link.DiscoverMeters();
    // All seven candidates, more than five, must be kept, and the last slot must still answer
    // queries.
    ASSERT_EQ(link.deviceCount(), 7);
    EXPECT_EQ(link.deviceLabels()[6], "RV-7310-GPIB-2");
    EXPECT_NE(link.QueryMeter(6, "*IDN?\n"), "");
    EXPECT_EQ(link.QueryMeter(6, "func?\n"), "VOLT");
}

TEST_F(Discovery, SilentCandidateIsNotListedAndCostsOneTimeout) {
    bench("RV-7320,usb=S1,silent;RV-7310,usb=S2");
    desk::LinkOptions options;
    // With a 150 ms time-out the silent meter costs one time-out and is dropped, so the whole
    // discovery must finish in under 2 s.
    options.timeoutMs = 150;
    InstrumentLink link(options);
    const auto start = std::chrono::steady_clock::now();
    link.DiscoverMeters();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(link.deviceCount(), 1);
    EXPECT_EQ(link.devices()[0].candidateIndex, 1);
}

TEST_F(Discovery, ConsoleVariantListsEveryCandidateAndWalksOnlyReturnedNames) {
    // The console counts with one pattern and walks with another; a board-1
    // instrument is counted but not walked, and must not be listed twice.
    bench("RV-7310,gpib=4;SG-100,gpib=9");
    desk::LinkOptions options;
    // Each group has a count pattern, a walk pattern and a number. Here the count patterns match
    // any USB board and any GPIB board, while the walk patterns match only board 0.
    options.groups = {{"USB[0-9]::?*INSTR", "USB0?*INSTR", 0}, {"GPIB?*INSTR", "GPIB0?*INSTR", 1}};
    // Keeping every identity lets the unsupported SG-100 be listed as well.
    options.keep = [](const std::string&) { return true; };
    InstrumentLink link(options);
    link.DiscoverMeters();
    EXPECT_EQ(link.deviceLabels(), (std::vector<std::string>{"RV-7310-GPIB-4", "SG-100-GPIB-9"}));
}

TEST_F(Discovery, RediscoveryClosesThePreviousSessions) {
    bench("RV-7320,usb=R1");
    InstrumentLink link;
    link.DiscoverMeters();
    // A second discovery must replace the first one's slots and candidates, not add to them.
    link.DiscoverMeters();
    EXPECT_EQ(link.deviceCount(), 1);
    EXPECT_EQ(link.candidateCount(), 1);
    link.CloseAll();
    // After CloseAll, a query gets an empty reply.
    EXPECT_EQ(link.QueryMeter(0, "func?\n"), "");
    link.CloseAll();  // twice is harmless
}

} // namespace
