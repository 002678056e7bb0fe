/*
 * Drives the VISA-style C interface end to end over a test backend whose instruments echo back
 * whatever is written to them. SetUp installs an EchoBackend listing three names and opens a
 * default resource manager; each test opens sessions or searches through it, and TearDown closes
 * the manager and removes the backend by its name. EchoLog is shared by reference between the
 * fixture and every connection and records written bytes, clear calls and connection destructions,
 * so tests can see what reached the transport. The tests cover search order and problem reports,
 * open failures, attributes, formatted writes, partial reads, closing the manager and status
 * texts.
 */
#include "platform/visa/Backends.h"
#include "platform/visa/Visa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using namespace visa;

// A transport whose instruments echo every written line back as one message,
// and record everything written to them.
struct EchoLog {
    // Every byte any connection was asked to write, in call order across all connections.
    std::string written;
    int clears = 0;
    // Counts EchoConnection destructions, so a test can tell how many transport connections were
    // closed.
    int closed = 0;
};

class EchoConnection final : public Connection {
public:
    explicit EchoConnection(EchoLog& log) : log_(log) {}
    ~EchoConnection() override { ++log_.closed; }
    // Accepts the whole buffer at once and ignores the timeout, appending the bytes both to the
    // shared log and to this connection's own pending echo.
    ViStatus write(const ViByte* data, std::size_t count, std::size_t* written, std::chrono::milliseconds) override {
        log_.written.append(reinterpret_cast<const char*>(data), count);
        pending_.append(reinterpret_cast<const char*>(data), count);
        *written = count;
        return VI_SUCCESS;
    }
    ViStatus read(ViByte* buffer, std::size_t count, std::size_t* got, std::chrono::milliseconds) override {
        // With nothing pending a read reports a timeout with zero bytes, which is how tests see a
        // drained reply.
        if (pending_.empty()) { *got = 0; return VI_ERROR_TMO; }
        const std::size_t n = std::min(count, pending_.size());
        std::memcpy(buffer, pending_.data(), n);
        pending_.erase(0, n);
        *got = n;
        // A buffer too small for the echo leaves the rest pending and returns VI_SUCCESS_MAX_CNT;
        // 16 pending bytes read with count 5 give 5 bytes and leave 11.
        return pending_.empty() ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
    }
    // Besides counting the call, discards any echo not yet read.
    ViStatus clear() override { ++log_.clears; pending_.clear(); return VI_SUCCESS; }

private:
    EchoLog& log_;
    std::string pending_;
};

class EchoBackend final : public Backend {
public:
    EchoBackend(std::vector<std::string> names, EchoLog& log) : names_(std::move(names)), log_(log) {}
    std::string name() const override { return "echo-test"; }
    // Every listing carries one fixed problem string, which a search must pass on through
    // lastSearchProblems.
    ResourceListing list() override { return {names_, {"echo: one node not readable"}}; }
    // Claims only exact spellings of its listed names; no case folding happens here.
    bool claims(const std::string& n) const override {
        return std::find(names_.begin(), names_.end(), n) != names_.end();
    }
    // Every open succeeds with a new connection whatever the name, so refusing an unlisted name,
    // as OpenRejectsBadAndUnknownNames expects, happens in the layer above.
    ViStatus open(const std::string&, std::chrono::milliseconds, std::unique_ptr<Connection>& out) override {
        out = std::make_unique<EchoConnection>(log_);
        return VI_SUCCESS;
    }

private:
    std::vector<std::string> names_;
    EchoLog& log_;
};

class SessionLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        installBackend(std::make_shared<EchoBackend>(
            std::vector<std::string>{"USB0::0x5256::0x7320::A1::INSTR", "GPIB0::7::INSTR", "USB0::0x5256::0x7310::B2::INSTR"}, log));
        ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    }
    void TearDown() override {
        // Closing the manager first ends any sessions a test left open, whose connections write to
        // log.
        viClose(rm);
        removeBackend("echo-test");
    }
    ViSession openFirstUsb() {
        ViSession vi = VI_NULL;
        EXPECT_EQ(viOpen(rm, "USB0::0x5256::0x7320::A1::INSTR", 0, 0, &vi), VI_SUCCESS);
        return vi;
    }
    EchoLog log;
    ViSession rm = VI_NULL;
};

