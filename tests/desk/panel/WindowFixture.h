#pragma once
// The panel window on a simulated bench, built as the program builds it:
// the real link with a short time-out, recorded exchanges, scripted prompts.
#include "PanelFixture.h"

#include "desk/panel/PanelDialog.h"

#include <functional>
#include <memory>
#include <string>

namespace panel_test {

class PanelWindowOnBench : public PanelOnBench {
protected:
    static desk::LinkOptions shortLinkOptions() {
        desk::LinkOptions options;
        options.timeoutMs = kShortTimeoutMs;
        return options;
    }
    // Installs the bench and opens the window; `plug` wires dialogs and logs
    // into it before it starts, as main() does.
    desk::panel::PanelDialog& openWindow(const std::string& bench,
                                         const std::function<void(desk::panel::PanelDialog&)>& plug = {}) {
        std::string error;
        backend = sim::installSimulatedBench(bench, &error);
        EXPECT_NE(backend, nullptr) << error;
        bus = std::make_unique<RecordingBus>(shortLinkOptions());
        window = std::make_unique<desk::panel::PanelDialog>(*bus, prompter);
        if (plug) plug(*window);
        window->initialise();
        return *window;
    }
    // Dialogs a test plugs in must go before this runs.
    void TearDown() override {
        window.reset();
        PanelOnBench::TearDown();
    }

    std::unique_ptr<desk::panel::PanelDialog> window;
};

} // namespace panel_test
