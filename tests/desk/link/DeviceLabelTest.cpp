/*
 * Checks how device labels are built from a VISA resource name and an identity reply, and how
 * identities are classed by model. A label joins the identity's model field, an interface word
 * taken from the resource prefix, and the address, serial or host the resource carries. The
 * hostile cases feed cut-off names and replies to check that a label still comes out.
 */
#include "desk/link/DeviceLabel.h"

#include <gtest/gtest.h>

namespace {

// Holds one resource name, the identity it answered with and the expected label.
struct LabelCase {
    const char* resource;
    const char* identity;
    const char* label;
};

class DeviceLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DeviceLabels, AreMadeFromNameAndIdentity) {
    const auto& c = GetParam();
    EXPECT_EQ(desk::MakeDeviceLabel(c.resource, c.identity), c.label);
}

// USB labels take the serial from the resource and upper-case it along with the model. GPIB labels
// use the bus address. LAN labels use the host, adding the port for 5026 but not for 5025. An
// empty identity gives the fixed unknown-maker text.
INSTANTIATE_TEST_SUITE_P(Examples, DeviceLabels, ::testing::Values(
    LabelCase{"USB0::0x5256::0x7320::ABC123::INSTR", "RIVO,RV-7320,ABC123,1.05", "RV-7320-USBTMC-ABC123"},
    LabelCase{"USB0::0x5256::0x7320::abc123::INSTR", "RIVO,rv-7320,abc123,1.05", "RV-7320-USBTMC-ABC123"},
    LabelCase{"GPIB0::7::INSTR", "RIVO,RV-7310,7,1.05", "RV-7310-GPIB-7"},
    LabelCase{"GPIB0::22::INSTR", "RIVO,RV-7310,22,1.05", "RV-7310-GPIB-22"},
    LabelCase{"GPIB0::7::INSTR", "", "Unknow Manufacture-GPIB-7"},
    LabelCase{"TCPIP0::192.168.0.9::5025::SOCKET", "RIVO,RV-7310,A,1", "RV-7310-LAN-192.168.0.9"},
    LabelCase{"TCPIP0::127.0.0.1::5026::SOCKET", "RIVO,RV-7320,A,1", "RV-7320-LAN-127.0.0.1-5026"},
    LabelCase{"TCPIP0::bench-pc::inst0::INSTR", "RIVO,RV-7320,A,1", "RV-7320-LAN-bench-pc"}));

// Names and replies no meter should send must still give a label without
// reading past the end of either text.
INSTANTIATE_TEST_SUITE_P(Hostile, DeviceLabels, ::testing::Values(
    LabelCase{"USB", "RIVO,RV-7320", "RV-7320-USBTMC-"},
    LabelCase{"USB0::", "RIVO,RV-7320,", "RV-7320-USBTMC-"},
    LabelCase{"USB0::0x5256::0x7320", "RIVO,RV-7320,1", "RV-7320-USBTMC-"},
    LabelCase{"USB0::0x5256::0x7320::", "RIVO,RV-7320,1", "RV-7320-USBTMC-"},
    LabelCase{"USB0::0x5256::0x7320::SERIALWITHOUTEND", "X,RV-7320", "RV-7320-USBTMC-SERIALWITHOUTEND"},
    LabelCase{"USB0::21078::29472::LONGSERIAL::INSTR", "X,RV-7320,", "RV-7320-USBTMC-LONGSERIAL"},
    LabelCase{"USB0::1::2::3::INSTR", "X,RV-7320,", "RV-7320-USBTMC-"},
    LabelCase{"GPIB", "RIVO,RV-7310,x", "RV-7310-GPIB-"},
    LabelCase{"GPIB0::", "RIVO,RV-7310,x", "RV-7310-GPIB-"},
    LabelCase{"GPIB0::5", "RIVO,RV-7310,x", "RV-7310-GPIB-5"},
    LabelCase{"GPIB0::7::INSTR", "RV-7310", "RV-7310-GPIB-7"},
    LabelCase{"GPIB0::7::INSTR", ",", "-GPIB-7"},
    LabelCase{"ASRL1::INSTR", "RIVO,RV-7310,1,1", "RV-7310"},
    LabelCase{"", "", "Unknow Manufacture"}));

TEST(ModelClass, IdentityNamingTheRv7310) {
    // The RV-7310 check matches the model whether it follows the maker in an identity or heads a
    // label.
    EXPECT_TRUE(desk::IsRv7310("RIVO,RV-7310,S,1"));
    EXPECT_TRUE(desk::IsRv7310("RV-7310-GPIB-7"));
    EXPECT_FALSE(desk::IsRv7310("RIVO,RV-7320,S,1"));
}

TEST(ModelClass, SupportedIdentityNeedsTheModelAfterTheFirstCharacter) {
    // The model must appear after position 0: xRV-7310 passes, while RV-7310 at the very start,
    // another model, or empty text fails.
    EXPECT_TRUE(desk::IsSupportedIdentity("RIVO,RV-7320,S,1"));
    EXPECT_TRUE(desk::IsSupportedIdentity("KOVA,RV-7310,S,1"));
    EXPECT_TRUE(desk::IsSupportedIdentity("xRV-7310"));
    EXPECT_FALSE(desk::IsSupportedIdentity("RV-7310,S,1"));
    EXPECT_FALSE(desk::IsSupportedIdentity("ACME,SG-100,1,1"));
    EXPECT_FALSE(desk::IsSupportedIdentity(""));
}

} // namespace