TEST_F(SessionLifecycle, SearchListsMatchesInBackendOrderAndReportsProblems) {
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    char name[VI_FIND_BUFLEN];
    // The first match comes back in name and the total in count; the rest come one at a time from
    // viFindNext, which returns VI_ERROR_RSRC_NFOUND once none remain. The two USB names arrive in
    // the backend's listing order.
    ASSERT_EQ(viFindRsrc(rm, "USB?*INSTR", &list, &count, name), VI_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(name, "USB0::0x5256::0x7320::A1::INSTR");
    EXPECT_EQ(viFindNext(list, name), VI_SUCCESS);
    EXPECT_STREQ(name, "USB0::0x5256::0x7310::B2::INSTR");
    EXPECT_EQ(viFindNext(list, name), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(lastSearchProblems(), std::vector<std::string>{"echo: one node not readable"});
    EXPECT_EQ(viClose(list), VI_SUCCESS);

    // A search with no match fails and sets count to 0, while a malformed expression is reported
    // as VI_ERROR_INV_EXPR rather than as no match.
    EXPECT_EQ(viFindRsrc(rm, "ASRL?*", &list, &count, name), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(viFindRsrc(rm, "GPIB[", &list, &count, name), VI_ERROR_INV_EXPR);
}

TEST_F(SessionLifecycle, ASearchKeepsTheFirstSpellingOfEachOfManyResourcesInOrder) {
    // Every instrument listed twice, the second time spelled differently. A
    // search that compared each name with every match before it would parse
    // names some 10^8 times here.
    constexpr int kResources = 10000;
    std::vector<std::string> names;
    for (int i = 0; i < kResources; ++i) names.push_back("USB0::0x5256::0x7320::S" + std::to_string(i) + "::INSTR");
    // The second spellings run in reverse, in lower case, without board or class, so each is the
    // same resource as an earlier name; the search must keep only the first spelling, in the first
    // list's order.
    for (int i = kResources; i-- > 0;) names.push_back("usb::0x5256::0x7320::s" + std::to_string(i));
    // Installing under the same name "echo-test" replaces the fixture's backend: the count of
    // exactly kResources shows the fixture's two USB names are no longer listed.
    installBackend(std::make_shared<EchoBackend>(names, log));

    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    char name[VI_FIND_BUFLEN];
    ASSERT_EQ(viFindRsrc(rm, "USB?*", &list, &count, name), VI_SUCCESS);
    ASSERT_EQ(count, static_cast<ViUInt32>(kResources));
    std::vector<std::string> found{name};
    while (viFindNext(list, name) == VI_SUCCESS) found.push_back(name);
    EXPECT_EQ(found, std::vector<std::string>(names.begin(), names.begin() + kResources));
}

TEST_F(SessionLifecycle, OpenRejectsBadAndUnknownNames) {
    ViSession vi = VI_NULL;
    // Text that does not parse is VI_ERROR_INV_RSRC_NAME; a well-formed name no backend lists is
    // VI_ERROR_RSRC_NFOUND, and vi stays VI_NULL.
    EXPECT_EQ(viOpen(rm, "not a resource", 0, 0, &vi), VI_ERROR_INV_RSRC_NAME);
    EXPECT_EQ(viOpen(rm, "GPIB0::9::INSTR", 0, 0, &vi), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(vi, VI_NULL);
    // A handle value the manager never issued is refused as an invalid object.
    EXPECT_EQ(viOpen(0xDEADBEEF, "GPIB0::7::INSTR", 0, 0, &vi), VI_ERROR_INV_OBJECT);
}

TEST_F(SessionLifecycle, AttributesKeepTimeoutAndName) {
    const ViSession vi = openFirstUsb();
    ViUInt32 tmo = 0;
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &tmo), VI_SUCCESS);
    // A new session starts with a 2000 ms timeout.
    EXPECT_EQ(tmo, 2000u);
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20000), VI_SUCCESS);
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &tmo), VI_SUCCESS);
    EXPECT_EQ(tmo, 20000u);
    char name[VI_FIND_BUFLEN];
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
    EXPECT_STREQ(name, "USB0::0x5256::0x7320::A1::INSTR");
    // An attribute id the layer does not know is refused with VI_ERROR_NSUP_ATTR.
    EXPECT_EQ(viSetAttribute(vi, 0x3FFF0999, 1), VI_ERROR_NSUP_ATTR);
}

TEST_F(SessionLifecycle, PrintfSendsCommandTextAsData) {
    const ViSession vi = openFirstUsb();
    const std::string hostile = "%s%n%d%%\n";
    // The text goes in as the argument of a %s format, so its own % sequences must reach the
    // instrument unchanged, not be interpreted.
    EXPECT_EQ(viPrintf(vi, "%s", hostile.c_str()), VI_SUCCESS);
    EXPECT_EQ(log.written, hostile);
}

