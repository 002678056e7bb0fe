// The error queue, the event status register and the status byte.
#include "MeterProbe.h"

#include <gtest/gtest.h>

using namespace simtest;
using sim::Model;

namespace {

TEST(ErrorQueueTest, ReportsErrorsOldestFirstThenNoError)
{
    sim::Meter meter(configFor(Model::RV7320));
    EXPECT_EQ(ask(meter, "SYST:ERR?"), "+0,\"No error\"");
    ask(meter, "BOGUS");
    ask(meter, "VOLT:RANG 5000");
    // Errors come out oldest first: the unknown header's -113 before the out-of-range -222, and
    // the long header form reads the same queue.
    EXPECT_EQ(ask(meter, "SYST:ERR?"), "-113,\"Undefined header\"");
    EXPECT_EQ(ask(meter, "SYSTem:ERRor:NEXT?"), "-222,\"Data out of range\"");
    EXPECT_EQ(ask(meter, "syst:err?"), "+0,\"No error\"");
}

TEST(ErrorQueueTest, AFullQueueKeepsTheOldestAndEndsWithQueueOverflow)
{
    sim::Meter meter(configFor(Model::RV7320));
    ask(meter, "VOLT:RANG 5000");
    // One -222 and 30 -113 entries overflow the queue: the -222 and the 18 oldest -113 are kept,
    // and the last slot becomes -350, for 20 entries.
    for (int i = 0; i < 30; ++i)
        ask(meter, "BOGUS");
    const std::vector<int> codes = drainErrorCodes(meter);
    ASSERT_EQ(codes.size(), 20u);
    EXPECT_EQ(codes.front(), -222);
    EXPECT_EQ(codes[18], -113);
    EXPECT_EQ(codes.back(), -350);
}

TEST(ErrorQueueTest, AFailedUnitDoesNotStopTheRestOfTheMessage)
{
    sim::Meter meter(configFor(Model::RV7320));
    // Units run independently: BOGUS queues -113, *IDN? and func? still answer, and VOLT:RANG?
    // with a stray parameter queues -104 and adds nothing.
    EXPECT_EQ(ask(meter, "BOGUS;*IDN?;VOLT:RANG?  X;func?"), "RIVO,RV-7320,SIM00001,1.05;\"VOLT\"");
    EXPECT_EQ(drainErrorCodes(meter), (std::vector<int>{-113, -104}));
}

TEST(EventStatusTest, ErrorClassesSetTheirBitsAndReadingClearsThem)
{
    sim::Meter meter(configFor(Model::RV7320));
    EXPECT_EQ(ask(meter, "*ESR?"), "0");
    ask(meter, "BOGUS");
    EXPECT_EQ(ask(meter, "*ESR?"), "32");
    EXPECT_EQ(ask(meter, "*ESR?"), "0");
    ask(meter, "SENS:UNIT X");
    EXPECT_EQ(ask(meter, "*ESR?"), "16");
    ask(meter, "BOGUS;SENS:UNIT X;*OPC");
    // Command error sets 32, execution error 16 and *OPC sets 1, so all three together read 49.
    EXPECT_EQ(ask(meter, "*ESR?"), "49");
}

TEST(EventStatusTest, ClearStatusEmptiesQueueAndRegisterButResetDoesNot)
{
    sim::Meter meter(configFor(Model::RV7320));
    // *RST leaves the event status register and the error queue alone, so the earlier -113 is
    // still there next to the new one.
    ask(meter, "BOGUS;*RST");
    EXPECT_EQ(ask(meter, "*ESR?"), "32");
    ask(meter, "BOGUS");
    EXPECT_EQ(drainErrorCodes(meter), (std::vector<int>{-113, -113}));
    ask(meter, "BOGUS;*CLS");
    EXPECT_EQ(ask(meter, "*ESR?;SYST:ERR?"), "0;+0,\"No error\"");
}

TEST(EventStatusTest, StatusByteSummarisesQueueAndEnabledEvents)
{
    sim::Meter meter(configFor(Model::RV7320));
    EXPECT_EQ(ask(meter, "*STB?"), "0");
    ask(meter, "*ESE 32;*SRE 36");
    EXPECT_EQ(ask(meter, "*ESE?;*SRE?"), "32;36");
    ask(meter, "BOGUS");
    EXPECT_EQ(ask(meter, "*STB?"), "100");  // queue (4) + event summary (32) + service request (64)
    ask(meter, "*ESE 256");
    EXPECT_EQ(drainErrorCodes(meter), (std::vector<int>{-113, -222}));
    // After draining, the queue bit (4) is gone; the unread event bit still passes the enable
    // mask, so 32 plus the service request bit 64 remain.
    EXPECT_EQ(ask(meter, "*STB?"), "96");
}

} // namespace
