// The Setting Device dialog writes settings and reads them back; its checks
// compare some replies exactly and others as numbers with exact equality.
// Every write below is spelled exactly as the dialog composes it.
#include "MeterProbe.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace simtest;
using sim::Model;

namespace {

// One case: the model and maker given to configFor(), the writes, one query and the reply text,
// which must match exactly.
struct RoundTrip {
    Model model;
    const char* maker;
    const char* writes;  // lines sent one by one, separated by '\n'
    const char* query;
    const char* expected;
};

// Lets the test framework name a failing case by maker, model, writes and query instead of
// printing raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* out)
{
    *out << c.maker << ' ' << sim::modelName(c.model) << ": " << c.writes << " -> " << c.query;
}

class SettingsRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SettingsRoundTripTest, QueryReturnsWhatWasWritten)
{
    const RoundTrip& c = GetParam();
    sim::Meter meter(configFor(c.model, c.maker));
    std::string_view writes = c.writes;
    // Sends the writes one line at a time. For the last line, find() returns npos, so substr(0,
    // npos) takes the rest of the view and the view is then emptied to end the loop.
    while (!writes.empty()) {
        const auto end = writes.find('\n');
        // Every write must produce no reply.
        EXPECT_EQ(ask(meter, writes.substr(0, end)), NoReply) << writes.substr(0, end);
        writes = end == std::string_view::npos ? std::string_view{} : writes.substr(end + 1);
    }
    // The reply is compared as text. The error queue must also be empty, so a write that was
    // refused without any reply still fails the case.
    EXPECT_EQ(ask(meter, c.query), c.expected);
    EXPECT_TRUE(drainErrors(meter).empty());
}

// Short aliases keep each case in the tables on one line.
constexpr Model R10 = Model::RV7310;
constexpr Model R20 = Model::RV7320;

