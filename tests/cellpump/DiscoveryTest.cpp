// Finding the meters: which identities are listed, and the table across searches.
#include "CellPumpFixture.h"

#include <algorithm>

namespace cellpump_test {
namespace {

using DiscoveryTest = CellPumpTest;

TEST_F(DiscoveryTest, ListsFamilyMetersInAnyCaseAndByTheFixedIdentifier) {
    std::string error;
    // Five instruments go in and four are expected; the SG-100 at GPIB 3, which has no maker
    // given, is the one left out.
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=7;SG-100,gpib=3;SG-100,gpib=4,maker=rv-7310 clone;"
                                           "SG-100,gpib=5,maker=Lab 58821;RV-7310,usb=SN1",
                                           &error))
        << error;
    call("FindDevice");
    ASSERT_EQ(server->m_DevCount, 4);
    std::vector<std::string> addresses;
    for (short i = 0; i < 4; ++i) {
        call("GetIDN", {I(i)});
        addresses.push_back(server->m_IDNAddr);
        EXPECT_NE(server->m_IDNSesn, 0u);
        // Column 2 of the device table holds the row's session number as text.
        EXPECT_EQ(server->DeviceTable()[static_cast<std::size_t>(i)][2], std::to_string(server->m_IDNSesn));
    }
    // GPIB is searched first, USB last; the foreign instrument on GPIB 3 is left out.
    std::sort(addresses.begin(), addresses.begin() + 3);
    EXPECT_EQ(std::vector<std::string>(addresses.begin(), addresses.begin() + 3),
              (std::vector<std::string>{"GPIB0::4::INSTR", "GPIB0::5::INSTR", "GPIB0::7::INSTR"}));
    EXPECT_EQ(addresses[3].rfind("USB", 0), 0u);
    EXPECT_NE(server->USBRM, 0);
    EXPECT_NE(server->GPIBRM, 0);
    // The session of a listed meter answers on its own.
    short rv7320 = 0;
    while (server->DeviceTable()[static_cast<std::size_t>(rv7320)][1] != "GPIB0::7::INSTR") ++rv7320;
    call("GetIDN", {I(rv7320)});
    visa::ViUInt32 count = 0;
    // A lower-case query with no line feed; the simulated write ends the message itself.
    ASSERT_EQ(visa::viWrite(server->m_IDNSesn, reinterpret_cast<const visa::ViByte*>("*idn?"), 5, &count), 0);
    char reply[256] = {};
    // Any non-negative status passes, so a reply cut at 255 bytes would still count.
    ASSERT_GE(visa::viRead(server->m_IDNSesn, reinterpret_cast<visa::ViByte*>(reply), 255, &count), 0);
    EXPECT_NE(std::string(reply).find("RV-7320"), std::string::npos);
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(DiscoveryTest, SecondSearchWithoutResetListsBehindEmptyRows) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    call("FindDevice");
    ASSERT_EQ(server->m_DevCount, 1);
    call("RMClose");
    // Without a reset in between, the second search appends behind the first row, whose address
    // has been cleared.
    call("FindDevice");
    ASSERT_EQ(server->m_DevCount, 2);
    EXPECT_EQ(server->DeviceTable()[0][1], "");
    EXPECT_EQ(server->DeviceTable()[1][1], "GPIB0::7::INSTR");
    call("GetIDN", {I(0)});
    // A row without an address opens no session, and 0 is reported.
    EXPECT_EQ(server->m_IDNSesn, 0u);
    // Row 256 is past the table's end.
    EXPECT_THROW(call("GetIDN", {I(256)}), sheet::AutomationError);
}

TEST_F(DiscoveryTest, FullTableFailsCleanlyOnTheNextMeter) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7;RV-7320,gpib=8"));
    // With 255 rows in use, the first meter found fills the last row and the second would need row
    // 256.
    server->m_DevCount = 255;
    try {
        call("FindDevice");
        FAIL() << "row 256 must be refused";
    } catch (const sheet::AutomationError& error) {
        EXPECT_EQ(error.number(), cellpump::kSubscriptOutOfRange);
    }
    // The error comes after the first meter was stored, so the count and row 255 keep it.
    EXPECT_EQ(server->m_DevCount, 256);
    EXPECT_EQ(server->DeviceTable()[255][1], "GPIB0::7::INSTR");
}

} // namespace
} // namespace cellpump_test
