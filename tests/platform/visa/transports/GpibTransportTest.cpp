// The GPIB transport through stand-ins for the linux-gpib library, one with
// its thread-local status accessors and one with only the global words.
#include "TransportFixtures.h"

#include "desk/link/InstrumentLink.h"
#include "platform/visa/Backends.h"
#include "platform/visa/backends/GpibBackend.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using namespace visa;
using namespace transport_test;
using namespace std::chrono_literals;
using testing_support::ScopedEnv;

int standinCall(const char* path, const char* function) {
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    auto f = handle ? reinterpret_cast<int (*)()>(::dlsym(handle, function)) : nullptr;
    const int value = f ? f() : -99;
    if (handle) ::dlclose(handle);
    return value;
}

class GpibTransport : public ::testing::TestWithParam<const char*> {
protected:
    void install(const std::string& bench) {
        // The bench description is set in the environment before the library is loaded, and the
        // fixture holds the ScopedEnv so it lasts the whole test.
        env_.emplace("RV_STANDIN_GPIB_BENCH", bench);
        std::string error;
        // A failed load leaves library null with the reason in error, which the assertion prints.
        library = backends::LinuxGpib::load(GetParam(), &error);
        ASSERT_NE(library, nullptr) << error;
        backend = std::make_shared<backends::GpibBackend>(library);
        installBackend(backend);
    }
    void TearDown() override { removeBackend("gpib"); }
    int openDescriptors() const { return standinCall(GetParam(), "standin_open_descriptors"); }

    std::optional<ScopedEnv> env_;
    std::shared_ptr<backends::LinuxGpib> library;
    std::shared_ptr<backends::GpibBackend> backend;
};

TEST_P(GpibTransport, ListenersOnTheBoardsAreListed) {
    // Instruments are separated by ';'; the one on usb= is not on the GPIB bus and the one at
    // address 0 is not listed, leaving 7 and 22, listed in address order.
    install("RV-7320,gpib=22;RV-7310,gpib=7;RV-7320,usb=NOTGPIB;SG-100,gpib=0");
    const auto listing = backend->list();
    // address 0 is the controller's and is not searched
    EXPECT_EQ(listing.names, (std::vector<std::string>{"GPIB0::7::INSTR", "GPIB0::22::INSTR"}));
    EXPECT_TRUE(listing.problems.empty());
    EXPECT_TRUE(backend->claims("GPIB0::7::INSTR"));
    // A name without board or class still resolves to board 0 and INSTR.
    EXPECT_TRUE(backend->claims("GPIB::22"));
    // Not claimed: an address with no instrument, a board with none, address 31, and the INTFC
    // class on a listed address.
    for (const char* name : {"GPIB0::8::INSTR", "GPIB1::7::INSTR", "GPIB0::31::INSTR", "GPIB0::7::INTFC"})
        EXPECT_FALSE(backend->claims(name)) << name;
}

TEST_P(GpibTransport, QueriesReadInPiecesAndTimeOuts) {
    install("RV-7320,gpib=22;RV-7310,gpib=7,silent");
    VisaSession s("GPIB0::22::INSTR", 2000);
    ASSERT_EQ(s.openStatus, VI_SUCCESS);
    ViStatus st;
    // The query returns the whole reply; after the same command a read of 5 returns only "RIVO,"
    // with VI_SUCCESS_MAX_CNT, and the next read takes the rest.
    EXPECT_EQ(s.query("*IDN?", &st), "RIVO,RV-7320,SIM00001,1.05\n");
    EXPECT_EQ(st, VI_SUCCESS);
    ASSERT_EQ(s.write("*IDN?\n"), VI_SUCCESS);
    EXPECT_EQ(s.read(5, &st), "RIVO,");
    EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(s.read(64, &st), "RV-7320,SIM00001,1.05\n");
    EXPECT_EQ(st, VI_SUCCESS);

    VisaSession silent("GPIB0::7::INSTR", 300);
    ASSERT_EQ(silent.openStatus, VI_SUCCESS);
    // Opening with 300 ms hands the driver timeout index 10, matching the 300 ms row of
    // GpibTimeoutIndex.
    EXPECT_EQ(standinCall(GetParam(), "standin_last_timeout_index"), 10);  // T300ms
    // The silent instrument never answers, so the query waits out the full timeout: at least 290
    // ms and under a second.
    const auto took = timed([&] { silent.query("*IDN?", &st); });
    EXPECT_EQ(st, VI_ERROR_TMO);
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 1s);
    EXPECT_EQ(viClear(silent.vi), VI_SUCCESS);
}