// Worked examples in the cases: an RV-7320 AC range of 750 reads back as 1000, and an RV-7320 NPLC
// of 0.2 reads back as 1, since that list holds 0.02, 0.1, 1 and 10 and the next value up is 1.
// Frequency and period keep their own aperture: setting PER after FREQ leaves FREQ at 1. Likewise,
// FREQ:CURR:aper on the RV-7310 leaves FREQ:APER at 1.
INSTANTIATE_TEST_SUITE_P(MainFunction, SettingsRoundTripTest, ::testing::Values(
    RoundTrip{R20, "RIVO", "CONF:VOLT:DC\nSENS:VOLT:DC:RANGE:AUTO 0\nSENS:VOLT:DC:RANGE 10.000000000000", "SENS:VOLT:DC:RANGE?", "+1.00000000E+01"},
    RoundTrip{R20, "RIVO", "SENS:VOLT:DC:RANGE:AUTO 0", "VOLT:DC:range:auto?", "0"},
    RoundTrip{R20, "RIVO", "SENS:VOLT:DC:RANGE:AUTO 0\nSENS:VOLT:DC:RANG:AUTO 1", "SENS:VOLT:DC:RANG:AUTO?", "1"},
    RoundTrip{R20, "RIVO", "SENS:CURR:DC:RANGE:AUTO 0\nSENS:CURR:DC:RANGE 0.010000000000", "CURR:DC:range?", "+1.00000000E-02"},
    RoundTrip{R20, "RIVO", "SENS:VOLT:AC:RANGE 750.000000000000", "SENS:VOLT:AC:RANGE?", "+1.00000000E+03"},
    RoundTrip{R10, "RIVO", "SENS:VOLT:AC:RANGE 1000.000000000000", "VOLT:AC:range?", "+1.00000000E+03"},
    RoundTrip{R20, "RIVO", "SENS:FRES:RANGE 100000000.000000000000", "FRES:range?", "+1.00000000E+08"},
    RoundTrip{R10, "RIVO", "SENS:CAP:RANGE:AUTO 0\nSENS:CAP:RANGE 0.000001000000", "sens:cap:rang?", "+1.00000000E-06"},
    RoundTrip{R10, "RIVO", "CONF:VOLT:RAT\nSENS:VOLT:DC:RAT:RANGE:AUTO 0\nSENS:VOLT:DC:RAT:RANGE 100.000000000000", "SENS:VOLT:DC:RAT:RANGE?", "+1.00000000E+02"},
    RoundTrip{R10, "RIVO", "SENS:VOLT:DC:RAT:RANGE:AUTO 0\nSENS:VOLT:DC:RAT:RANGE:AUTO 1", "SENS:VOLT:DC:RAT:RANGE:AUTO?", "1"},
    RoundTrip{R10, "RIVO", "SENS:VOLT:DC:RAT:NPLC 10", "SENS:VOLT:DC:RAT:NPLC?", "+1.00000000E+01"},
    // Frequency and period: voltage range of the input, and a gate time of each function's own.
    RoundTrip{R20, "RIVO", "SENS:FREQ:volt:rang:auto on", "SENS:FREQ:volt:rang:auto?", "1"},
    RoundTrip{R20, "RIVO", "SENS:PER:volt:rang 10.0", "SENS:PER:volt:rang?", "+1.00000000E+01"},
    RoundTrip{R20, "RIVO", "SENS:PER:volt:rang 10.0", "SENS:PER:volt:rang:auto?", "0"},
    RoundTrip{R20, "RIVO", "SENS:FREQ:volt:rang 750.0", "SENS:FREQ:volt:rang?", "+1.00000000E+03"},
    RoundTrip{R20, "RIVO", "SENS:freq:APER 0.01", "SENS:FREQ:APER?", "+1.00000000E-02"},
    RoundTrip{R20, "RIVO", "CONF:PER\nSENS:per:APER 1", "SENS:PER:APER?", "+1.00000000E+00"},
    RoundTrip{R20, "RIVO", "SENS:freq:APER 1\nSENS:per:APER 0.01", "SENS:FREQ:APER?", "+1.00000000E+00"},
    RoundTrip{R20, "RIVO", "SENS:freq:APER 1\nSENS:per:APER 0.01", "SENS:PER:APER?", "+1.00000000E-02"},
    RoundTrip{R10, "RIVO", "FREQ:aper 1\nFREQ:CURR:aper 0.01", "FREQ:APER?", "+1.00000000E+00"},
    // Integration time: each model and variant has its own list.
    RoundTrip{R20, "RIVO", "SENS:VOLT:DC:NPLC 0.02", "SENS:VOLT:DC:NPLC?", "+2.00000000E-02"},
    RoundTrip{R20, "RIVO", "SENS:RES:NPLC 0.1", "SENS:RES:NPLC?", "+1.00000000E-01"},
    RoundTrip{R20, "RIVO", "SENS:CURR:DC:NPLC 10", "SENS:CURR:DC:NPLC?", "+1.00000000E+01"},
    RoundTrip{R20, "KOVA", "SENS:FRES:NPLC 0.2", "SENS:FRES:NPLC?", "+2.00000000E-01"},
    RoundTrip{R20, "KOVA", "SENS:VOLT:DC:NPLC 100", "SENS:VOLT:DC:NPLC?", "+1.00000000E+02"},
    RoundTrip{R20, "RIVO", "SENS:VOLT:DC:NPLC 0.2", "SENS:VOLT:DC:NPLC?", "+1.00000000E+00"},  // no 0.2 here: rounds up
    RoundTrip{R10, "RIVO", "SENS:VOLT:DC:NPLC 0.006", "SENS:VOLT:DC:NPLC?", "+6.00000000E-03"},
    RoundTrip{R10, "RIVO", "SENS:RES:NPLC 0.6", "SENS:RES:NPLC?", "+6.00000000E-01"},
    // AC filter.
    RoundTrip{R20, "RIVO", "SENS:DET:BAND 200", "SENS:DET:BAND?", "+2.00000000E+02"},
    RoundTrip{R10, "RIVO", "SENS:DET:BAND 3", "DETector:BANDwidth?", "+3.00000000E+00"},
    // Temperature sensor, thermocouple type and unit: compared as text.
    RoundTrip{R20, "RIVO", "CONF:TEMP\nSENS:TEMP:RTD:TYPE PT3916", "SENS:TEMP:RTD:TYPE?", "PT3916"},
    RoundTrip{R20, "RIVO", "SENS:TEMP:RTD:TYPE USER", "TEMP:RTD:TYPE?", "USER"},
    RoundTrip{R20, "RIVO", "CONF:TCOUPLE\nSENS:TCO:TYPE J", "SENS:TCO:TYPE?", "J"},
    RoundTrip{R10, "RIVO", "SENS:TCO:TYPE B", "TCO:TYPE?", "B"},
    RoundTrip{R20, "RIVO", "SENS:UNIT F", "SENS:UNIT?", "F"},
    RoundTrip{R10, "RIVO", "SENS:UNIT K", "SENS:UNIT?", "K"},
    // Sensor coefficients travel as "%.15f".
    RoundTrip{R20, "RIVO", "SENS:TEMP:RTD:ALPH 0.003926000000000", "SENS:TEMP:RTD:ALPH?", "0.003926000000000"},
    RoundTrip{R20, "RIVO", "SENS:TEMP:RTD:BETA 1.000000000000000", "SENS:TEMP:RTD:BETA?", "1.000000000000000"},
    RoundTrip{R20, "RIVO", "SENS:TEMP:RTD:DELT 0.000000000000000", "SENS:TEMP:RTD:DELT?", "0.000000000000000"},
    RoundTrip{R20, "RIVO", "SENS:TEMP:RTD:RZER 1000.000000000000000", "SENS:TEMP:RTD:RZER?", "1000.000000000000000"},
    RoundTrip{R10, "RIVO", "SENS:TEMP:SPRTD:RZER 10.000000000000000", "SENS:TEMP:SPRTD:RZER?", "10.000000000000000"},
    RoundTrip{R10, "RIVO", "SENS:TEMP:SPRTD:A4 -1.000000000000000", "SENS:TEMP:SPRTD:A4?", "-1.000000000000000"},
    RoundTrip{R10, "RIVO", "SENS:TEMP:SPRTD:B4 0.000123456789012", "SENS:TEMP:SPRTD:B4?", "0.000123456789012"},
    RoundTrip{R10, "RIVO", "SENS:TEMP:SPRTD:Ax 0.500000000000000", "SENS:TEMP:SPRTD:AX?", "0.500000000000000"},
    RoundTrip{R10, "RIVO", "SENS:TEMP:SPRTD:Bx -0.250000000000000", "SENS:TEMP:SPRTD:BX?", "-0.250000000000000"},
    RoundTrip{R10, "RIVO", "SENS:TEMP:SPRTD:Cx 0.000000000000001", "SENS:TEMP:SPRTD:CX?", "0.000000000000001"},
    RoundTrip{R20, "RIVO", "sample:count 1", "sample:count?", "+1"}));

