// Readings: their format, the default inputs, overload, temperature units,
// the RV-7310's two-value reply, sample counts and determinism.
#include "MeterProbe.h"

#include "sim/model/ScpiText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>

using namespace simtest;
using sim::Model;

namespace {

// One reading: sign, one digit, point, eight digits, E, sign and two exponent digits, the shape
// printf "%+.8E" gives for ordinary values.
const std::regex kReadingFormat(R"([+-]\d\.\d{8}E[+-]\d{2})");
// The reply for an overloaded or invalid reading.
constexpr const char* Overload = "+9.90000000E+37";

TEST(NumberFormatTest, FormatsLikePrintfPlusDot8E)
{
    EXPECT_EQ(sim::formatScpiNumber(1.23456789), "+1.23456789E+00");
    EXPECT_EQ(sim::formatScpiNumber(-0.005), "-5.00000000E-03");
    EXPECT_EQ(sim::formatScpiNumber(0.0), "+0.00000000E+00");
    EXPECT_EQ(sim::formatScpiNumber(9.9e37), Overload);
    EXPECT_EQ(sim::formatScpiNumber(1000.0), "+1.00000000E+03");
    // NaN is not printed as text but maps to the overload value.
    EXPECT_EQ(sim::formatScpiNumber(std::numeric_limits<double>::quiet_NaN()), Overload);
    // formatFixed15 gives fifteen decimal places with no exponent, the form the RTD alpha query
    // answers in.
    EXPECT_EQ(sim::formatFixed15(0.00385), "0.003850000000000");
    EXPECT_EQ(sim::formatFixed15(-0.5), "-0.500000000000000");
}

// One function, its default simulated input, and a tolerance wide enough to absorb the reading
// noise.
struct DefaultCase {
    Model model;
    const char* configure;
    double expected;  // the default input in the unit read
    double tolerance;
};

void PrintTo(const DefaultCase& c, std::ostream* out)
{
    *out << sim::modelName(c.model) << ' ' << c.configure;
}

class DefaultInputTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultInputTest, ReadsThePlausibleDefaultSignal)
{
    const DefaultCase& c = GetParam();
    sim::Meter meter(configFor(c.model));
    ask(meter, c.configure);
    const std::string reply = ask(meter, "read?");
    ASSERT_TRUE(std::regex_match(reply, kReadingFormat)) << reply;
    EXPECT_NEAR(number(reply), c.expected, c.tolerance) << reply;
}

// The period default of 0.001 s is the reciprocal of the 1000 Hz frequency default, and four-wire
// resistance reads the same 1000 ohm as two-wire.
INSTANTIATE_TEST_SUITE_P(Functions, DefaultInputTest, ::testing::Values(
    DefaultCase{Model::RV7320, "CONF:VOLT:DC", 1.234567, 1e-4},
    DefaultCase{Model::RV7320, "CONF:VOLT:AC", 0.707107, 1e-4},
    DefaultCase{Model::RV7320, "CONF:CURR:DC", 0.012, 1e-5},
    DefaultCase{Model::RV7320, "CONF:RES", 1000.0, 0.1},
    DefaultCase{Model::RV7320, "CONF:FRES", 1000.0, 0.1},
    DefaultCase{Model::RV7320, "CONF:FREQ", 1000.0, 0.01},
    DefaultCase{Model::RV7320, "CONF:PER", 0.001, 1e-8},
    DefaultCase{Model::RV7320, "CONF:DIOD", 0.65, 1e-4},
    DefaultCase{Model::RV7320, "CONF:TEMP", 25.0, 0.02},
    DefaultCase{Model::RV7320, "CONF:TCO", 25.0, 0.02},
    DefaultCase{Model::RV7320, "CONF:VOLT:RAT", 0.5, 1e-5},
    DefaultCase{Model::RV7310, "CONF:CAP", 1e-6, 1e-9}));

