// Arbitrary input must never crash the model, leak out an exception or leave
// it unable to answer. Run under the sanitizers this also checks for
// undefined behaviour.
#include "MeterProbe.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace simtest;
using sim::Model;

namespace {

// Builds a line of 0 to 23 pieces, since `random() % 24` can give zero and so an empty line is
// possible. Each piece is, one time in four, a single byte of any value (NUL, control bytes and
// bytes above 127 included); otherwise it is a fragment drawn from the table. Most lines therefore
// look enough like commands to reach the parser's deeper paths.
std::string randomLine(std::mt19937_64& random)
{
    // Mostly SCPI-like material so that the parser gets past the header.
    static const std::vector<std::string> fragments{
        "SENS", "VOLT", "DC", "AC", "RANG", "AUTO", "NPLC", "FUNC2", "CONF", "TEMP", "RTD", "TYPE", "SPRTD",
        "AX", "CAP", "FREQ", "CURR", "READ", "SAMP:COUN", "*IDN", "*ESR", "SYST:ERR", "UNIT", "DET:BAND",
        ":", ";", "?", " ", ",", "\"", "'", "1", "-", "+", "E", "9", ".", "MAX", "MIN", "DEF", "ON", "1E999",
        "1E-999", "NONE", "TRIG:COUN", "MEAS", "FETC", "INIT", "\t", "#", "\\", "\r", "\n"};
    std::string line;
    const int parts = static_cast<int>(random() % 24);
    for (int i = 0; i < parts; ++i) {
        if (random() % 4 == 0)
            line += static_cast<char>(random() % 256);
        else
            line += fragments[random() % fragments.size()];
    }
    return line;
}

// Sends *CLS;*RST first, so errors queued by the noise cannot show in the error query. It then
// expects the identity to be unchanged, the error queue to be empty and a reading that is neither
// empty nor NoReply.
void expectStillServes(sim::Meter& meter, const std::string& identity)
{
    ask(meter, "*CLS;*RST");
    EXPECT_EQ(ask(meter, "*IDN?"), identity);
    EXPECT_EQ(ask(meter, "SYST:ERR?"), "+0,\"No error\"");
    const std::string reading = ask(meter, "read?");
    EXPECT_FALSE(reading.empty());
    EXPECT_NE(reading, NoReply);
}

TEST(RobustnessTest, SurvivesRandomBytesAndScpiShapedNoise)
{
    for (Model model : {Model::RV7310, Model::RV7320, Model::Foreign}) {
        sim::Meter meter(configFor(model, "RIVO", 99));
        const std::string identity = meter.identity();
        // The generator is re-created with the same seed for each model, so every model receives
        // the same sequence of lines and a failure repeats from run to run.
        std::mt19937_64 random(12345);
        for (int i = 0; i < 20000; ++i) {
            std::string line;
            // Every third line is up to 63 raw bytes of any value; the other two thirds come from
            // randomLine().
            if (i % 3 == 0) {
                line.resize(random() % 64);
                for (char& c : line)
                    c = static_cast<char>(random() % 256);
            } else {
                line = randomLine(random);
            }
            EXPECT_NO_THROW(meter.execute(line));
            // Keep the sample count small so that no line asks for a flood.
            meter.execute("SAMP:COUN 1;:TRIG:COUN 1");
        }
        // The Foreign meter is checked only for its identity after *CLS; the other models go
        // through the full check in expectStillServes().
        if (model == Model::Foreign) {
            ask(meter, "*CLS");
            EXPECT_EQ(ask(meter, "*IDN?"), identity);
        } else {
            expectStillServes(meter, identity);
        }
    }
}

TEST(RobustnessTest, HandlesExtremeNumbersAndInputs)
{
    sim::Meter meter(configFor(Model::RV7310));
    const char* lines[] = {
        "VOLT:RANG 1E999", "VOLT:RANG -1E999", "VOLT:RANG 1E-999", "VOLT:RANG 1E99999999999999999999",
        "SAMP:COUN 1E308", "SAMP:COUN -1E308", "*ESE 1E300", "TRIG:DEL 1E300",
        "SENS:TEMP:SPRTD:A4 1E-400", "FUNC \"\"", "FUNC \":\"", "FUNC2 \"::VOLT\"", "UNIT ''",
        "VOLT:RANG 10 KKV", "VOLT:RANG 10 V V", "VOLT:RANG \"10", "*IDN?;*IDN?;*IDN?;*IDN?",
    };
    // Each line must be taken without an exception; streaming the line into the expectation names
    // the one that failed.
    for (const char* line : lines)
        EXPECT_NO_THROW(meter.execute(line)) << line;
    // Lines of 100000 repeated separators or quotes, and a number of 5000 digits, exercise the
    // handling of input length.
    EXPECT_NO_THROW(meter.execute(std::string(100000, ':')));
    EXPECT_NO_THROW(meter.execute(std::string(100000, '"')));
    EXPECT_NO_THROW(meter.execute(std::string(100000, ';')));
    EXPECT_NO_THROW(meter.execute(std::string("VOLT:RANG ") + std::string(5000, '9')));
    // The view is ten bytes long and holds a NUL right after "*IDN?", so the meter also receives
    // "junk" past the embedded NUL.
    EXPECT_NO_THROW(meter.execute(std::string_view("*IDN?\0junk", 10)));

    // Each extreme double (infinities, the largest magnitudes, NaN, the smallest denormal) is set
    // on each input root, including NOT:A:FUNCTION, which no function uses. Then every function is
    // configured and read in Fahrenheit, and each reading must fit in 16 characters.
    for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()})
        for (const char* root : {"VOLT:DC", "FREQ", "TEMP", "TCO", "VOLT:RAT", "CAP", "NOT:A:FUNCTION"}) {
            meter.setInput(root, value);
            for (const char* function : {"CONF:VOLT:DC", "CONF:FREQ", "CONF:TEMP", "CONF:VOLT:RAT", "CONF:CAP"}) {
                ask(meter, function);
                const std::string reading = ask(meter, "SENS:UNIT F;:read?");
                EXPECT_LE(reading.size(), 16u) << function << ' ' << value << ": " << reading;
            }
        }
    // Passing this check shows that none of the extreme values left the meter unable to answer.
    expectStillServes(meter, meter.identity());
}

} // namespace
