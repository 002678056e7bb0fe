// Function switching, the "FUNC?" names the desktop parses, and per-function
// range state with snapping and auto range.
#include "MeterProbe.h"

#include <gtest/gtest.h>

using namespace simtest;
using sim::Model;

namespace {

// One function switch: the CONF command to send and the quoted name func? must then answer.
struct FunctionCase {
    Model model;
    const char* configure;  // as the panel's buttons and the settings dialog send it
    const char* reply;      // "func?"
};

// Lets gtest name each parameterised case by model and command instead of by raw bytes.
void PrintTo(const FunctionCase& c, std::ostream* out)
{
    *out << sim::modelName(c.model) << ' ' << c.configure;
}

class FunctionSwitchTest : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(FunctionSwitchTest, ReportsTheFunctionNameTheDesktopExpects)
{
    const FunctionCase& c = GetParam();
    sim::Meter meter(configFor(c.model));
    // Starting from resistance makes each CONF, including the one for the power-on function,
    // change the reported function visibly.
    ask(meter, "CONF:RES");
    EXPECT_EQ(ask(meter, c.configure), NoReply);
    EXPECT_EQ(ask(meter, "func?"), c.reply);
    EXPECT_TRUE(drainErrors(meter).empty());
}

// Each of the 15 common commands is built for both models, giving 30 cases, plus capacitance,
// which only Model::RV7310 accepts, for 31.
std::vector<FunctionCase> functionCases()
{
    const std::pair<const char*, const char*> common[] = {
        {"CONF:VOLT:DC", "\"VOLT\""}, {"CONF:VOLT:AC", "\"VOLT:AC\""}, {"CONF:CURR:DC", "\"CURR\""},
        {"CONF:CURR:AC", "\"CURR:AC\""}, {"CONF:RES", "\"RES\""}, {"CONF:FRES", "\"FRES\""},
        {"CONF:FREQ", "\"FREQ\""}, {"CONF:PER", "\"PER\""}, {"CONF:CONT", "\"CONT\""},
        {"CONF:DIOD", "\"DIOD\""}, {"CONF:DIODE", "\"DIOD\""}, {"CONF:TEMP", "\"TEMP\""},
        {"CONF:TCO", "\"TCO\""}, {"CONF:TCOUPLE", "\"TCO\""}, {"CONF:VOLT:RAT", "\"VOLT:RAT\""},
    };
    std::vector<FunctionCase> cases;
    for (Model model : {Model::RV7310, Model::RV7320})
        for (const auto& [configure, reply] : common)
            cases.push_back({model, configure, reply});
    cases.push_back({Model::RV7310, "CONF:CAP", "\"CAP\""});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothModels, FunctionSwitchTest, ::testing::ValuesIn(functionCases()));

TEST(FunctionSwitchTest, Rv7320HasNoCapacitanceOrSecondDisplay)
{
    sim::Meter meter(configFor(Model::RV7320));
    // The first four are unknown headers on this model (-113), while FUNC with the CAP name is a
    // known header with a refused value (-224); none moves the meter off VOLT.
    for (const char* line : {"CONF:CAP", "sens:cap:rang?", "func2 \"NONE\" ", "func2?", "FUNC \"CAP\""})
        EXPECT_EQ(ask(meter, line), NoReply) << line;
    EXPECT_EQ(drainErrorCodes(meter), (std::vector<int>{-113, -113, -113, -113, -224}));
    EXPECT_EQ(ask(meter, "func?"), "\"VOLT\"");
}

TEST(FunctionSwitchTest, ConfigureWithARangeSetsItManuallyAndWithoutOneTurnsAutoOn)
{
    sim::Meter meter(configFor(Model::RV7320));
    ask(meter, "CONF:VOLT:AC 10");
    // A range argument to CONF selects manual range, so auto reads 0 and the range 10 V.
    EXPECT_EQ(ask(meter, "VOLT:AC:RANG:AUTO?;VOLT:AC:RANG?"), "0;+1.00000000E+01");
    ask(meter, "CONF:VOLT:AC");
    EXPECT_EQ(ask(meter, "VOLT:AC:RANG:AUTO?"), "1");
    ask(meter, "CONF:RES 5000,0.1");
    // The 5000 is rounded up to the next range, 10 kOhm; the second argument is accepted without
    // error.
    EXPECT_EQ(ask(meter, "RES:RANG?"), "+1.00000000E+04");
    ask(meter, "CONF:TEMP PT385");
    EXPECT_EQ(ask(meter, "FUNC?;TEMP:RTD:TYPE?"), "\"TEMP\";PT385");
    EXPECT_TRUE(drainErrors(meter).empty());

    // A bad range leaves the function as it was.
    EXPECT_EQ(ask(meter, "CONF:VOLT:DC 5000"), NoReply);
    EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{-222});
    EXPECT_EQ(ask(meter, "FUNC?"), "\"TEMP\"");
}