TEST_P(GpibTransport, AnEmptyAddressIsNotFoundAndClosingTheManagerTakesDescriptorsOffline) {
    install("RV-7320,gpib=22");
    ViSession rm = VI_NULL, a = VI_NULL, b = VI_NULL, c = VI_NULL;
    viOpenDefaultRM(&rm);
    // An address with no instrument fails at open, not at the first transfer.
    EXPECT_EQ(viOpen(rm, "GPIB0::5::INSTR", 0, 0, &c), VI_ERROR_RSRC_NFOUND);
    ASSERT_EQ(viOpen(rm, "GPIB0::22::INSTR", 0, 0, &a), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, "GPIB0::22::INSTR", 0, 0, &b), VI_SUCCESS);
    // Two sessions on one address hold two driver descriptors; closing one releases one, and
    // closing the manager releases the other.
    EXPECT_EQ(openDescriptors(), 2);
    EXPECT_EQ(viClose(a), VI_SUCCESS);
    EXPECT_EQ(openDescriptors(), 1);
    EXPECT_EQ(viClose(rm), VI_SUCCESS);
    EXPECT_EQ(openDescriptors(), 0);
    EXPECT_EQ(viClose(b), VI_ERROR_INV_OBJECT);
}

TEST_P(GpibTransport, ADiscoveryLooksAtTheBusOnce) {
    install("RV-7310,gpib=7");
    const int before = standinCall(GetParam(), "standin_listener_queries");
    desk::InstrumentLink link;  // eight searches: a count and a walk for each of four groups
    link.DiscoverMeters();
    EXPECT_EQ(link.deviceLabels(), (std::vector<std::string>{"RV-7310-GPIB-7"}));
    // one scan (30 addresses on board 0, one probe each of boards 1-3) and the open's presence checks
    EXPECT_LE(standinCall(GetParam(), "standin_listener_queries") - before, 33 + 2);
}

TEST_P(GpibTransport, ADriverErrorOnBoardZeroIsReported) {
    ScopedEnv failing("RV_STANDIN_GPIB_BOARD0_ERRNO", "13");
    install("RV-7320,gpib=22");
    const auto listing = backend->list();
    // With board 0 unusable nothing is listed, not even the bench's instrument, and the failure
    // becomes a single problem line.
    EXPECT_TRUE(listing.names.empty());
    EXPECT_EQ(listing.problems, (std::vector<std::string>{
        "GPIB board 0 cannot be used: Permission denied (linux-gpib driver error; is gpib_config run and "
        "/dev/gpib0 readable?)"}));
}

INSTANTIATE_TEST_SUITE_P(StatusWords, GpibTransport, ::testing::Values(RV_STANDIN_GPIB, RV_STANDIN_GPIB_GLOBALS));

TEST(GpibLibrary, AMissingOrForeignLibraryIsNotBound) {
    std::string error;
    EXPECT_EQ(backends::LinuxGpib::load("/nonexistent/libgpib.so.0", &error), nullptr);
    // The error names the path that failed to load.
    EXPECT_NE(error.find("/nonexistent/libgpib.so.0"), std::string::npos) << error;
    error.clear();
    // A library that loads but lacks the linux-gpib entry points is refused with a message naming
    // it.
    EXPECT_EQ(backends::LinuxGpib::load(RV_STANDIN_VISA, &error), nullptr);
    EXPECT_EQ(error, std::string(RV_STANDIN_VISA) + " lacks entry points of the linux-gpib library");
}

struct TimeoutCase {
    std::chrono::milliseconds timeout;
    int index;
};

class GpibTimeoutIndex : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(GpibTimeoutIndex, RoundsUpToTheDriversTable) {
    EXPECT_EQ(backends::gpibTimeoutIndex(GetParam().timeout), GetParam().index) << GetParam().timeout.count() << " ms";
}

// Each timeout rounds up to the first table entry at least as long: 301 ms passes index 10 (300
// ms) to 11, where 1000 ms lands exactly. Zero gives 1, 1000 s and longer stay at 17, and a year
// gives 0.
INSTANTIATE_TEST_SUITE_P(Table, GpibTimeoutIndex, ::testing::Values(
    TimeoutCase{0ms, 1}, TimeoutCase{1ms, 5}, TimeoutCase{2ms, 6}, TimeoutCase{300ms, 10}, TimeoutCase{301ms, 11},
    TimeoutCase{1000ms, 11}, TimeoutCase{2000ms, 12}, TimeoutCase{20000ms, 14}, TimeoutCase{1000s, 17},
    TimeoutCase{5000s, 17}, TimeoutCase{std::chrono::hours(24 * 365), 0}));

} // namespace
