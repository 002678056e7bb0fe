// Searching the buses again from a dialog: a silent instrument costs one
// identification (one time-out) per search, a search the user cancels keeps
// the meters found before, and instruments that did not answer are named
// apart from the device slots.
#include "platform/visa/transports/TransportFixtures.h"

#include "desk/link/ExchangeRunner.h"
#include "desk/link/InstrumentLink.h"
#include "desk/link/MeterSearch.h"
#include "platform/visa/Backends.h"
#include "platform/visa/backends/TcpipBackend.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using transport_test::LoopbackPeer;
using transport_test::timed;

// A LAN instrument that takes every line and never answers; it counts the
// identification queries each connection brought.
class SilentPeer {
public:
    SilentPeer()
        : peer_([this](int fd) {
              int queries = 0;
              std::string line;
              while (LoopbackPeer::readLine(fd, &line))
                  if (line.find("*IDN?") != std::string::npos) ++queries;
              const std::lock_guard lock(mutex_);
              perConnection_.push_back(queries);
          }) {}
    std::string resource() const { return peer_.resource(); }
    // The counts of the first `n` connections, once they have all closed.
    std::vector<int> identifications(std::size_t n) {
        for (int i = 0; i < 300; ++i) {
            {
                const std::lock_guard lock(mutex_);
                if (perConnection_.size() >= n) return perConnection_;
            }
            std::this_thread::sleep_for(10ms);
        }
        const std::lock_guard lock(mutex_);
        return perConnection_;
    }

private:
    std::mutex mutex_;
    std::vector<int> perConnection_;
    LoopbackPeer peer_;  // last: its thread stops before the counts go
};

class OnTheLan : public ::testing::Test {
protected:
    void SetUp() override { visa::installBackend(std::make_shared<visa::backends::TcpipBackend>()); }
    void TearDown() override { visa::removeBackend("tcpip"); }
};

class SilentLanInstrument : public OnTheLan, public ::testing::WithParamInterface<desk::ReadStyle> {};

TEST_P(SilentLanInstrument, IsIdentifiedOncePerSearchWithinOneTimeOut) {
    SilentPeer peer;
    testing_support::ScopedEnv names("RV_VISA_RESOURCES", peer.resource());
    desk::LinkOptions options;
    options.groups = {{"TCPIP?*SOCKET", "", 1}};
    options.timeoutMs = 600;
    options.readStyle = options.identityReadStyle = GetParam();
    desk::InstrumentLink link(options);

    const auto first = timed([&] { link.DiscoverMeters(); });
    const auto again = timed([&] { EXPECT_TRUE(link.SearchAgain()); });
    for (const auto took : {first, again}) {
        EXPECT_GE(took, 550ms);
        EXPECT_LT(took, 1100ms) << "more than one time-out for one silent instrument";
    }
    EXPECT_EQ(link.deviceCount(), 0);
    EXPECT_EQ(link.silentResources(), std::vector<std::string>{peer.resource()});
    link.CloseAll();
    EXPECT_EQ(peer.identifications(2), (std::vector<int>{1, 1}));
}

// Looking for a lost meter where it was and then on every bus: a meter that
// is silent where it was is not asked there a second time.
TEST_F(OnTheLan, ASilentInstrumentIsAskedOnceWhenALostMeterIsLookedFor) {
    SilentPeer peer;
    testing_support::ScopedEnv names("RV_VISA_RESOURCES", peer.resource());
    const desk::MeterIdentity wanted{"RIVO", "RV-7310", "LAN1"};
    desk::MeterSearchResult found;
    const auto took = timed([&] { found = desk::SearchMeter(wanted, peer.resource(), 600); });
    EXPECT_FALSE(found.found());
    EXPECT_LT(took, 1100ms);
    EXPECT_EQ(peer.identifications(1), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(ReadStyles, SilentLanInstrument,
                         ::testing::Values(desk::ReadStyle::Single60, desk::ReadStyle::Pieces1024));

class SearchAgain : public ::testing::Test {
protected:
    void bench(const std::string& text) {
        std::string error;
        ASSERT_NE(sim::installSimulatedBench(text, &error), nullptr) << error;
    }
    void TearDown() override { sim::installSimulatedBench(""); }
    static desk::LinkOptions quick() {
        desk::LinkOptions options;
        options.timeoutMs = 400;
        return options;
    }
};

TEST_F(SearchAgain, ListsAMeterThatCameAndNamesTheSilentAfterTheSlots) {
    bench("RV-7320,usb=A1");
    desk::InstrumentLink link(quick());
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceLabels(), std::vector<std::string>{"RV-7320-USBTMC-A1"});

    bench("RV-7320,usb=A1;SG-100,usb=F1;RV-7310,gpib=7,silent;RV-7310,gpib=9");
    EXPECT_TRUE(link.SearchAgain());
    EXPECT_EQ(link.deviceLabels(), (std::vector<std::string>{"RV-7320-USBTMC-A1", "RV-7310-GPIB-9"}));
    // The unsupported instrument answered: it is no meter, and not silent either.
    EXPECT_EQ(link.silentResources(), std::vector<std::string>{"GPIB0::7::INSTR"});
    // Slot 1 is the meter at GPIB 9, whatever sits between the candidates.
    EXPECT_EQ(link.QueryMeter(1, "func?\n"), "VOLT");
    EXPECT_EQ(desk::NotAnsweringLabel("GPIB0::7::INSTR", "keine Antwort"), "keine Antwort (GPIB0::7::INSTR)");
}

// Cancel while the silent instrument is waited for: the search ends there
// (nothing after it is asked) and the meters of the earlier search stay,
// their sessions working.
TEST_F(SearchAgain, ACancelledSearchKeepsTheMetersFoundBefore) {
    bench("RV-7320,usb=A1");
    desk::InstrumentLink link(quick());
    link.DiscoverMeters();
    ASSERT_EQ(link.deviceCount(), 1);

    bench("RV-7320,usb=A1;RV-7310,gpib=7,silent;RV-7310,gpib=9");
    std::vector<std::string> waits;
    desk::ScopedExchangeRunner runner(desk::CancellableRunner(
        [&](const std::string& waitingFor, const std::function<void()>& exchange, const std::function<void()>& cancel) {
            waits.push_back(waitingFor);
            if (waitingFor.find("GPIB0::7::INSTR") == std::string::npos) return exchange();
            std::thread user([&] {
                std::this_thread::sleep_for(50ms);
                cancel();
            });
            exchange();
            user.join();
        }));
    const auto took = timed([&] { EXPECT_FALSE(link.SearchAgain()); });
    EXPECT_LT(took, 300ms);
    EXPECT_TRUE(link.searchInterrupted());
    for (const auto& w : waits) EXPECT_EQ(w.find("GPIB0::9"), std::string::npos) << w;
    EXPECT_EQ(link.deviceLabels(), std::vector<std::string>{"RV-7320-USBTMC-A1"});
    EXPECT_TRUE(link.silentResources().empty());
    EXPECT_EQ(link.QueryMeter(0, "func?\n"), "VOLT");
    EXPECT_FALSE(visa::failed(link.lastExchangeStatus()));
}

} // namespace