// One range request; reply holds the expected range query answer, or is empty when the request
// must be refused.
struct RangeCase {
    Model model;
    const char* function;  // header root of the range command
    const char* request;
    const char* reply;     // range query afterwards; empty when refused
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << sim::modelName(c.model) << ' ' << c.function << " RANG " << c.request;
}

class RangeSnapTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeSnapTest, PicksTheSmallestRangeThatHoldsTheValue)
{
    const RangeCase& c = GetParam();
    sim::Meter meter(configFor(c.model));
    const std::string root = c.function;
    ask(meter, root + ":RANG " + c.request);
    // An empty reply marks a refusal: the meter queues -222 and, because the refused value changes
    // nothing, auto range stays on.
    if (*c.reply == '\0') {
        EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{-222});
        EXPECT_EQ(ask(meter, root + ":RANG:AUTO?"), "1");
        return;
    }
    EXPECT_TRUE(drainErrors(meter).empty());
    EXPECT_EQ(ask(meter, root + ":RANG?"), c.reply);
    EXPECT_EQ(ask(meter, root + ":RANG:AUTO?"), "0");
}

// Values snap up to the smallest range that holds them: 0.5 and 1 V give 1 V, but 1.0000001 V
// needs 10 V. A negative value snaps by magnitude, so -20 gives 100 V, and 0 gives the lowest
// range. FREQ:CURR 2 gives 3 A, and values above the top range, such as 1001 V or 1E9 ohm, are
// refused.
INSTANTIATE_TEST_SUITE_P(Ranges, RangeSnapTest, ::testing::Values(
    RangeCase{Model::RV7320, "VOLT", "0.5", "+1.00000000E+00"},
    RangeCase{Model::RV7320, "VOLT", "1", "+1.00000000E+00"},
    RangeCase{Model::RV7320, "VOLT", "1.0000001", "+1.00000000E+01"},
    RangeCase{Model::RV7320, "VOLT", "-20", "+1.00000000E+02"},
    RangeCase{Model::RV7320, "VOLT", "0", "+1.00000000E-01"},
    RangeCase{Model::RV7320, "VOLT", "1000", "+1.00000000E+03"},
    RangeCase{Model::RV7320, "VOLT", "1001", ""},
    // The 750 V AC range: an RV-7320 is sent 750, an RV-7310 1000; both report 1000.
    RangeCase{Model::RV7320, "VOLT:AC", "750", "+1.00000000E+03"},
    RangeCase{Model::RV7310, "VOLT:AC", "1000", "+1.00000000E+03"},
    RangeCase{Model::RV7320, "CURR", "0.01", "+1.00000000E-02"},
    RangeCase{Model::RV7320, "CURR", "3", "+3.00000000E+00"},
    RangeCase{Model::RV7320, "CURR", "10", ""},
    RangeCase{Model::RV7310, "CURR", "10", "+1.00000000E+01"},
    RangeCase{Model::RV7320, "CURR:AC", "0.5", "+1.00000000E+00"},
    RangeCase{Model::RV7320, "CURR:AC", "10", ""},
    RangeCase{Model::RV7310, "CURR:AC", "10", "+1.00000000E+01"},
    RangeCase{Model::RV7320, "RES", "1", "+1.00000000E+02"},
    RangeCase{Model::RV7320, "FRES", "100000000", "+1.00000000E+08"},
    RangeCase{Model::RV7320, "FRES", "1E9", ""},
    RangeCase{Model::RV7320, "FREQ:VOLT", "750", "+1.00000000E+03"},
    RangeCase{Model::RV7310, "FREQ:CURR", "2", "+3.00000000E+00"},
    RangeCase{Model::RV7310, "CAP", "2E-6", "+1.00000000E-05"},
    RangeCase{Model::RV7310, "CAP", "1E-9", "+1.00000000E-09"},
    RangeCase{Model::RV7310, "CAP", "0.02", ""},
    RangeCase{Model::RV7310, "VOLT:DC:RAT", "10", "+1.00000000E+01"}));

