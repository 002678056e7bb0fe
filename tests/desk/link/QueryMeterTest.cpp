/*
 * Tests QueryMeter against the simulated VISA bench. The fixture installs a bench from text, opens
 * a link with the given options and runs discovery, expecting one identified meter. The cases
 * cover a command without a question mark, which is written but never read. They also cover how
 * replies are cleaned, a long reply cut to 60 bytes, a reply assembled from 1024-byte pieces,
 * time-outs, a dropped link, addresses outside the tables, and identification commands that reach
 * candidates rather than slots.
 */
#include "desk/link/InstrumentLink.h"
#include "platform/visa/Visa.h"
#include "sim/visa/SimBackend.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using desk::InstrumentLink;
using desk::ReplyCleanup;

// Each call to linkTo replaces both the bench and the link. The fixture keeps the backend pointer
// so that a test can inject faults for one resource after discovery.
class QueryMeter : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT, so a bench that fails to install or finds no meter still
    // returns the link and the test goes on. The returned reference stays valid until the next
    // linkTo or TearDown.
    InstrumentLink& linkTo(const std::string& benchText, desk::LinkOptions options = {}) {
        std::string error;
        backend = sim::installSimulatedBench(benchText, &error);
        EXPECT_NE(backend, nullptr) << error;
        link = std::make_unique<InstrumentLink>(std::move(options));
        link->DiscoverMeters();
        EXPECT_EQ(link->deviceCount(), 1);
        return *link;
    }
    // The link is destroyed before the empty bench replaces the simulated one, so the link never
    // outlives the backend its sessions were opened on.
    void TearDown() override {
        link.reset();
        sim::installSimulatedBench("");
    }
    std::shared_ptr<sim::SimBackend> backend;
    std::unique_ptr<InstrumentLink> link;
};

// "CONF:RES\n" has no question mark, so nothing is read: the reply is empty and the status is
// VI_SUCCESS. The later "func?" answering RES shows that the command still reached the meter.
TEST_F(QueryMeter, CommandWithoutQuestionMarkDoesNotRead) {
    auto& l = linkTo("RV-7320,usb=W1");
    EXPECT_EQ(l.QueryMeter(0, "CONF:RES\n"), "");
    EXPECT_EQ(l.lastExchangeStatus(), visa::VI_SUCCESS);
    // "?" as the first character does not make a query either
    EXPECT_EQ(l.QueryMeter(0, "?\n"), "");
    EXPECT_EQ(l.QueryMeter(0, "func?\n"), "RES");
}

// The meter is switched to diode mode, and its reply to "func?" must come back as the bare word
// DIOD.
TEST_F(QueryMeter, RepliesLoseQuotesAndTrailingWhiteSpace) {
    auto& l = linkTo("RV-7320,usb=W2");
    l.QueryMeter(0, "CONF:DIOD\n");
    EXPECT_EQ(l.QueryMeter(0, "func?\n"), "DIOD");
}

// QuotesAndTrailingSpace drops every quote, even one inside the text ("a b\"c" gives "a bc").
// TrailingSpace keeps the quotes. LineFeedsAndTrailingSpace also removes inner line feeds
// ("1,\n2,\n3 \n" gives "1,2,3"). A reply of only white space cleans to empty.
TEST(CleanReply, TheThreeWaysOfCleaning) {
    EXPECT_EQ(InstrumentLink::CleanReply("\"DIOD\"\n", ReplyCleanup::QuotesAndTrailingSpace), "DIOD");
    EXPECT_EQ(InstrumentLink::CleanReply("\"DIOD\" \t\r\n", ReplyCleanup::TrailingSpace), "\"DIOD\"");
    EXPECT_EQ(InstrumentLink::CleanReply("1,\n2,\n3 \n", ReplyCleanup::LineFeedsAndTrailingSpace), "1,2,3");
    EXPECT_EQ(InstrumentLink::CleanReply("  \n", ReplyCleanup::QuotesAndTrailingSpace), "");
    EXPECT_EQ(InstrumentLink::CleanReply("a b\"c\n", ReplyCleanup::QuotesAndTrailingSpace), "a bc");
}