TEST(OverloadTest, OpenContinuityReadsAsOverloadUntilLeadsAreShorted)
{
    sim::Meter meter(configFor(Model::RV7320));
    ask(meter, "CONF:CONT");
    // Continuity starts open, so read? gives the overload value until setInput applies a finite
    // resistance.
    EXPECT_EQ(ask(meter, "read?"), Overload);
    meter.setInput("CONT", 2.5);
    EXPECT_NEAR(number(ask(meter, "read?")), 2.5, 1e-3);
}

struct OverloadCase {
    const char* setup;
    const char* input;  // function root for setInput
    double value;
    bool overload;
};

void PrintTo(const OverloadCase& c, std::ostream* out)
{
    *out << c.setup << " with " << c.input << " = " << c.value;
}

class OverloadLimitTest : public ::testing::TestWithParam<OverloadCase> {};

TEST_P(OverloadLimitTest, ManualRangeReadsTo120PercentThenOverloads)
{
    const OverloadCase& c = GetParam();
    sim::Meter meter(configFor(Model::RV7310));
    ask(meter, c.setup);
    meter.setInput(c.input, c.value);
    const std::string reply = ask(meter, "read?");
    // The overload check compares magnitude and the text after the sign, so -1.21 V on the 1 V
    // range may read as the negative overload.
    if (c.overload) {
        EXPECT_GE(std::fabs(number(reply)), 9.9e37) << reply;
        EXPECT_EQ(reply.substr(1), std::string(Overload).substr(1)) << "overload keeps the sign: " << reply;
    } else {
        EXPECT_LT(std::fabs(number(reply)), 9.9e20) << reply;
    }
    EXPECT_TRUE(drainErrors(meter).empty());
}

// A manual range reads up to 120% of full scale: on 1 V, 1.19 V reads and 1.21 V overloads in
// either polarity, while auto range moves 1.21 V to 10 V. On the 10 mA range, 0.011 A is 110% and
// still reads.
INSTANTIATE_TEST_SUITE_P(Limits, OverloadLimitTest, ::testing::Values(
    OverloadCase{"CONF:VOLT:DC 1", "VOLT:DC", 1.19, false},
    OverloadCase{"CONF:VOLT:DC 1", "VOLT:DC", 1.21, true},
    OverloadCase{"CONF:VOLT:DC 1", "VOLT:DC", -1.21, true},
    OverloadCase{"CONF:VOLT:DC", "VOLT:DC", 1.21, false},   // auto range moves up
    OverloadCase{"CONF:VOLT:DC", "VOLT:DC", 1300.0, true},  // beyond the top range
    OverloadCase{"CONF:RES 100", "RES", 1000.0, true},
    OverloadCase{"CONF:CURR:DC 0.01", "CURR", 0.011, false},
    OverloadCase{"CONF:CAP 1E-9", "CAP", 1e-6, true},
    OverloadCase{"CONF:DIOD", "DIOD", 1.5, true},           // an open junction
    // Frequency is measured on the AC voltage input: its amplitude decides.
    OverloadCase{"CONF:FREQ 0.1", "VOLT:AC", 0.707107, true},
    OverloadCase{"CONF:FREQ 1", "VOLT:AC", 0.707107, false},
    OverloadCase{"CONF:VOLT:DC 1", "VOLT:DC", std::numeric_limits<double>::quiet_NaN(), true}));

TEST(TemperatureTest, ReadsInTheSelectedUnit)
{
    sim::Meter meter(configFor(Model::RV7320));
    ask(meter, "CONF:TEMP");
    meter.setInput("TEMP", 100.0);
    EXPECT_NEAR(number(ask(meter, "read?")), 100.0, 0.02);
    // Changing the unit converts the same 100 C input to 212 F, then 373.15 K; the K unit stays in
    // force after the switch to the thermocouple.
    ask(meter, "SENS:UNIT F");
    EXPECT_NEAR(number(ask(meter, "read?")), 212.0, 0.05);
    ask(meter, "UNIT K");
    EXPECT_NEAR(number(ask(meter, "read?")), 373.15, 0.02);
    ask(meter, "CONF:TCO");
    EXPECT_NEAR(number(ask(meter, "read?")), 298.15, 0.02) << "thermocouple default 25 C in kelvin";
}

