/*
 * Checks that resource names parse into interface type, board, fields and class, that omitted
 * parts take defaults, and that two spellings compare as the same resource. A missing board reads
 * as 0 and a missing class as INSTR, so gpib1::22 canonicalises to GPIB1::22::INSTR.
 */
#include "platform/visa/ResourceName.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceName, ParsesTheBusesAndTheirParts) {
    auto usb = visa::parseResourceName("USB0::0x5256::0x7320::SIM20001::INSTR");
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->interfaceType, "USB");
    EXPECT_EQ(usb->fields, (std::vector<std::string>{"0x5256", "0x7320", "SIM20001"}));
    EXPECT_EQ(usb->resourceClass, "INSTR");

    auto gpib = visa::parseResourceName("gpib1::22");
    ASSERT_TRUE(gpib);
    EXPECT_EQ(gpib->canonical(), "GPIB1::22::INSTR");

    auto socket = visa::parseResourceName("TCPIP::10.0.0.5::5025::SOCKET");
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->board, 0);
    EXPECT_EQ(socket->fields, (std::vector<std::string>{"10.0.0.5", "5025"}));
    EXPECT_EQ(socket->resourceClass, "SOCKET");
}

TEST(ResourceName, RejectsNamesThatAreNotResources) {
    // Refused: empty text, an interface with no fields, a missing interface, an empty field, a
    // numeric interface, a GPIB name whose only field is the class, and board 99999.
    for (const char* bad : {"", "USB", "::7::INSTR", "GPIB0::::INSTR", "12::3", "GPIB0::INSTR", "GPIB99999::1::INSTR"})
        EXPECT_FALSE(visa::parseResourceName(bad)) << bad;
    EXPECT_FALSE(visa::parseResourceName(std::string(300, 'A') + "::1"));
}

TEST(ResourceName, SameResourceIgnoresCaseAndDefaults) {
    EXPECT_TRUE(visa::sameResource("GPIB::7", "gpib0::7::instr"));
    // The 0x prefix and the serial field compare without regard to case.
    EXPECT_TRUE(visa::sameResource("USB0::0x5256::0x7320::abc::INSTR", "usb0::0X5256::0x7320::ABC"));
    EXPECT_FALSE(visa::sameResource("GPIB0::7::INSTR", "GPIB0::8::INSTR"));
    EXPECT_FALSE(visa::sameResource("GPIB0::7::INSTR", "GPIB1::7::INSTR"));
}

} // namespace
