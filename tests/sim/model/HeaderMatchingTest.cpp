// Header spelling as the meters accept it: short and long keyword forms in
// any case, default nodes left out, a leading colon, several units per line.
#include "MeterProbe.h"

#include <gtest/gtest.h>

using namespace simtest;
using sim::Model;

namespace {

struct SpellingCase {
    const char* setup;     // sent first; must be accepted without error
    const char* query;
    const char* expected;  // reply of the query
};

void PrintTo(const SpellingCase& c, std::ostream* out)
{
    *out << '"' << c.setup << "\" then \"" << c.query << '"';
}

class AcceptedSpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(AcceptedSpellingTest, SetsAndAnswers)
{
    const SpellingCase& c = GetParam();
    sim::Meter meter(configFor(Model::RV7310));
    EXPECT_EQ(ask(meter, c.setup), NoReply);
    EXPECT_EQ(ask(meter, c.query), c.expected);
    EXPECT_TRUE(drainErrors(meter).empty());
}

INSTANTIATE_TEST_SUITE_P(Headers, AcceptedSpellingTest, ::testing::Values(
    // Short, long and mixed case; SENSe and DC are default nodes.
    SpellingCase{"SENS:VOLT:DC:RANG 10", "SENS:VOLT:DC:RANG?", "+1.00000000E+01"},
    SpellingCase{"SENSe:VOLTage:DC:RANGe 10", "volt:range?", "+1.00000000E+01"},
    SpellingCase{"sense:voltage:dc:range:upper 100", "VOLTAGE:RANG:UPP?", "+1.00000000E+02"},
    SpellingCase{":SENS:VOLT:RANG 1", ":VOLT:DC:RANGE?", "+1.00000000E+00"},
    SpellingCase{"CONFigure:CURRent:AC", "FUNCtion?", "\"CURR:AC\""},
    SpellingCase{"conf:fresistance", "sens:func?", "\"FRES\""},
    SpellingCase{"CONF:TCOUPLE", "FUNC?", "\"TCO\""},
    SpellingCase{"CONF:DIODE", "FUNC?", "\"DIOD\""},
    SpellingCase{"CONF:CONTINUITY", "FUNC?", "\"CONT\""},
    SpellingCase{"CONF:PERIOD", "FUNC?", "\"PER\""},
    SpellingCase{"CONF:CAPACITANCE", "FUNC?", "\"CAP\""},
    SpellingCase{"CONF:VOLT:DC:RATIO", "FUNC?", "\"VOLT:RAT\""},
    SpellingCase{"FUNC \"FREQ:VOLT\"", "func?", "\"FREQ\""},
    SpellingCase{"SENS:FUNC 'volt:ac'", "func?", "\"VOLT:AC\""},
    SpellingCase{"CURR:DC:NPLCYCLES 10", "SENS:CURR:NPLC?", "+1.00000000E+01"},
    SpellingCase{"SENS:DETECTOR:BANDWIDTH 3", "DET:BAND?", "+3.00000000E+00"},
    SpellingCase{"FREQ:APERTURE 1", "SENS:FREQ:VOLT:APER?", "+1.00000000E+00"},
    SpellingCase{"SENS:TEMPERATURE:TRANSDUCER:RTD:TYPE d100", "TEMP:RTD:TYPE?", "D100"},
    SpellingCase{"UNIT:TEMPERATURE FAR", "SENS:UNIT?", "F"},
    SpellingCase{"SENS:TEMP:RTD:ALPHA 0.001", "TEMP:RTD:ALPH?", "0.001000000000000"},
    // Blanks around and between header and parameters.
    SpellingCase{"  VOLT:RANG    100   ", "VOLT:RANG?", "+1.00000000E+02"},
    SpellingCase{"VOLT:RANG\t1", "VOLT:RANG?", "+1.00000000E+00"},
    // Numbers in the forms the desktop composes and a few more.
    SpellingCase{"SENS:CURR:DC:RANGE 0.100000000000", "CURR:RANG?", "+1.00000000E-01"},
    SpellingCase{"CURR:RANG 1E-1", "CURR:RANG?", "+1.00000000E-01"},
    SpellingCase{"CURR:RANG .1", "CURR:RANG?", "+1.00000000E-01"},
    SpellingCase{"CURR:RANG +1.", "CURR:RANG?", "+1.00000000E+00"},
    SpellingCase{"CURR:RANG 100 mA", "CURR:RANG?", "+1.00000000E-01"},
    SpellingCase{"RES:RANG 1 KOHM", "RES:RANG?", "+1.00000000E+03"},
    SpellingCase{"RES:RANG 1MOHM", "RES:RANG?", "+1.00000000E+06"},
    SpellingCase{"VOLT:RANG MAX", "VOLT:RANG?", "+1.00000000E+03"},
    SpellingCase{"VOLT:RANG min", "VOLT:RANG?", "+1.00000000E-01"},
    SpellingCase{"VOLT:RANG:AUTO OFF", "VOLT:RANG:AUTO?", "0"},
    SpellingCase{"VOLT:RANG:AUTO 0;VOLT:RANG:AUTO 1", "VOLT:RANG:AUTO?", "1"},
    SpellingCase{"VOLT:RANG:AUTO 0;VOLT:RANG:AUTO ON", "VOLT:RANG:AUTO?", "1"},
    // A header unknown from the root continues the previous unit's path.
    SpellingCase{"SENS:VOLT:DC:RANG 10;NPLC 10", "VOLT:NPLC?", "+1.00000000E+01"},
    SpellingCase{"SENS:VOLT:DC:RANG 10;:CURR:RANG 1", "CURR:RANG?", "+1.00000000E+00"},
    // Several queries in one message give one response with ';' between them.
    SpellingCase{"VOLT:RANG 1;:RES:RANG 100", "VOLT:RANG?;RES:RANG?;*OPC?", "+1.00000000E+00;+1.00000000E+02;1"},
    SpellingCase{"", "func?;VOLT:RANG:AUTO?", "\"VOLT\";1"}));

class RejectedSpellingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RejectedSpellingTest, QueuesUndefinedHeaderAndAnswersNothing)
{
    sim::Meter meter(configFor(Model::RV7310));
    EXPECT_EQ(ask(meter, GetParam()), NoReply);
    EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{-113});
    EXPECT_EQ(ask(meter, "VOLT:RANG:AUTO?"), "1") << "a rejected command changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Headers, RejectedSpellingTest, ::testing::Values(
    "VOLT:RAN 10",              // neither short nor long form
    "VOLTA:RANG?",
    "SENSE:SENSE:VOLT:RANG?",
    "VOLT:DC:AC:RANG?",
    "VOLT:RANG:UPPER:AUTO?",
    "RANG?",                    // no path to continue at the start of a message
    "READ",                     // query-only header sent as a command
    "CONF:VOLT?",               // command-only header sent as a query
    "CONT:RANG 10",             // continuity has a fixed range
    "VOLT:AC:NPLC 1",           // integration time is for the DC functions
    "RES:APER 1",
    "*FOO?"));

TEST(MessageSplittingTest, KeepsSemicolonsAndCommasInsideQuotedStrings)
{
    sim::Meter meter(configFor(Model::RV7310));
    // The ';' inside the string does not end the unit; the name is then unknown.
    EXPECT_EQ(ask(meter, "FUNC \"VOLT;AC\";FUNC?"), "\"VOLT\"");
    EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{-224});
    EXPECT_EQ(ask(meter, "FUNC \"RES,X\""), NoReply);
    EXPECT_EQ(drainErrorCodes(meter), std::vector<int>{-224});
}

TEST(MessageSplittingTest, IgnoresEmptyUnitsAndEmptyMessages)
{
    sim::Meter meter(configFor(Model::RV7320));
    EXPECT_EQ(ask(meter, ""), NoReply);
    EXPECT_EQ(ask(meter, " ;; "), NoReply);
    EXPECT_EQ(ask(meter, "*OPC?;"), "1");
    EXPECT_TRUE(drainErrors(meter).empty());
}

} // namespace
