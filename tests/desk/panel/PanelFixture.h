/*
 * Sets up a panel controller on a simulated instrument bench. PanelOnBench installs the bench from
 * its description and wraps a LinkBus with a 300 ms time-out in RecordingBus. It then builds and
 * initialises a PanelController on that bus with the scripted prompter. RecordingBus passes every
 * MeterBus call to the link. On the way it logs each query's slot and command in `sent`, and it
 * runs an optional hook before each discovery. Tests call startPanel once and then inspect `bus`,
 * `backend`, `prompter` and `panel`. TearDown ends the panel, then the bus, then installs an empty
 * bench.
 */
#pragma once
// A panel controller on a simulated bench: the real instrument link with a
// short time-out, the exchanges recorded on the way, and scripted prompts.
#include "desk/panel/MeterBus.h"
#include "desk/panel/PanelController.h"
#include "sim/visa/SimBackend.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace panel_test {

// Passes every exchange to the real link and remembers it.
class RecordingBus final : public desk::panel::MeterBus {
public:
    explicit RecordingBus(desk::LinkOptions options) : link_(std::move(options)) {}
    void discover() override {
        // The hook runs before link_.discover(), so anything it changes is already in place when
        // the link rescans.
        if (onDiscover) onDiscover();
        link_.discover();
    }
    const std::vector<desk::DeviceSlot>& devices() const override { return link_.devices(); }
    std::vector<std::string> deviceLabels() const override { return link_.deviceLabels(); }
    std::string query(int slot, const std::string& command) override {
        // The command is recorded before it is forwarded, so a query that times out or fails still
        // appears in `sent`.
        sent.emplace_back(slot, command);
        return link_.query(slot, command);
    }
    visa::ViStatus lastStatus() const override { return link_.lastStatus(); }
    void closeAll() override { link_.closeAll(); }
    std::vector<std::string> accessProblems() const override { return link_.accessProblems(); }
    std::vector<std::string> silentResources() const override { return link_.silentResources(); }

    // Filters `sent` down to one slot and keeps the order the commands were sent in; the result is
    // empty when nothing went to that slot.
    std::vector<std::string> commandsTo(int slot) const {
        std::vector<std::string> out;
        for (const auto& [s, c] : sent)
            if (s == slot) out.push_back(c);
        return out;
    }
    std::vector<std::pair<int, std::string>> sent;
    std::function<void()> onDiscover;  // runs as each discovery begins

private:
    desk::panel::LinkBus link_;
};

inline constexpr std::uint32_t kShortTimeoutMs = 300;

class PanelOnBench : public ::testing::Test {
protected:
    // Installs the bench and starts the panel on it.
    desk::panel::PanelController& startPanel(const std::string& bench) {
        std::string error;
        // A null backend only fails a non-fatal expectation, so the test goes on and the bus is
        // still built.
        backend = sim::installSimulatedBench(bench, &error);
        EXPECT_NE(backend, nullptr) << error;
        desk::LinkOptions options;
        options.timeoutMs = kShortTimeoutMs;
        bus = std::make_unique<RecordingBus>(options);
        panel = std::make_unique<desk::panel::PanelController>(*bus, prompter);
        panel->initialise();
        return *panel;
    }
    void TearDown() override {
        // The panel goes first because it was constructed on *bus; the bus is reset only after it.
        panel.reset();
        bus.reset();
        // Installing an empty description replaces this test's simulated instruments.
        sim::installSimulatedBench("");
    }
    // The device list is indexed with no bounds check; valid slots run from 0 to devices().size()
    // - 1.
    std::string resource(int slot) const { return bus->devices()[static_cast<std::size_t>(slot)].resourceName; }
    // Finds the simulated meter by the resource name the link reports for that slot.
    std::shared_ptr<sim::Meter> meter(int slot) const { return backend->meter(resource(slot)); }

    std::shared_ptr<sim::SimBackend> backend;
    testing_support::ScriptedPrompter prompter;
    std::unique_ptr<RecordingBus> bus;
    std::unique_ptr<desk::panel::PanelController> panel;
};

} // namespace panel_test