// With the overlong fault, "read?" keeps exactly 60 bytes and sets the truncation flag. The next
// "func?" must still start with VOLT, so the unread tail of the long reply is never taken as its
// answer.
TEST_F(QueryMeter, LongReplyKeepsSixtyBytesAndItsTailNeverAnswersTheNextQuery) {
    auto& l = linkTo("RV-7320,usb=W3");
    backend->setFaults("USB0::0x5256::0x7320::W3::INSTR", [] { sim::Faults f; f.overlong = true; return f; }());
    l.DiscoverMeters();
    const std::string reading = l.QueryMeter(0, "read?\n");
    EXPECT_EQ(reading.size(), 60u);
    EXPECT_TRUE(l.lastReplyTruncated());
    const std::string function = l.QueryMeter(0, "func?\n");
    EXPECT_EQ(function.rfind("VOLT", 0), 0u) << function;
}

// With 1024-byte pieces, the long reply arrives whole: at least 299 bytes against the 60 of a
// single read, with no line feed left in it.
TEST_F(QueryMeter, PiecesOf1024AssembleALongReply) {
    desk::LinkOptions options;
    options.readStyle = desk::ReadStyle::Pieces1024;
    auto& l = linkTo("RV-7320,usb=W4,long", options);
    const std::string reply = l.QueryMeter(0, "read?\n");
    EXPECT_GE(reply.size(), 299u);
    EXPECT_EQ(reply.find('\n'), std::string::npos);
}

// The meter goes silent only after discovery, so the link exists and "read?" waits one 200 ms
// time-out. It then returns empty with VI_ERROR_TMO, and the 1000 ms bound rules out waiting far
// beyond one time-out.
TEST_F(QueryMeter, MeterThatFallsSilentGivesAnEmptyReplyAfterTheTimeout) {
    desk::LinkOptions options;
    options.timeoutMs = 200;
    auto& l = linkTo("RV-7320,usb=W5", options);
    backend->setFaults("USB0::0x5256::0x7320::W5::INSTR", [] { sim::Faults f; f.silent = true; return f; }());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(l.QueryMeter(0, "read?\n"), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(l.lastExchangeStatus(), visa::VI_ERROR_TMO);
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

// This test builds its own link instead of calling linkTo, because linkTo expects one device. A
// reply delay of 3000 ms against a 100 ms time-out leaves the instrument a candidate that is never
// identified.
TEST_F(QueryMeter, SilentCandidateIsNotIdentified) {
    desk::LinkOptions options;
    options.timeoutMs = 100;
    std::string error;
    backend = sim::installSimulatedBench("RV-7320,usb=W6,delay=3000", &error);
    InstrumentLink l(options);
    l.DiscoverMeters();
    EXPECT_EQ(l.candidateCount(), 1);
    EXPECT_EQ(l.deviceCount(), 0);
}

// Once the link drops, every later query gives an empty reply with VI_ERROR_CONN_LOST, not just
// the first one.
TEST_F(QueryMeter, DroppedLinkGivesEmptyRepliesAndConnectionLost) {
    auto& l = linkTo("RV-7320,usb=W7,drop=3");  // L0, *IDN?, then one more line
    EXPECT_EQ(l.QueryMeter(0, "func?\n"), "");
    EXPECT_EQ(l.lastExchangeStatus(), visa::VI_ERROR_CONN_LOST);
    EXPECT_EQ(l.QueryMeter(0, "read?\n"), "");
    EXPECT_EQ(l.lastExchangeStatus(), visa::VI_ERROR_CONN_LOST);
}

// With one meter and one candidate, -1, 1, 5 and 1000 are all out of range. Both slot queries and
// identification queries give empty replies, and the status is checked after the slot query.
TEST_F(QueryMeter, AddressesOutsideTheTablesGiveEmptyReplies) {
    auto& l = linkTo("RV-7320,usb=W8");
    for (int address : {-1, 1, 5, 1000}) {
        EXPECT_EQ(l.QueryMeter(address, "read?\n"), "") << address;
        EXPECT_EQ(l.lastExchangeStatus(), visa::VI_ERROR_INV_OBJECT);
        EXPECT_EQ(l.QueryMeter(address, "*IDN?\n"), "") << address;
    }
}

TEST_F(QueryMeter, IdentificationCommandsAddressCandidatesOthersAddressSlots) {
    // Slot 0 is candidate 1 here, so "*IDN?" to address 0 reaches the
    // unsupported instrument while "func?" to address 0 reaches the meter.
    std::string error;
    backend = sim::installSimulatedBench("SG-100,usb=F1;RV-7320,usb=M1", &error);
    InstrumentLink l;
    l.DiscoverMeters();
    ASSERT_EQ(l.deviceCount(), 1);
    EXPECT_EQ(l.QueryMeter(0, "*IDN?\n").find("RV-7320"), std::string::npos);
    EXPECT_EQ(l.QueryMeter(0, "func?\n"), "VOLT");
}

} // namespace