TEST(SecondDisplayTest, Rv7310ReadsTwoValuesWhileTheSecondDisplayIsOn)
{
    sim::Meter meter(configFor(Model::RV7310));
    ask(meter, "CONF:VOLT:DC");
    EXPECT_EQ(ask(meter, "func2?"), "\"NONE\"");

    // Function2 is the long form of func2, and the FREQ:VOLT name is reported back as FREQ.
    EXPECT_EQ(ask(meter, "Function2 \"FREQ:VOLT\""), NoReply);
    EXPECT_EQ(ask(meter, "func2?"), "\"FREQ\"");
    // With the second display on, read? returns the primary and secondary readings joined by a
    // comma: the default DC volts, then the default 1000 Hz.
    const std::string reply = ask(meter, "read?");
    const auto comma = reply.find(',');
    ASSERT_NE(comma, std::string::npos) << reply;
    EXPECT_TRUE(std::regex_match(reply.substr(0, comma), kReadingFormat));
    EXPECT_TRUE(std::regex_match(reply.substr(comma + 1), kReadingFormat));
    EXPECT_NEAR(number(reply.substr(0, comma)), 1.234567, 1e-4);
    EXPECT_NEAR(number(reply.substr(comma + 1)), 1000.0, 0.01);
    EXPECT_LE(reply.size(), 60u) << "the panel reads at most 60 bytes";

    // The panel switches the second display off with a blank before the line end.
    EXPECT_EQ(ask(meter, "func2 \"NONE\" "), NoReply);
    EXPECT_EQ(ask(meter, "func2?"), "\"NONE\"");
    // Once the second display is off, read? returns a single value again.
    EXPECT_EQ(ask(meter, "read?").find(','), std::string::npos);
    EXPECT_TRUE(drainErrors(meter).empty());
}

TEST(SecondDisplayTest, AcceptsEverySecondFunctionTheDesktopOffersAndNoOther)
{
    sim::Meter meter(configFor(Model::RV7310));
    ask(meter, "CONF:TCO");
    // Each pair is the name sent and the name func2? answers; the voltage-based frequency and
    // period names come back shortened, the current ones unchanged.
    const std::pair<const char*, const char*> names[] = {
        {"VOLT", "VOLT"}, {"CURR", "CURR"}, {"RES", "RES"}, {"FRES", "FRES"}, {"VOLT:AC", "VOLT:AC"},
        {"CURR:AC", "CURR:AC"}, {"FREQ:VOLT", "FREQ"}, {"PER:VOLT", "PER"}, {"FREQ:CURR", "FREQ:CURR"},
        {"PER:CURR", "PER:CURR"}, {"CAP", "CAP"}, {"TCO", "TCO"}, {"TEMP", "TEMP"}, {"NONE", "NONE"}};
    for (const auto& [command, reply] : names) {
        ask(meter, std::string("Function2 \"") + command + "\"");
        EXPECT_EQ(ask(meter, "func2?"), '"' + std::string(reply) + '"') << command;
        EXPECT_EQ(ask(meter, "SENS:FUNC2?"), '"' + std::string(reply) + '"') << command;
    }
    EXPECT_TRUE(drainErrors(meter).empty());

    // Continuity, diode, ratio and an unknown name are each refused with -224.
    for (const char* refused : {"Function2 \"CONT\"", "Function2 \"DIOD\"", "Function2 \"VOLT:RAT\"", "Function2 \"XYZ\""})
        ask(meter, refused);
    EXPECT_EQ(drainErrorCodes(meter), (std::vector<int>{-224, -224, -224, -224}));
}

