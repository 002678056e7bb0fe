// Device list, selection, function buttons and the second display, against
// simulated meters.
#include "PanelFixture.h"

#include "platform/visa/Backends.h"

#include <algorithm>

namespace {

using namespace desk::panel;
using panel_test::PanelOnBench;
using Strings = std::vector<std::string>;

class PanelSelection : public PanelOnBench {};

TEST_F(PanelSelection, NoMeterLeavesTheListDisabledAndRefusesCommands) {
    // An empty bench string means no meter is connected.
    auto& p = startPanel("");
    const PanelView& view = p.view();
    // Even with no meter, the list keeps a single placeholder row, and that row cannot be
    // selected.
    ASSERT_EQ(view.deviceList.size(), 1u);
    EXPECT_EQ(view.deviceList[0].text, "No Device Connected");
    EXPECT_FALSE(view.deviceList[0].selectable);
    EXPECT_FALSE(view.deviceListEnabled);
    EXPECT_EQ(view.deviceDescription, "No Device Connected");
    EXPECT_FALSE(view.devices[0].readingVisible);
    EXPECT_FALSE(view.devices[0].labelVisible);
    EXPECT_EQ(p.selectedIndex(), PanelController::kNoDevice);

    // A function button pressed with no selection gives one warning with an empty caption and
    // sends nothing to the bus.
    p.pressFunctionButton(0);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Select Device First");
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Warning);
    EXPECT_EQ(prompter.prompts[0].caption, "");
    EXPECT_TRUE(bus->sent.empty());

    // Nothing starts, and the panel is as usable after the message as before.
    const auto buttonsBefore = view.functionButtonEnabled;
    const CommandStates commandsBefore = view.commands;
    // START without a device gives the "Select Device" prompt and neither runs nor starts the
    // timer.
    p.start();
    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_EQ(prompter.prompts[1].text, "Select Device");
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.timerActive());
    // The refusal leaves the controls exactly as they were. The function buttons, START and
    // Refresh stay enabled, both stop commands stay disabled, and Set Device is unchanged.
    EXPECT_EQ(view.functionButtonEnabled, buttonsBefore);
    EXPECT_TRUE(view.functionButtonEnabled[0]);
    for (PanelCommand c : {PanelCommand::ToolbarStart, PanelCommand::RunStart, PanelCommand::Refresh})
        EXPECT_TRUE(view.commands.enabled(c)) << static_cast<int>(c);
    for (PanelCommand c : {PanelCommand::ToolbarStop, PanelCommand::RunStop})
        EXPECT_FALSE(view.commands.enabled(c)) << static_cast<int>(c);
    EXPECT_EQ(view.commands.enabled(PanelCommand::ToolbarSetDevice), commandsBefore.enabled(PanelCommand::ToolbarSetDevice));
    p.pressFunctionButton(0);  // the buttons work again: they ask for a device
    EXPECT_EQ(prompter.prompts.back().text, "Select Device First");

    // A refresh that still finds no meter keeps the placeholder row and leaves the buttons usable.
    p.refresh();
    EXPECT_TRUE(view.functionButtonEnabled[0]);
    EXPECT_EQ(view.deviceList[0].text, "No Device Connected");
}

TEST_F(PanelSelection, FirstMeterIsSelectedWithItsFunctionAndRange) {
    // With two meters, the first one is selected as soon as the panel starts.
    auto& p = startPanel("RV-7320,usb=P1;RV-7310,usb=P2");
    const PanelView& view = p.view();
    EXPECT_EQ(view.deviceList.size(), 2u);
    EXPECT_EQ(view.deviceListSelection, 0);
    EXPECT_EQ(p.selectedIndex(), 0);
    EXPECT_EQ(view.functionText, "Function : DCV");
    EXPECT_EQ(view.rangeText, "Range : AUTO");
    EXPECT_EQ(view.devices[0].label, "RV-7320-USBTMC-P1");
    EXPECT_EQ(view.devices[0].functionName, "DCV");
    EXPECT_FALSE(view.functionButtonEnabled[kCapButton]);  // an RV-7320 has no capacitance
    EXPECT_FALSE(view.displayFunctionVisible);

    // In single-device mode, slot 0 shows whichever meter is selected, so its label switches to
    // the second meter. The capacitance button and the display-function choice are offered only
    // for the RV-7310.
    p.selectDevice(1);
    EXPECT_EQ(p.selectedIndex(), 1);
    EXPECT_EQ(view.devices[0].label, "RV-7310-USBTMC-P2");
    EXPECT_NE(view.deviceDescription.find("RV-7310"), std::string::npos);
    EXPECT_TRUE(view.functionButtonEnabled[kCapButton]);
    EXPECT_TRUE(view.displayFunctionVisible);
    // The second display is switched off when the dual measurement is off.
    const Strings sent = bus->commandsTo(1);
    // This exact text, including the space before the newline, must appear among the commands sent
    // to meter 1.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "func2 \"NONE\" \n"), sent.end());
}

