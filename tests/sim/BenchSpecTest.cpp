/*
 * Checks that parseBenchSpec turns the default bench text and hand-written specs into instrument
 * lists with resource names, meter settings and faults. It also checks that each malformed or
 * unsupported spec yields a non-empty error together with an empty instrument list, so nothing
 * partial is kept.
 */
#include "sim/BenchSpec.h"

#include <gtest/gtest.h>

namespace {

TEST(BenchSpec, DefaultBenchHasTheFourInstruments) {
    auto bench = sim::parseBenchSpec(sim::defaultBenchSpec());
    ASSERT_EQ(bench.error, "");
    ASSERT_EQ(bench.instruments.size(), 4u);
    EXPECT_EQ(bench.instruments[0].resourceName, "USB0::0x5256::0x7320::SIM20001::INSTR");
    EXPECT_EQ(bench.instruments[0].meter.scannerChannels, 20);
    EXPECT_EQ(bench.instruments[1].resourceName, "USB0::0x5256::0x7310::SIM10001::INSTR");
    EXPECT_EQ(bench.instruments[2].meter.model, sim::Model::Foreign);
    EXPECT_EQ(bench.instruments[3].resourceName, "GPIB0::7::INSTR");
    EXPECT_EQ(bench.instruments[3].meter.model, sim::Model::RV7310);
}

TEST(BenchSpec, OptionsAndFaults) {
    // Instruments are separated by ';' and may carry surrounding blanks and a newline. A bare word
    // such as silent, garbage or long sets a fault flag, while key=value sets an address, delay,
    // count, maker or seed.
    auto bench = sim::parseBenchSpec(" RV-7310 , gpib=22, delay=150, drop=4, silent ;\nRV-7320,usb=X-1,maker=KOVA,seed=9,garbage,long");
    ASSERT_EQ(bench.error, "");
    ASSERT_EQ(bench.instruments.size(), 2u);
    const auto& a = bench.instruments[0];
    EXPECT_EQ(a.resourceName, "GPIB0::22::INSTR");
    EXPECT_EQ(a.faults.replyDelay.count(), 150);
    EXPECT_EQ(a.faults.dropAfter, 4);
    EXPECT_TRUE(a.faults.silent);
    const auto& b = bench.instruments[1];
    EXPECT_EQ(b.resourceName, "USB0::0x5256::0x7320::X-1::INSTR");
    EXPECT_EQ(b.meter.maker, "KOVA");
    EXPECT_EQ(b.meter.seed, 9u);
    EXPECT_TRUE(b.faults.garbage);
    EXPECT_TRUE(b.faults.overlong);
}

TEST(BenchSpec, RejectsWhatItCannotSimulate) {
    // Each spec must fail as a whole: a GPIB address out of range or not numeric, a scanner value
    // the model refuses, a serial with a blank or '::', an unknown key, a negative delay, two
    // instruments on one address, a zero drop count, or a value given to a flag.
    for (const char* bad : {"RV-7310,gpib=31", "RV-7310,gpib=x", "RV-7310,scanner=20", "RV-7320,scanner=12",
                            "RV-7320,usb=bad serial", "RV-7320,usb=A::B", "RV-7320,colour=red", "RV-7320,delay=-1",
                            "RV-7310,gpib=7;RV-7320,gpib=7", "RV-7320,drop=0", "RV-7320,silent=1"}) {
        auto bench = sim::parseBenchSpec(bad);
        EXPECT_NE(bench.error, "") << bad;
        EXPECT_TRUE(bench.instruments.empty()) << bad;
    }
}

} // namespace