// The second display's commands have no "SENS:" prefix and odd spellings.
INSTANTIATE_TEST_SUITE_P(SecondDisplay, SettingsRoundTripTest, ::testing::Values(
    RoundTrip{R10, "RIVO", "CONF:CURR:DC\nFunction2 \"FREQ:CURR\"", "func2?", "\"FREQ:CURR\""},
    RoundTrip{R10, "RIVO", "FREQ:CURR:range 3 ", "FREQ:CURR:range:auto?", "0"},
    RoundTrip{R10, "RIVO", "FREQ:CURR:range 3 ", "FREQ:CURR:range?", "+3.00000000E+00"},
    RoundTrip{R10, "RIVO", "RES:range 1000 ", "RES:range?", "+1.00000000E+03"},
    RoundTrip{R10, "RIVO", "RES:range 100000000 ", "RES:range?", "+1.00000000E+08"},
    RoundTrip{R10, "RIVO", "VOLT:range 10 V", "VOLT:range?", "+1.00000000E+01"},
    RoundTrip{R10, "RIVO", "CAP:range 1E-6", "CAP:range?", "+1.00000000E-06"},
    RoundTrip{R10, "RIVO", "CAP:range 10E-3", "CAP:range?", "+1.00000000E-02"},
    RoundTrip{R10, "RIVO", "FREQ:VOLT:range 100 ", "FREQ:VOLT:range?", "+1.00000000E+02"},
    RoundTrip{R10, "RIVO", "FREQ:VOLT:range 100 \nFREQ:VOLT:range:auto ON", "FREQ:VOLT:range:auto?", "1"},
    RoundTrip{R10, "RIVO", "PER:CURR:range:auto ON", "PER:CURR:range:auto?", "1"},
    RoundTrip{R10, "RIVO", "CURR:nplc 10", "CURR:nplc?", "+1.00000000E+01"},
    RoundTrip{R10, "RIVO", "FRES:nplc 0.02", "FRES:nplc?", "+2.00000000E-02"},
    RoundTrip{R10, "RIVO", "DETector:BANDwidth 20", "DETector:BANDwidth?", "+2.00000000E+01"},
    RoundTrip{R10, "RIVO", "FREQ:aper 0.1", "FREQ:APERture?", "+1.00000000E-01"},
    RoundTrip{R10, "RIVO", "PER:aper 1", "PER:APERture?", "+1.00000000E+00"},
    RoundTrip{R10, "RIVO", "TCO:TYPE N", "TCO:TYPE?", "N"},
    RoundTrip{R10, "RIVO", "TEMP:RTD:TYPE SPRTD", "TEMP:RTD:TYPE?", "SPRTD"},
    RoundTrip{R10, "RIVO", "UNIT C", "UNIT?", "C"}));