TEST_F(PanelSelection, FunctionButtonSendsItsCommandThenReadsFunctionAndRange) {
    auto& p = startPanel("RV-7320,usb=F1");
    bus->sent.clear();
    p.pressFunctionButton(2);  // 2W
    // The 2W button sends its CONF command, then reads the function, the auto-range state and the
    // range, and reads the function once more. The auto-range flag of 1 is what produces "Range :
    // AUTO".
    EXPECT_EQ(bus->commandsTo(0), (Strings{"CONF:RES\n", "func?\n", "RES:RANGe:AUTO?\n", "RES:range?\n", "func?\n"}));
    EXPECT_EQ(p.view().functionText, "Function : 2W");
    EXPECT_EQ(p.view().rangeText, "Range : AUTO");
    EXPECT_EQ(p.autoRangeFlags().get(0), 1);
    EXPECT_EQ(p.functionTextOf(0), "CONF:RES");

    // With the flag off and the meter on a manual range the range is printed.
    p.autoRangeFlags().set(0, 0);
    // Puts the simulated meter on a manual 100 Ohm range. Selecting it again then re-reads the
    // range, which is printed with two spaces before the unit.
    meter(0)->execute("SENS:RES:RANG:AUTO 0;:SENS:RES:RANG 100");
    p.selectDevice(0);
    EXPECT_EQ(p.view().rangeText, "Range : 100  Ohm");
    bus->sent.clear();
    p.pressFunctionButton(5);  // TEMP sets the flag to 0
    // For TEMP, the range queries are replaced by a query of the RTD type, which is shown as "Type
    // : PT100".
    EXPECT_EQ(bus->commandsTo(0), (Strings{"CONF:TEMP\n", "func?\n", "SENS:TEMP:RTD:TYPE?\n", "func?\n"}));
    EXPECT_EQ(p.view().rangeText, "Type : PT100");
    EXPECT_EQ(p.autoRangeFlags().get(0), 0);
}

TEST_F(PanelSelection, FunctionButtonOnAnRv7310AlsoReadsItsSecondDisplay) {
    auto& p = startPanel("RV-7310,usb=F2");
    bus->sent.clear();
    p.pressFunctionButton(0);  // DCV
    EXPECT_EQ(bus->commandsTo(0), (Strings{"CONF:VOLT:DC\n", "func?\n", "VOLT:DC:RANGe:AUTO?\n", "VOLT:DC:range?\n",
                                           "func?\n", "func2?\n",             // second displays
                                           "func2?\n", "func?\n", "func2?\n"}));  // list, then displays again
    // For DCV, the second display offers these six items, with "NONE" last. "NONE" is selected,
    // and dual measurement stays off.
    EXPECT_EQ(p.view().displayFunctionItems, (Strings{"DCI", "ACV", "FREQ", "PERIOD", "TCOUPL", "NONE"}));
    EXPECT_EQ(p.view().displayFunctionSelection, 5);
    EXPECT_FALSE(p.mode().dualMeasure);
}

TEST_F(PanelSelection, ChoosingASecondDisplayFunctionAndNone) {
    auto& p = startPanel("RV-7310,usb=S1");
    p.pressFunctionButton(6);  // DCI
    const PanelView& view = p.view();
    ASSERT_EQ(view.displayFunctionItems[4], "PERIOD");
    bus->sent.clear();
    // Choosing PERIOD sends the short name "PER" and switches on dual measurement together with
    // device 1's second display.
    p.chooseDisplayFunction(4);
    EXPECT_EQ(bus->commandsTo(0).front(), "Function2 \"PER\"\n");
    EXPECT_TRUE(p.mode().dualMeasure);
    EXPECT_TRUE(p.secondaryActive(0));
    EXPECT_TRUE(view.devices[0].secondVisible);
    EXPECT_EQ(view.devices[0].secondCaption, "PERIOD");
    EXPECT_EQ(view.displayFunctionSelection, 4);

    // Selecting trace 4 first lets the test show that choosing "NONE" moves the selected trace
    // back to 0.
    p.selectTrace(4);
    bus->sent.clear();
    // The last item is "NONE".
    p.chooseDisplayFunction(static_cast<int>(view.displayFunctionItems.size()) - 1);
    EXPECT_EQ(bus->commandsTo(0).front(), "Function2 \"NONE\"\n");
    EXPECT_FALSE(p.mode().dualMeasure);
    EXPECT_FALSE(view.devices[0].secondVisible);
    EXPECT_EQ(p.traces().selectedTrace(), 0);  // back to device 1's trace
}

