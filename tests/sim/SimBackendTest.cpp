/*
 * Drives the simulated bench through the VISA calls. installSimulatedBench registers instruments
 * from a spec, after which viOpenDefaultRM, viOpen, viPrintf and viRead reach the simulated meters
 * by resource name. The fixture keeps the backend and the resource manager for the whole test and
 * closes the manager in TearDown. The tests check timeouts, late replies, lost links and meter
 * state that outlives a session.
 */
#include "sim/visa/SimBackend.h"

#include "platform/visa/Visa.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace visa;
using Clock = std::chrono::steady_clock;

class SimBackendTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (rm) viClose(rm);
    }
    // Installs the bench before opening the resource manager, keeps the returned backend alive in
    // the fixture, and sets the session timeout in milliseconds.
    ViSession open(const std::string& benchText, const char* name, ViUInt32 timeoutMs = 300) {
        std::string error;
        backend = sim::installSimulatedBench(benchText, &error);
        EXPECT_NE(backend, nullptr) << error;
        EXPECT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
        ViSession vi = VI_NULL;
        EXPECT_EQ(viOpen(rm, name, 0, 0, &vi), VI_SUCCESS);
        viSetAttribute(vi, VI_ATTR_TMO_VALUE, timeoutMs);
        return vi;
    }
    std::string query(ViSession vi, const char* command, ViStatus* status = nullptr) {
        viPrintf(vi, "%s", command);
        char buf[512];
        ViUInt32 n = 0;
        // A single read of up to 512 bytes; n counts what arrived, so a timed-out read returns an
        // empty string.
        const ViStatus st = viRead(vi, reinterpret_cast<ViByte*>(buf), sizeof buf, &n);
        if (status) *status = st;
        return std::string(buf, n);
    }
    std::shared_ptr<sim::SimBackend> backend;
    ViSession rm = VI_NULL;
};

TEST_F(SimBackendTest, AnswersUnderItsResourceName) {
    const ViSession vi = open("RV-7310,gpib=7", "GPIB0::7::INSTR");
    EXPECT_EQ(query(vi, "*IDN?\n"), "RIVO,RV-7310,SIM00001,1.05\n");
}

TEST_F(SimBackendTest, SilentMeterTimesOutInTheSessionTimeNotLater) {
    const ViSession vi = open("RV-7320,usb=Q1,silent", "USB0::0x5256::0x7320::Q1::INSTR", 200);
    const auto start = Clock::now();
    ViStatus st = VI_SUCCESS;
    EXPECT_EQ(query(vi, "read?\n", &st), "");
    const auto took = Clock::now() - start;
    EXPECT_EQ(st, VI_ERROR_TMO);
    // The read must last the whole 200 ms timeout, with 10 ms slack, yet end well within a second.
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

TEST_F(SimBackendTest, ReplyLaterThanTheTimeoutArrivesWithTheNextRead) {
    const ViSession vi = open("RV-7320,usb=Q2,delay=300", "USB0::0x5256::0x7320::Q2::INSTR", 100);
    ViStatus st = VI_SUCCESS;
    // The 300 ms delay exceeds the 100 ms timeout, so this read fails; the reply stays queued, and
    // the next read with a 1000 ms timeout receives it.
    EXPECT_EQ(query(vi, "*IDN?\n", &st), "");
    EXPECT_EQ(st, VI_ERROR_TMO);
    viSetAttribute(vi, VI_ATTR_TMO_VALUE, 1000);
    char buf[128];
    ViUInt32 n = 0;
    EXPECT_EQ(viRead(vi, reinterpret_cast<ViByte*>(buf), sizeof buf, &n), VI_SUCCESS);
    EXPECT_NE(std::string(buf, n).find("RV-7320"), std::string::npos);
}

TEST_F(SimBackendTest, DroppedLinkReportsConnectionLost) {
    const ViSession vi = open("RV-7320,usb=Q3,drop=1", "USB0::0x5256::0x7320::Q3::INSTR");
    ViStatus st = VI_SUCCESS;
    EXPECT_EQ(query(vi, "*IDN?\n", &st), "");
    // With drop=1 the link goes down after the first line, so the read and every later write
    // report VI_ERROR_CONN_LOST.
    EXPECT_EQ(st, VI_ERROR_CONN_LOST);
    EXPECT_EQ(viPrintf(vi, "%s", "*IDN?\n"), VI_ERROR_CONN_LOST);
}

TEST_F(SimBackendTest, MeterStateOutlivesASession) {
    ViSession vi = open("RV-7320,usb=Q4", "USB0::0x5256::0x7320::Q4::INSTR");
    viPrintf(vi, "%s", "CONF:FREQ\n");
    viClose(vi);
    // Reopening the same resource reaches the same meter, so the function chosen in the closed
    // session is still active.
    ASSERT_EQ(viOpen(rm, "USB0::0x5256::0x7320::Q4::INSTR", 0, 0, &vi), VI_SUCCESS);
    EXPECT_EQ(query(vi, "func?\n"), "\"FREQ\"\n");
}

TEST(SimBench, EnvironmentSpecWinsAndBadSpecIsReported) {
    // The environment spec takes precedence; its unknown key makes installation fail, and the
    // error text quotes that option.
    setenv("RV_VISA_SIM", "RV-7310,gpib=5,colour=red", 1);
    std::string error;
    EXPECT_FALSE(sim::installBenchFromEnvironment(true, &error));
    EXPECT_NE(error.find("colour=red"), std::string::npos);
    unsetenv("RV_VISA_SIM");
}

} // namespace