// The dialog accepts a range when the reply, converted to a number, equals
// the value it sent exactly. Checked for every range of every function.
struct RangeList {
    // The meter is built for this model with configFor()'s default maker.
    Model model;
    // A printf format applied to each value; for example, "%.12f" turns 0.01 into
    // "SENS:CURR:DC:RANGE 0.010000000000".
    const char* format;  // the dialog's write, with the value's conversion
    const char* query;
    // Every range the dialog offers for this function; each one must read back as the same double.
    std::vector<double> values;
};

// Each list gets a fresh meter. Every value is written through its format, and the reply,
// converted by number(), is compared with == against the double that was sent, with no tolerance.
// So "+1.00000000E-02" must convert to exactly the double 0.01.
TEST(RangeReadBackTest, EveryRangeOfTheSettingsTableReadsBackExactly)
{
    const std::vector<double> volts{0.1, 1, 10, 100, 1000};
    const std::vector<double> resistance{100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const RangeList lists[] = {
        {R20, "SENS:VOLT:DC:RANGE %.12f", "SENS:VOLT:DC:RANGE?", volts},
        {R20, "SENS:CURR:DC:RANGE %.12f", "SENS:CURR:DC:RANGE?", {0.01, 0.1, 1, 3}},
        {R10, "SENS:CURR:DC:RANGE %.12f", "SENS:CURR:DC:RANGE?", {0.01, 0.1, 1, 3, 10}},
        {R20, "SENS:VOLT:AC:RANGE %.12f", "SENS:VOLT:AC:RANGE?", {0.1, 1, 10, 100}},
        {R10, "SENS:VOLT:AC:RANGE %.12f", "SENS:VOLT:AC:RANGE?", volts},
        {R20, "SENS:CURR:AC:RANGE %.12f", "SENS:CURR:AC:RANGE?", {1, 3}},
        {R10, "SENS:CURR:AC:RANGE %.12f", "SENS:CURR:AC:RANGE?", {1, 3, 10}},
        {R20, "SENS:RES:RANGE %.12f", "SENS:RES:RANGE?", resistance},
        {R10, "SENS:FRES:RANGE %.12f", "SENS:FRES:RANGE?", resistance},
        {R10, "SENS:FREQ:volt:rang %.1f", "SENS:FREQ:volt:rang?", volts},
        {R10, "SENS:PER:volt:rang %.1f", "SENS:PER:volt:rang?", volts},
        {R10, "SENS:VOLT:DC:RAT:RANGE %.12f", "SENS:VOLT:DC:RAT:RANGE?", volts},
        {R10, "SENS:CAP:RANGE %.12f", "SENS:CAP:RANGE?", {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2}},
    };
    for (const RangeList& list : lists) {
        sim::Meter meter(configFor(list.model));
        for (double value : list.values) {
            // The longest command, a 1E8 resistance range in "%.12f" after its header, is well
            // under 100 characters; snprintf would truncate rather than overrun.
            char command[100];
            std::snprintf(command, sizeof command, list.format, value);
            ask(meter, command);
            EXPECT_EQ(number(ask(meter, list.query)), value) << command;
        }
        // Errors build up across the whole list and are checked once at its end, so any refused
        // value fails that list's check.
        EXPECT_TRUE(drainErrors(meter).empty()) << list.format;
    }
}

// Each model and maker has its own list of integration times. Each value is sent as its string and
// compared exactly with strtod() of that same string, so "0.006" must come back as the double that
// strtod gives for "0.006".
TEST(RangeReadBackTest, EveryIntegrationTimeOfTheDialogReadsBackExactly)
{
    struct NplcList {
        Model model;
        const char* maker;
        std::vector<const char*> values;
    };
    const NplcList lists[] = {
        {R10, "RIVO", {"0.001", "0.006", "0.02", "0.06", "0.2", "0.6", "1", "2", "10", "100"}},
        {R20, "RIVO", {"0.02", "0.1", "1", "10"}},
        {R20, "KOVA", {"0.02", "1", "0.2", "10", "100"}},
    };
    for (const NplcList& list : lists) {
        sim::Meter meter(configFor(list.model, list.maker));
        for (const char* value : list.values) {
            // The KOVA list is not in ascending order; each write stands on its own, whatever
            // value came before it.
            ask(meter, std::string("SENS:VOLT:DC:NPLC ") + value);
            EXPECT_EQ(number(ask(meter, "SENS:VOLT:DC:NPLC?")), std::strtod(value, nullptr)) << list.maker << ' ' << value;
        }
        EXPECT_TRUE(drainErrors(meter).empty()) << list.maker;
    }
}

// One refused write, and the single error code it must queue.
struct RefusedSetting {
    Model model;
    const char* command;
    int error;
};

void PrintTo(const RefusedSetting& c, std::ostream* out)
{
    *out << sim::modelName(c.model) << ' ' << c.command;
}

class RefusedSettingTest : public ::testing::TestWithParam<RefusedSetting> {};

// The command must give no reply and queue exactly the expected code. The seven settings must read
// back unchanged, so a refused write must not change even part of the state.
TEST_P(RefusedSettingTest, QueuesTheErrorAndKeepsTheSetting)
{
    const RefusedSetting& c = GetParam();
    sim::Meter meter(configFor(c.model));
    // The queries are joined with semicolons, so one reply holds every value and the before and
    // after replies can be compared as whole strings.
    const char* readBack = "SENS:TCO:TYPE?;SENS:UNIT?;TEMP:RTD:TYPE?;TEMP:RTD:ALPH?;DET:BAND?;VOLT:NPLC?;FREQ:APER?";
    const std::string before = ask(meter, readBack);
    EXPECT_EQ(ask(meter, c.command), NoReply);
    EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{c.error});
    EXPECT_EQ(ask(meter, readBack), before);
}