TEST_F(PanelSelection, DiodeAndContinuityOfferNoSecondDisplay) {
    auto& p = startPanel("RV-7310,usb=S2");
    // With DIODE there is no range text, and the second-display choice is disabled and empty.
    p.pressFunctionButton(10);  // DIODE
    EXPECT_EQ(p.view().functionText, "Function : DIOD");
    EXPECT_EQ(p.view().rangeText, "");
    EXPECT_FALSE(p.view().displayFunctionEnabled);
    EXPECT_TRUE(p.view().displayFunctionItems.empty());
}

TEST_F(PanelSelection, AFifthMeterIsListedButNeverSelectedOrPolled) {
    // Only the first four of the five meters can be selected. Selecting the fifth leaves meter 1
    // selected, and even in multi-device mode a tick sends it nothing.
    auto& p = startPanel("RV-7320,usb=A1;RV-7320,usb=A2;RV-7320,usb=A3;RV-7320,usb=A4;RV-7310,usb=A5");
    const PanelView& view = p.view();
    ASSERT_EQ(view.deviceList.size(), 5u);
    EXPECT_TRUE(view.deviceList[3].selectable);
    EXPECT_FALSE(view.deviceList[4].selectable);
    p.selectDevice(4);
    EXPECT_EQ(p.selectedIndex(), 0);

    p.mode().multiDevice = true;
    p.applyMode();
    EXPECT_EQ(p.polledCount(), 4);
    bus->sent.clear();
    p.start();
    p.tick();
    EXPECT_TRUE(bus->commandsTo(4).empty());
    // During a tick each polled meter is asked for its function and then for a reading.
    EXPECT_EQ(bus->commandsTo(3), (Strings{"func?\n", "read?\n"}));
}

TEST_F(PanelSelection, RefreshFindsTheMetersAgainAndGoesBackToSingleDevice) {
    auto& p = startPanel("RV-7320,usb=R1;RV-7320,usb=R2");
    p.mode().multiDevice = true;
    p.applyMode();
    ASSERT_TRUE(p.view().devices[1].labelVisible);
    // Refresh rediscovers the meters and also drops multi-device mode, selecting the first meter
    // again and polling only that one.
    p.refresh();
    EXPECT_FALSE(p.mode().multiDevice);
    EXPECT_FALSE(p.view().devices[1].labelVisible);
    EXPECT_EQ(p.view().deviceListSelection, 0);
    EXPECT_EQ(p.polledCount(), 1);

    // Installs an empty simulated bench, so the next refresh finds no meter: nothing is polled and
    // nothing is selected.
    sim::installSimulatedBench("");
    p.refresh();
    EXPECT_EQ(p.view().deviceList[0].text, "No Device Connected");
    EXPECT_EQ(p.view().functionText, "");
    EXPECT_EQ(p.polledCount(), 0);
    EXPECT_EQ(p.selectedIndex(), PanelController::kNoDevice);
}

TEST_F(PanelSelection, CloseEndsEverySession) {
    auto& p = startPanel("RV-7320,usb=C1");
    p.close();
    // After close(), a query on an old session returns empty text and the bus reports a failed
    // status.
    EXPECT_EQ(bus->query(0, "func?\n"), "");
    EXPECT_TRUE(visa::failed(bus->lastStatus()));
}

// A transport that sees a meter it may not open: it lists nothing and says why.
class UnreachableMeter final : public visa::Backend {
public:
    std::string name() const override { return "unreachable-test"; }
    visa::ResourceListing list() override {
        return {{}, {"/dev/usbtmc0 (USB 0x5256:0x7320 SN1): permission denied — re-plug the meter"}};
    }
    bool claims(const std::string&) const override { return false; }
    visa::ViStatus open(const std::string&, std::chrono::milliseconds, std::unique_ptr<visa::Connection>&) override {
        return visa::VI_ERROR_RSRC_NFOUND;
    }
};

TEST_F(PanelSelection, AMeterOutOfReachIsToldOnceInsteadOfASilentNoDevice) {
    visa::installBackend(std::make_shared<UnreachableMeter>());
    struct Uninstall {
        // The RAII guard removes the test backend at the end of scope, even when an ASSERT leaves
        // the test early.
        ~Uninstall() { visa::removeBackend("unreachable-test"); }
    } uninstall;
    auto& p = startPanel("");
    EXPECT_EQ(p.view().deviceList[0].text, "No Device Connected");
    ASSERT_EQ(prompter.prompts.size(), 1u);
    // The listing's message reaches the user as a warning, alongside the usual "No Device
    // Connected" row.
    EXPECT_NE(prompter.prompts[0].text.find("/dev/usbtmc0 (USB 0x5256:0x7320 SN1): permission denied"),
              std::string::npos);
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Warning);
    p.refresh();
    EXPECT_EQ(prompter.prompts.size(), 1u);  // the same problem is not told again
}

} // namespace
