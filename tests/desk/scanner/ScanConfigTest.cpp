// Configuring the card: discovery of RV-7320s with a card, functions read
// back from the card, the four-wire pairing, and the edits' checks.
#include "ScanBench.h"

#include "desk/scanner/ScanFunctions.h"

using namespace scanner_test;
using namespace desk::scanner;

namespace {

TEST(ScanFunctionsTest, RepliesReadBackAsFunctionIndexes) {
    // Quotes and a trailing newline are tolerated, so "VOLT:DC" followed by a newline still gives
    // Dcv, and unquoted VOLT:AC gives Acv. Current functions, an empty reply and garbage all give
    // None.
    const std::vector<std::pair<std::string, int>> cases = {
        {"\"VOLT\"", Dcv}, {"\"VOLT:DC\"\n", Dcv}, {"VOLT:AC", Acv}, {"\"FREQ\"", Freq}, {"\"RES\"", TwoWire},
        {"\"FRES\"", FourWire}, {"\"NONE\"", None}, {"\"CURR:DC\"", None}, {"\"CURR\"", None}, {"", None},
        {"garbage", None},
    };
    for (const auto& [reply, index] : cases) EXPECT_EQ(FunctionIndexFromReply(reply), index) << reply;
}

TEST(ScanFunctionsTest, CellTextsConvertCurrentsCutAndMarkOverloads) {
    // For a current channel the reading is divided by the shunt and the offset is added: 0.5 / 100
    // + 0.001 = 0.006, shown with eight decimals.
    EXPECT_EQ(ScanCellText("+5.00000000E-01", true, 100, 0.001), "0.00600000");
    EXPECT_EQ(ScanCellText("+5.00000000E-01", false, 100, 0.001), "0.50000000");
    EXPECT_EQ(ScanCellText("+5.00000000E-01", true, 0, 0.001), "0.50000000");   // no shunt: no conversion
    EXPECT_EQ(ScanCellText("+9.90000000E+37", true, 100, 0.001), "OVLD");
    // Only the exact positive overload text becomes OVLD; the negative one is treated as an
    // ordinary number and cut.
    EXPECT_EQ(ScanCellText("-9.90000000E+37", false, 0, 0), "-989999999999");  // only the exact overload text
    // The expected text "12345.6789000" is exactly 13 characters long.
    EXPECT_EQ(ScanCellText("+1.23456789E+04", false, 0, 0), "12345.6789000");  // cut to 13 characters
    EXPECT_EQ(ScanCellText("+1E300", false, 0, 0).size(), 13u);
}

TEST(ScanFunctionsTest, EditChecksAndStepDelays) {
    // An empty text passes this check, but it fails both IsTimerEditText and IsScanNumberText
    // below.
    for (const char* good : {"", "0", "1.5", "-2e3", "1E-3", "100"}) EXPECT_TRUE(IsNumberEditText(good)) << good;
    for (const char* bad : {"1.2.3", "1e2e", "1eE", "abc", "1,5", " 1"}) EXPECT_FALSE(IsNumberEditText(bad)) << bad;
    for (const char* good : {"0", "0.5", "60", "1e1"}) EXPECT_TRUE(IsTimerEditText(good)) << good;
    for (const char* bad : {"", "1.", "2e", "-1", "1.2.3", "x"}) EXPECT_FALSE(IsTimerEditText(bad)) << bad;
    EXPECT_TRUE(IsScanNumberText("3"));
    EXPECT_FALSE(IsScanNumberText(""));
    EXPECT_FALSE(IsScanNumberText("-3"));
    // The expected delays are none at 0.5 s, 300, 1300 and 2300 ms for 1 to 3 s, the period itself
    // at 4 and 10 s, and none again above 10 s.
    EXPECT_EQ(StepFetchDelayMs(0.5), 0);
    EXPECT_EQ(StepFetchDelayMs(1), 300);
    EXPECT_EQ(StepFetchDelayMs(2), 1300);
    EXPECT_EQ(StepFetchDelayMs(3), 2300);
    EXPECT_EQ(StepFetchDelayMs(4), 4000);
    EXPECT_EQ(StepFetchDelayMs(10), 10000);
    EXPECT_EQ(StepFetchDelayMs(11), 0);
    EXPECT_EQ(TimerCommand(0.5), "Rout:scan:timer 0.500000\n");
    // A DCI channel is set on the card with the VOLT:DC function.
    EXPECT_EQ(ChannelFunctionCommand(12, Dci), "rout:scan:func 12,\"VOLT:DC\"\n");
}

TEST(ScanConfigTest, OpeningListsOnlyRv7320sAndReadsTheCardsFunctions) {
    // The RV-7310 has no card, so only the RV-7320 should be offered.
    ScanBench bench("RV-7310,usb=A10;RV-7320,usb=A20,scanner=10");
    // Set up the card before the dialog reads it (a fresh session reads it again).
    bench.link->QueryMeter(0, "rout:scan:func 2,\"VOLT:AC\"\n");
    bench.link->QueryMeter(0, "rout:scan:func 3,\"VOLT:DC\"\n");
    // The session is opened again so that it reads the card as just set; functionTable()[1] is
    // CH2.
    bench.session->open(bench.link->deviceLabels());
    const auto& form = bench.form();
    EXPECT_EQ(form.caption, "Setting Scan");
    EXPECT_EQ(form.devices.entries, std::vector<std::string>{"RV-7320-USBTMC-A20"});
    EXPECT_EQ(bench.session->channelCount(), 10);
    EXPECT_EQ(form.channels.entries.front(), "CH1");
    EXPECT_EQ(form.channels.entries.back(), "CH10");
    EXPECT_EQ(bench.session->functionTable()[1], Acv);
    EXPECT_EQ(bench.session->functionTable()[2], Dcv);
    EXPECT_EQ(form.scanCountEdit.text, "10");
    EXPECT_EQ(form.timerEdit.text, "0.5");
    EXPECT_EQ(form.scanNumberEdit.text, "1");
    EXPECT_EQ(form.mode.selected, 0);
    EXPECT_TRUE(form.settingGroup.enabled);
    EXPECT_FALSE(form.exportButton.enabled);
    EXPECT_FALSE(form.stopTime.enabled);
    EXPECT_FALSE(form.formulaLabel.visible);
    // The interval picker starts at ten seconds.
    EXPECT_EQ(form.intervalPicker.value, QTime(0, 0, 10));
}

TEST(ScanConfigTest, AMeterWithoutACardLeavesTheSettingsDisabled) {
    ScanBench bench("RV-7320,usb=A20");
    EXPECT_EQ(bench.session->channelCount(), 0);
    EXPECT_FALSE(bench.form().settingGroup.enabled);
    EXPECT_FALSE(bench.form().startButton.enabled);
    // With no channels, Start must send nothing at all.
    bench.session->startReading();
    EXPECT_TRUE(bench.sent.empty());
}

TEST(ScanConfigTest, FourWireIsOfferedInTheLowerHalfOnlyAndLocksItsPartner) {
    ScanBench bench("RV-7320,usb=A20,scanner=20");
    auto& functions = bench.form().functions;
    // With 20 channels, 4W is offered only for CH1 to CH10, which gives 8 entries there against 7
    // above.
    bench.session->channelSelected(10);  // CH11
    EXPECT_EQ(functions.count(), 7);
    bench.session->channelSelected(9);   // CH10
    EXPECT_EQ(functions.count(), 8);
    EXPECT_EQ(functions.entries.back(), "4W");
    bench.setFunction(3, "4W");
    bench.session->channelSelected(12);  // CH13, the partner of CH3
    EXPECT_FALSE(functions.enabled);
    // CH14 is not the partner of any four-wire channel, so its functions stay usable.
    bench.session->channelSelected(13);
    EXPECT_TRUE(functions.enabled);
}

TEST(ScanConfigTest, ShuntAndOffsetEditsAreCheckedAndShownTrimmed) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.setFunction(1, "DCI");
    EXPECT_TRUE(bench.form().shuntEdit.visible);
    EXPECT_TRUE(bench.form().formulaLabel.visible);
    // The rejected text "1.2.3" leaves a shunt of 1.2, shown with two decimals, and the prompt has
    // an empty caption.
    bench.session->shuntEdited("1.2.3");
    ASSERT_EQ(bench.prompter.texts(), std::vector<std::string>{"The value of \"R\" is error."});
    EXPECT_EQ(bench.prompter.prompts[0].caption, "");
    EXPECT_EQ(bench.form().shuntEdit.text, "1.20");
    EXPECT_DOUBLE_EQ(bench.session->shunt(0), 1.2);
    // The rejected offset "0.0.1" is shown as 0.00 afterwards.
    bench.session->offsetEdited("0.0.1");
    EXPECT_EQ(bench.prompter.texts().back(), "The value of \"I\" is error.");
    EXPECT_EQ(bench.form().offsetEdit.text, "0.00");