// Out-of-range values fail even by a small margin, such as an alpha of 0.0100001 or one of -1E-15.
// A unit suffix, a quoted number, a missing parameter and an extra parameter each expect the code
// shown for them.
INSTANTIATE_TEST_SUITE_P(Settings, RefusedSettingTest, ::testing::Values(
    RefusedSetting{R20, "SENS:TCO:TYPE B", -224},   // type B is the RV-7310's only
    RefusedSetting{R10, "SENS:TCO:TYPE Q", -224},
    RefusedSetting{R10, "SENS:TCO:TYPE KJ", -224},
    RefusedSetting{R10, "SENS:UNIT X", -224},
    RefusedSetting{R10, "SENS:TEMP:RTD:TYPE PT1000", -224},
    RefusedSetting{R10, "SENS:TEMP:RTD:ALPH 0.0100001", -222},
    RefusedSetting{R10, "SENS:TEMP:RTD:ALPH -0.000000000000001", -222},
    RefusedSetting{R10, "SENS:DET:BAND 300", -222},
    RefusedSetting{R10, "SENS:DET:BAND 0", -222},
    RefusedSetting{R10, "SENS:VOLT:NPLC 1000", -222},
    RefusedSetting{R10, "SENS:VOLT:NPLC -1", -222},
    RefusedSetting{R10, "SENS:FREQ:APER 2", -222},
    RefusedSetting{R10, "SENS:FREQ:APER 1 V", -131},
    RefusedSetting{R10, "SENS:DET:BAND \"20\"", -104},
    RefusedSetting{R10, "SENS:UNIT", -109},
    RefusedSetting{R10, "SENS:UNIT C,F", -108}));

} // namespace
