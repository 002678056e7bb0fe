/*
 * Builds a cellpump server object on fakes for the tests. FakeTimers serves as both timer host and
 * clock, so time moves only when a test calls advance(). CellPumpTest points RV_COMMON_DOCS at a
 * temporary folder, then creates the spreadsheet profile and the server in SetUp. TearDown
 * destroys the server before calling installSimulatedBench with empty text, so no bench carries
 * into the next test. call and put reach the server through Invoke, put with a third argument of
 * true, and I, T and B build DispatchValue arguments.
 */
#pragma once
// A server object on a fake host: timers and clock that tests advance by
// hand, scripted message boxes, a settings file and a spreadsheet
// application profile in a temporary folder, and simulated meters.
#include "cellpump/Application.h"
#include "cellpump/Settings.h"
#include "platform/sheet/Application.h"
#include "cellpump/Errors.h"
#include "platform/visa/Visa.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace cellpump_test {

using cellpump::DispatchValue;

class FakeTimers final : public cellpump::TimerHost, public cellpump::Clock {
public:
    double start = 46000.5;  // a day in 2025, noon
    long long nowMs = 0;

    unsigned Start(unsigned intervalMs, std::function<void()> tick) override {
        // Ids start at 1 and only grow, so 0 never names a timer, which advance relies on.
        const unsigned id = next_++;
        timers_[id] = Timer{intervalMs, nowMs + intervalMs, std::move(tick)};
        return id;
    }
    void Kill(unsigned id) override { timers_.erase(id); }
    // nowMs is turned into days: 43200000 ms adds 0.5 to start.
    double Now() override { return start + static_cast<double>(nowMs) / 86400000.0; }
    std::size_t active() const { return timers_.size(); }

    // Moves time on, firing every timer that falls due on the way, in order.
    void advance(long long ms) {
        const long long end = nowMs + ms;
        for (;;) {
            unsigned due = 0;
            // Starting the search at end + 1 means only timers due at or before end are picked.
            // Ties go to the lowest id, because the map is ordered by id and the comparison is
            // strict.
            long long when = end + 1;
            for (const auto& [id, timer] : timers_)
                if (timer.dueMs < when) when = timer.dueMs, due = id;
            if (due == 0 || when > end) break;
            nowMs = when;
            // Rescheduled before the tick runs, so a tick that kills its own timer is not brought
            // back by a write after it.
            timers_[due].dueMs += timers_[due].intervalMs;
            // Copied so that a Kill inside the tick, which erases the entry, does not destroy the
            // function while it runs.
            auto tick = timers_[due].tick;
            tick();
        }
        // Time ends exactly at end even when the last timer fired earlier.
        nowMs = end;
    }

private:
    struct Timer {
        unsigned intervalMs;
        long long dueMs;
        std::function<void()> tick;
    };
    std::map<unsigned, Timer> timers_;
    unsigned next_ = 1;
};

struct CellPumpTest : ::testing::Test {
    testing_support::TempFolder folder;
    testing_support::ScopedEnv docs{"RV_COMMON_DOCS", folder.file("docs")};
    testing_support::ScriptedPrompter prompter;
    FakeTimers timers;
    std::vector<std::string> helpOpened;
    std::unique_ptr<sheet::Application> spreadsheet;
    std::unique_ptr<cellpump::Application> server;

    std::string settingsPath() const { return folder.file("docs") + cellpump::kSettingsTail; }
    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
        std::ofstream(settingsPath(), std::ios::binary) << text;
    }
    std::string settingsText() const {
        std::ifstream in(settingsPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    void SetUp() override {
        std::filesystem::create_directories(folder.file("docs"));
        makeSpreadsheet("16.0");
        makeServer();
    }
    void TearDown() override {
        server.reset();
        sim::installSimulatedBench("");
    }
    void makeSpreadsheet(const std::string& version) {
        spreadsheet = std::make_unique<sheet::Application>(
            sheet::ApplicationOptions{folder.file("sheet-profile.json"), version});
        // A new profile gets the add-in's bar with nine controls; a profile that already has bars
        // is left as it is.
        if (spreadsheet->CommandBars().Count() == 0) {
            auto bar = spreadsheet->CommandBars().Add("QUILM RV-Sheet");
            for (int n = 0; n < 9; ++n) bar.Controls().Add();
        }
    }
    void makeServer() {
        server.reset();
        cellpump::Environment env;
        env.prompter = &prompter;
        env.timers = &timers;
        env.clock = &timers;
        env.openHelp = [this](const std::string& path) {
            helpOpened.push_back(path);
            return true;
        };
        server = std::make_unique<cellpump::Application>(env);
    }

    DispatchValue call(const std::string& name, std::vector<DispatchValue> arguments = {}) {
        return server->Invoke(name, arguments);
    }
    void put(const std::string& name, DispatchValue value) { server->Invoke(name, {std::move(value)}, true); }
    static DispatchValue I(long long v) { return DispatchValue::Integer(v); }
    static DispatchValue T(std::string v) { return DispatchValue::Text(std::move(v)); }
    static DispatchValue B(bool v) { return DispatchValue::Boolean(v); }
};

} // namespace cellpump_test