    // Values come back trimmed when the channel is shown again.
    bench.session->shuntEdited("1000");
    bench.setFunction(2, "ACI");
    bench.session->shuntEdited("0.05");
    bench.session->channelSelected(0);
    // Whole and short values come back without padding: 1000 rather than 1000.00, and 0.05 as
    // typed.
    EXPECT_EQ(bench.form().shuntEdit.text, "1000");
    bench.session->channelSelected(1);
    EXPECT_EQ(bench.form().shuntEdit.text, "0.05");
    bench.setFunction(3, "DCV");
    EXPECT_FALSE(bench.form().shuntEdit.visible);
    // Switching to a voltage function hides the shunt edit and shows it as 0.
    EXPECT_EQ(bench.form().shuntEdit.text, "0");
}

TEST(ScanConfigTest, BoundEditsAreValidatedWhileTyping) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    bench.session->timerEdited("1.");  // unfinished: left alone
    EXPECT_EQ(bench.form().timerEdit.text, "1.");
    EXPECT_TRUE(bench.prompter.prompts.empty());
    // Each keystroke on the way to 0.05 is a valid partial value, so none of them brings up a
    // prompt.
    for (const char* typed : {"0", "0.", "0.0", "0.05"}) bench.session->timerEdited(typed);
    EXPECT_EQ(bench.form().timerEdit.text, "0.05");
    EXPECT_DOUBLE_EQ(bench.session->timerSeconds(), 0.05);
    bench.session->timerEdited("x");  // not a number: the value taken before comes back
    EXPECT_EQ(bench.prompter.texts().back(), "Please enter a number.");
    EXPECT_EQ(bench.form().timerEdit.text, "0.05");
    // 75 is outside the 0 to 60 seconds the timer accepts.
    bench.session->timerEdited("75");
    EXPECT_EQ(bench.prompter.texts().back(), "Please enter a number between 0 and 60.");
    // The scan count accepts whole numbers from 0 to 2000.
    bench.session->scanCountEdited("2001");
    EXPECT_EQ(bench.prompter.texts().back(), "Please enter an integer between 0 and 2000.");
    bench.session->scanCountEdited("12");
    EXPECT_EQ(bench.session->scanCount(), 12);
}