TEST(RangeStateTest, EachFunctionKeepsItsOwnRange)
{
    sim::Meter meter(configFor(Model::RV7320));
    // DC at 1 V and AC at 100 V survive the switch to resistance, while functions never touched
    // keep auto range on.
    ask(meter, "CONF:VOLT:DC;:VOLT:RANG 1");
    ask(meter, "CONF:VOLT:AC;:VOLT:AC:RANG 100");
    ask(meter, "CONF:RES");
    EXPECT_EQ(ask(meter, "VOLT:RANG?;VOLT:RANG:AUTO?"), "+1.00000000E+00;0");
    EXPECT_EQ(ask(meter, "VOLT:AC:RANG?"), "+1.00000000E+02");
    EXPECT_EQ(ask(meter, "FREQ:VOLT:RANG:AUTO?;PER:VOLT:RANG:AUTO?"), "1;1");
    EXPECT_EQ(ask(meter, "RES:RANG:AUTO?"), "1");
}

TEST(RangeStateTest, AutoRangeFollowsTheInputAndLeavingItKeepsThatRange)
{
    sim::Meter meter(configFor(Model::RV7320));
    EXPECT_EQ(ask(meter, "VOLT:RANG?"), "+1.00000000E+01") << "1.234567 V needs the 10 V range";
    meter.setInput("VOLT:DC", 0.05);
    // With auto range on, the range query follows the present input, so 0.05 V moves the range
    // down to 100 mV.
    EXPECT_EQ(ask(meter, "VOLT:RANG?"), "+1.00000000E-01");
    ask(meter, "VOLT:RANG:AUTO OFF");
    meter.setInput("VOLT:DC", 50.0);
    // Turning auto off freezes the last chosen range, 100 mV, although 50 V is now applied;
    // turning it back on moves the range to 100 V.
    EXPECT_EQ(ask(meter, "VOLT:RANG?"), "+1.00000000E-01");
    ask(meter, "VOLT:RANG:AUTO ON");
    EXPECT_EQ(ask(meter, "VOLT:RANG?"), "+1.00000000E+02");
}

TEST(RangeStateTest, Rv7320MeasuresDcRatioWithItsDcVoltSettings)
{
    sim::Meter rv7320(configFor(Model::RV7320));
    // On Model::RV7320 ratio uses the DC volt range settings, so the ratio range header is unknown
    // there (-113). The Model::RV7310 meter below keeps its own ratio range and leaves DC on auto.
    ask(rv7320, "CONF:VOLT:RAT;:SENS:VOLT:DC:RANGE:AUTO 0;:SENS:VOLT:DC:RANGE 100");
    EXPECT_EQ(ask(rv7320, "VOLT:DC:RANG:AUTO?;VOLT:DC:range?"), "0;+1.00000000E+02");
    EXPECT_EQ(ask(rv7320, "VOLT:DC:RAT:RANG:AUTO?"), NoReply);
    EXPECT_EQ(drainErrorCodes(rv7320), std::vector<int>{-113});

    // An RV-7310 keeps separate ratio settings.
    sim::Meter rv7310(configFor(Model::RV7310));
    ask(rv7310, "CONF:VOLT:RAT;:SENS:VOLT:DC:RAT:RANGE:AUTO 0;:SENS:VOLT:DC:RAT:RANGE 100");
    EXPECT_EQ(ask(rv7310, "VOLT:DC:RAT:RANG:AUTO?;VOLT:DC:RAT:range?"), "0;+1.00000000E+02");
    EXPECT_EQ(ask(rv7310, "VOLT:DC:RANG:AUTO?"), "1");
}

TEST(RangeStateTest, ResetRestoresPowerOnSettings)
{
    sim::Meter meter(configFor(Model::RV7310));
    ask(meter, "CONF:CAP 1E-6;:func2 \"TCO\";:SENS:UNIT K;:SAMP:COUN 5");
    ask(meter, "*RST");
    // *RST brings back the VOLT function, turns the second display off, sets auto range, the C
    // unit and a sample count of 1.
    EXPECT_EQ(ask(meter, "func?;func2?;CAP:RANG:AUTO?;UNIT?;SAMP:COUN?"), "\"VOLT\";\"NONE\";1;C;+1");
}

} // namespace