TEST(SampleCountTest, ReturnsThatManyReadingsPerRequest)
{
    sim::Meter meter(configFor(Model::RV7320));
    ask(meter, "sample:count 3");
    EXPECT_EQ(ask(meter, "sample:count?"), "+3");
    const std::string reply = ask(meter, "read?");
    // Three samples come back in one reply separated by two commas.
    EXPECT_EQ(std::count(reply.begin(), reply.end(), ','), 2) << reply;

    ask(meter, "sample:count 1");
    EXPECT_EQ(ask(meter, "read?").find(','), std::string::npos);

    for (const char* refused : {"sample:count 0", "sample:count 50001", "sample:count abc"})
        ask(meter, refused);
    // 0 and 50001 are counts the meter refuses (-222), and a non-number queues -104; each refusal
    // leaves the count at 1.
    EXPECT_EQ(drainErrorCodes(meter), (std::vector<int>{-222, -222, -104}));
    EXPECT_EQ(ask(meter, "SAMP:COUN?"), "+1");
}

TEST(SampleCountTest, RefusesMoreReadingsThanOneRequestCanHold)
{
    sim::Meter meter(configFor(Model::RV7320));
    // 50000 samples times 2 triggers is 100000 readings, more than one READ? may return, so the
    // query queues -223 and answers nothing.
    ask(meter, "SAMP:COUN 50000;:TRIG:COUN 2");
    EXPECT_EQ(ask(meter, "READ?"), NoReply);
    EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{-223});
}

TEST(TriggerTest, InitiateThenFetchReturnsTheReadingsTaken)
{
    sim::Meter meter(configFor(Model::RV7320));
    // FETC? before any INIT has no readings to return and queues -230.
    EXPECT_EQ(ask(meter, "FETC?"), NoReply);
    EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{-230});
    ask(meter, "trig:sour ext;:trig:count 1;:init");
    EXPECT_EQ(ask(meter, "*OPC?"), "1");
    EXPECT_EQ(ask(meter, "TRIG:SOUR?"), "EXT");
    const std::string taken = ask(meter, "FETC?");
    // INIT takes the readings and FETC? returns the stored one; a second FETC? gives the same
    // text, so fetching takes no new reading.
    EXPECT_TRUE(std::regex_match(taken, kReadingFormat)) << taken;
    EXPECT_EQ(ask(meter, "FETC?"), taken);
    ask(meter, "trig:sour imm");
    EXPECT_TRUE(drainErrors(meter).empty());
}

// Runs a fixed command sequence on a fresh meter built with the given seed and collects every
// reply, covering primary, resistance, second-display and MEAS readings.
std::vector<std::string> session(std::uint64_t seed)
{
    sim::Meter meter(configFor(Model::RV7310, "RIVO", seed));
    std::vector<std::string> replies;
    for (const char* line : {"read?", "CONF:RES", "read?", "func2 \"TCO\"", "read?", "MEAS:VOLT:AC?", "read?"})
        replies.push_back(ask(meter, line));
    return replies;
}

TEST(DeterminismTest, SameSeedAndCommandsGiveTheSameReadings)
{
    // The same seed reproduces every reply exactly; seeds 7 and 8 must differ somewhere in the
    // sequence.
    EXPECT_EQ(session(7), session(7));
    EXPECT_NE(session(7), session(8));
}

TEST(DeterminismTest, ConsecutiveReadingsCarryNoise)
{
    sim::Meter meter(configFor(Model::RV7320));
    // Two reads of the same input differ because each reading carries fresh noise.
    EXPECT_NE(ask(meter, "read?"), ask(meter, "read?"));
}

TEST(IndependenceTest, TwoMetersShareNoState)
{
    sim::Meter first(configFor(Model::RV7310));
    sim::Meter second(configFor(Model::RV7310));
    // Function, range, error queue and input changes on one meter must leave the other at power-on
    // state, reading the default 1.234567 V.
    ask(first, "CONF:RES 100;:BOGUS");
    first.setInput("VOLT:DC", 5.0);
    EXPECT_EQ(ask(second, "func?;RES:RANG:AUTO?"), "\"VOLT\";1");
    EXPECT_TRUE(drainErrors(second).empty());
    EXPECT_NEAR(number(ask(second, "read?")), 1.234567, 1e-4);
}

} // namespace