// Each change of the timer edit goes back as the value taken, so what Start
// checks is the tidy text; only a fraction of zeros still being typed stays.
TEST(ScanConfigTest, TheTimerEditIsWrittenBackTidied) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"+3", "3"}, {" 4", "4"}, {"0.50", "0.5"}, {"2.500", "2.5"}, {"07", "7"}, {"1e1", "10"},
        {"0.0", "0.0"}, {"12.00", "12.00"}, {"0.25", "0.25"}};
    for (const auto& [typed, shown] : cases) {
        bench.session->timerEdited(typed);
        EXPECT_EQ(bench.form().timerEdit.text, shown) << typed;
    }
    EXPECT_TRUE(bench.prompter.prompts.empty());
    // The timer is set back to 3, so Start sends it as 3.000000 exactly once.
    bench.session->timerEdited("+3");
    bench.setFunction(1, "DCV");
    bench.session->startReading();
    EXPECT_TRUE(bench.prompter.prompts.empty());
    EXPECT_EQ(bench.countSent("Rout:scan:timer 3.000000\n"), 1);
}

TEST(ScanConfigTest, IntervalAndStopAfterDecideWhichControlsAreUsable) {
    ScanBench bench("RV-7320,usb=A20,scanner=10");
    auto& f = bench.form();
    // In interval mode the scan count edit is disabled and the stop time becomes usable.
    bench.session->intervalClicked(true);
    EXPECT_FALSE(f.scanCountEdit.enabled);
    EXPECT_TRUE(f.stopTime.enabled);
    bench.session->stopTimeClicked(true);
    // Choosing stop-after both unchecks and disables the stop time.
    bench.session->stopAfterClicked(true);
    EXPECT_FALSE(f.stopTime.enabled);
    EXPECT_FALSE(f.stopTime.checked);
    bench.session->stopAfterClicked(false);
    EXPECT_TRUE(f.stopTime.enabled);
    EXPECT_FALSE(f.scanCountEdit.enabled);
    // Leaving interval mode reverses the controls: the scan count is usable again and the stop
    // time is not.
    bench.session->intervalClicked(false);
    EXPECT_FALSE(f.stopTime.enabled);
    EXPECT_TRUE(f.scanCountEdit.enabled);
}

} // namespace
