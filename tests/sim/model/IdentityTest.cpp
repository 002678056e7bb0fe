/*
 * Checks identity: *IDN? in either case and Meter::identity give maker, model name, serial and
 * firmware joined by commas, for each model and maker. It also checks modelName, and that the
 * foreign model answers only common star commands and the error queue, queueing -113 for each
 * meter-specific header.
 */
#include "MeterProbe.h"

#include <gtest/gtest.h>

using namespace simtest;
using sim::Model;

namespace {

struct IdentityCase {
    Model model;
    const char* maker;
    const char* expected;
};

class IdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityTest, AnswersIdnWithMakerModelSerialFirmware)
{
    const IdentityCase& c = GetParam();
    // configFor sets model and maker; serial and firmware are overridden so the expected strings
    // can name them.
    sim::MeterConfig config = configFor(c.model, c.maker);
    config.serial = "SIM00042";
    config.firmware = "2.10";
    sim::Meter meter(config);
    EXPECT_EQ(ask(meter, "*IDN?"), c.expected);
    EXPECT_EQ(ask(meter, "*idn?"), c.expected);
    EXPECT_EQ(meter.identity(), c.expected);
    EXPECT_EQ(meter.config().serial, "SIM00042");
}

INSTANTIATE_TEST_SUITE_P(Models, IdentityTest,
    ::testing::Values(IdentityCase{Model::RV7310, "RIVO", "RIVO,RV-7310,SIM00042,2.10"},
                      IdentityCase{Model::RV7320, "RIVO", "RIVO,RV-7320,SIM00042,2.10"},
                      IdentityCase{Model::RV7320, "KOVA", "KOVA,RV-7320,SIM00042,2.10"},
                      IdentityCase{Model::Foreign, "ACME", "ACME,SG-100,SIM00042,2.10"}));

TEST(ModelNameTest, NamesEachModel)
{
    EXPECT_EQ(sim::modelName(Model::RV7310), "RV-7310");
    EXPECT_EQ(sim::modelName(Model::RV7320), "RV-7320");
    EXPECT_EQ(sim::modelName(Model::Foreign), "SG-100");
}

TEST(ForeignInstrumentTest, AnswersOnlyCommonCommandsAndTheErrorQueue)
{
    sim::Meter meter(configFor(Model::Foreign, "ACME"));
    EXPECT_EQ(ask(meter, "*OPC?"), "1");
    EXPECT_EQ(ask(meter, "*ESR?"), "0");

    // Discovery sends "L0" to every candidate; this instrument does not know it.
    EXPECT_EQ(ask(meter, "L0"), NoReply);
    EXPECT_EQ(ask(meter, "func?"), NoReply);
    EXPECT_EQ(ask(meter, "read?"), NoReply);
    EXPECT_EQ(ask(meter, "CONF:VOLT:DC"), NoReply);
    // The four refused headers set the command-error bit, 32, in the event status register.
    EXPECT_EQ(ask(meter, "*ESR?"), "32");
    EXPECT_EQ(drainErrorCodes(meter), (std::vector<int>{-113, -113, -113, -113}));

    // After *RST and *CLS the instrument still reports MeterConfig's default serial and firmware,
    // which configFor does not change.
    EXPECT_EQ(ask(meter, "*RST;*CLS;*IDN?"), "ACME,SG-100,SIM00001,1.05");
}

} // namespace