TEST_F(SessionLifecycle, ReadNeverReturnsMoreThanAskedAndKeepsTheRest) {
    const ViSession vi = openFirstUsb();
    const std::string message = "+1.23456789E+00\n";
    ViUInt32 n = 0;
    viWrite(vi, reinterpret_cast<const ViByte*>(message.data()), static_cast<ViUInt32>(message.size()), &n);
    ViByte buf[8];
    std::memset(buf, 'x', sizeof buf);
    // Only 5 of the 16 echoed bytes fit the count, so the read returns VI_SUCCESS_MAX_CNT and
    // keeps the other 11 for the next read.
    EXPECT_EQ(viRead(vi, buf, 5, &n), VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(buf[5], 'x');  // nothing past the count is touched
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "+1.23");
    ViByte rest[64];
    EXPECT_EQ(viRead(vi, rest, sizeof rest, &n), VI_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rest), n), "456789E+00\n");
    // Once the echo is drained the read times out and n is set to 0, as EchoConnection::read does
    // with nothing pending.
    EXPECT_EQ(viRead(vi, rest, sizeof rest, &n), VI_ERROR_TMO);
    EXPECT_EQ(n, 0u);
    // A null buffer is refused with VI_ERROR_USER_BUF before any transfer.
    EXPECT_EQ(viRead(vi, nullptr, 10, &n), VI_ERROR_USER_BUF);
}

TEST_F(SessionLifecycle, ClosingTheManagerClosesItsSessionsAndListsOnce) {
    const ViSession a = openFirstUsb();
    ViSession b = VI_NULL;
    ASSERT_EQ(viOpen(rm, "GPIB0::7::INSTR", 0, 0, &b), VI_SUCCESS);
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    char name[VI_FIND_BUFLEN];
    ASSERT_EQ(viFindRsrc(rm, "?*INSTR", &list, &count, name), VI_SUCCESS);

    EXPECT_EQ(viClose(rm), VI_SUCCESS);
    // Two sessions were open, so closing the manager destroys exactly two connections; the find
    // list holds none.
    EXPECT_EQ(log.closed, 2);
    ViByte buf[4];
    ViUInt32 n = 0;
    EXPECT_EQ(viRead(a, buf, 4, &n), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClear(b), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viFindNext(list, name), VI_ERROR_INV_OBJECT);
    // closing again is harmless
    EXPECT_EQ(viClose(a), VI_ERROR_INV_OBJECT);
    // Closing handles that are already closed fails without closing anything further, so the count
    // stays at 2.
    EXPECT_EQ(viClose(rm), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(log.closed, 2);
    // TearDown then closes VI_NULL rather than this already-closed handle.
    rm = VI_NULL;
}

TEST_F(SessionLifecycle, ClearReachesTheTransport) {
    const ViSession vi = openFirstUsb();
    EXPECT_EQ(viClear(vi), VI_SUCCESS);
    EXPECT_EQ(log.clears, 1);
}

TEST(StatusDescription, EveryStatusTheLayerReturnsHasAText) {
    for (ViStatus st : {VI_SUCCESS, VI_SUCCESS_MAX_CNT, VI_SUCCESS_TERM_CHAR, VI_ERROR_TMO, VI_ERROR_CONN_LOST,
                        VI_ERROR_INV_OBJECT, VI_ERROR_RSRC_NFOUND, VI_ERROR_INV_RSRC_NAME, VI_ERROR_INV_EXPR,
                        VI_ERROR_NSUP_ATTR, VI_ERROR_NSUP_ATTR_STATE, VI_ERROR_IO, VI_ERROR_INV_PARAMETER,
                        VI_ERROR_USER_BUF, VI_ERROR_INV_ACC_MODE, VI_ERROR_SYSTEM_ERROR, VI_ERROR_RSRC_BUSY,
                        VI_ERROR_LIBRARY_NFOUND, VI_ERROR_ALLOC, VI_ERROR_NSUP_OPER, VI_ERROR_RSRC_LOCKED}) {
        char desc[VI_FIND_BUFLEN];
        ASSERT_EQ(viStatusDesc(VI_NULL, st, desc), VI_SUCCESS);
        // Each status the layer returns must have its own text; "Unknown status" marks a value it
        // does not recognise, as the check on 0x12345 shows.
        EXPECT_EQ(std::string(desc).find("Unknown status"), std::string::npos) << std::hex << st;
    }
    EXPECT_NE(statusDescription(0x12345).find("Unknown status"), std::string::npos);
}

} // namespace
