// The mode dialog with its widgets, on simulated meters and a real record
// folder, driven the way a user drives it.
#include "desk/app/LanguageText.h"
#include "desk/panel/ModeDialog.h"
#include "desk/panel/PanelWidgets.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/RecordTestSupport.h"
#include "desk/records/store/RecordWriter.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

// Lets gtest show QString values as quoted text in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using namespace desk::panel;
namespace fs = std::filesystem;
using testing_support::ScriptedPrompter;

// `SetUp` makes program/DB inside a temporary folder and enters program. The dialog looks for its
// record folder there, as the missing-folder tests show.
class ModeDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() + "/program/DB");
        fs::current_path(dir.path() + "/program");
    }
    // The dialog goes first, so its meter sessions close before the simulated bench is cleared.
    // English is restored because one test switches the language.
    void TearDown() override {
        dialog.reset();
        sim::installSimulatedBench("");
        desk::SetLanguageName("English(U.S)");
    }
    // Opens a run on `bench` with the panel's `state`.
    ModeDialog& open(const std::string& bench, const ModeState& state = {}) {
        // Each call installs `bench` and builds a new dialog, replacing any earlier one. The
        // colour picker records the colour it was started with and answers from `picks` in order.
        // An empty queue, or a `nullopt` entry, acts as Cancel.
        std::string error;
        EXPECT_NE(sim::installSimulatedBench(bench, &error), nullptr) << error;
        desk::LinkOptions options;
        options.timeoutMs = 300;
        dialog = std::make_unique<ModeDialog>(prompter, nullptr, options, [this](QWidget*, const QColor& initial) {
            pickerStarts.push_back(initial);
            std::optional<QColor> answer = picks.empty() ? std::nullopt : picks.front();
            if (!picks.empty()) picks.pop_front();
            return answer;
        });
        dialog->openRun(state);
        dialog->show();
        return *dialog;
    }
    template <typename W>
    W* find(const char* name) {
        // Looks the widget up by object name among all descendants; a missing name fails the test
        // with that name.
        auto* widget = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QAbstractButton* button(const char* name) { return find<QAbstractButton>(name); }
    QComboBox* list(const char* name) { return find<QComboBox>(name); }
    // `isVisible` needs the widget and all its ancestors shown, which is why `open` shows the
    // dialog.
    bool shown(const char* name) { return find<QWidget>(name)->isVisible(); }
    QString text(const char* name) { return find<QLabel>(name)->text(); }
    // The user picks a line of a record list.
    void choose(const char* name, int line) {
        QComboBox* box = list(name);
        // `setCurrentIndex` alone does not emit `activated`, which Qt sends only for user choices,
        // so the signal is emitted here to reach the dialog's handler.
        box->setCurrentIndex(line);
        emit box->activated(line);
    }
    void click(const char* name) { button(name)->click(); }
    // Opens record `n` in program/DB with the clock fixed at `when`, so the record list can show
    // that start time.
    void startRecord(int n, desk::LocalDateTime when) {
        desk::RecordWriter writer;
        ASSERT_TRUE(desk::OpenRecordForWriting(writer, dir.path() + "/program/DB", n, [when] { return when; }).ok());
    }

    records_test::CurrentDirectoryGuard cwd;
    testing_support::TempFolder dir;
    ScriptedPrompter prompter;
    std::deque<std::optional<QColor>> picks;
    std::vector<QColor> pickerStarts;
    std::unique_ptr<ModeDialog> dialog;
};

ModeState multiState() {
    ModeState state;
    state.multiDevice = true;
    return state;
}

TEST_F(ModeDialogTest, OneMeterOpensInSingleDeviceModeWithTheRecordLabels) {
    startRecord(3, {2024, 5, 17, 14, 3, 9});
    // Multi-device mode is asked for, but with one meter the dialog falls back to single-device
    // mode and disables multi-device mode.
    auto& d = open("RV-7310,usb=O1", multiState());
    EXPECT_TRUE(button("singleDevice")->isChecked());
    EXPECT_TRUE(button("singleDevice")->isEnabled());
    EXPECT_FALSE(button("multiDevice")->isEnabled());
    EXPECT_TRUE(button("save")->isEnabled());
    EXPECT_TRUE(shown("records"));
    EXPECT_FALSE(shown("settingGroup"));
    EXPECT_FALSE(list("records")->isEnabled());  // until Save is checked
    EXPECT_EQ(list("records")->placeholderText(), "Please select a record.");
    ASSERT_EQ(list("records")->count(), 10);
    EXPECT_EQ(list("records")->itemText(0), "Record 1");
    // The record started at 2024-05-17 14:03:09 is shown as "24 / 05 / 17 -- 14 : 03 : 09" after
    // its name. Lines without a record show the name alone.
    EXPECT_EQ(list("records")->itemText(2), "Record 3            ( 24 / 05 / 17 -- 14 : 03 : 09 )");
    EXPECT_EQ(list("records")->itemText(9), "Record 10");
    EXPECT_TRUE(prompter.prompts.empty());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.result().multiDevice);
    // Escape hides the dialog, yet `result` still gives the mode in force.
    EXPECT_EQ(d.link().deviceCount(), 0);  // the dialog's sessions closed with it
}

TEST_F(ModeDialogTest, TheSelectorShowsEachMetersLabelColourAndSaveState) {
    ModeState state = multiState();
    state.saveFlags = {true, false, true, false};
    state.recordNumbers = {3, 0, 6, 0};
    state.colours[0] = QColor(10, 0, 0);
    state.colours[1] = QColor(20, 0, 0);
    state.colours[2] = QColor(30, 0, 0);
    open("RV-7320,usb=T1;RV-7310,usb=T2;RV-7320,gpib=7", state);
    EXPECT_TRUE(button("multiDevice")->isChecked());
    EXPECT_TRUE(shown("settingGroup"));
    EXPECT_FALSE(shown("records"));

    struct Expect {
        const char* label;
        bool previous, next, saved;
        int line;
    };
    const Expect positions[] = {
        {"RV-7320-USBTMC-T1", false, true, true, 2},
        {"RV-7310-USBTMC-T2", true, true, false, -1},
        {"RV-7320-GPIB-7", true, false, true, 5},
    };
    for (int p = 0; p < 3; ++p) {
        const Expect& e = positions[p];
        SCOPED_TRACE(p);
        EXPECT_EQ(text("deviceText"), e.label);
        EXPECT_EQ(button("previous")->isEnabled(), e.previous);
        EXPECT_EQ(button("next")->isEnabled(), e.next);
        EXPECT_EQ(find<ColourSwatch>("positionSwatch")->colour(), state.colours[static_cast<std::size_t>(p)]);
        EXPECT_EQ(button("positionSave")->isChecked(), e.saved);
        EXPECT_EQ(list("positionRecords")->isEnabled(), e.saved);
        EXPECT_EQ(list("positionRecords")->currentIndex(), e.line);
        click("next");
    }
    // `click` on a disabled button does nothing in Qt, so the third ">>" leaves the position at 2.
    EXPECT_EQ(dialog->logic().position(), 2);  // ">>" at the last meter does nothing
    click("previous");
    EXPECT_EQ(text("deviceText"), "RV-7310-USBTMC-T2");
}

TEST_F(ModeDialogTest, ARecordAnotherSavedMeterWritesIsRefusedAndThePreviousOneKept) {
    ModeState state = multiState();
    state.saveFlags = {true, true, false, false};
    state.recordNumbers = {3, 5, 0, 0};
    auto& d = open("RV-7320,usb=K1;RV-7320,usb=K2", state);
    click("next");
    choose("positionRecords", 2);  // record 3, meter 1's
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "The record has been selected, please select a different record.");
    EXPECT_EQ(prompter.prompts[0].caption, "");
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Warning);
    EXPECT_EQ(d.logic().state().recordNumbers[1], 5);
    EXPECT_EQ(list("positionRecords")->currentIndex(), 4);  // the list shows the record kept
    choose("positionRecords", 6);
    click("ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result().recordNumbers, (std::array<int, kPositions>{3, 7, 0, 0}));
    EXPECT_EQ(d.result().saveFlags, (std::array<bool, kPositions>{true, true, false, false}));
}

TEST_F(ModeDialogTest, SaveWithoutARecordHoldsTheSelectorAndOk) {
    auto& d = open("RV-7320,usb=H1;RV-7320,usb=H2", multiState());
    click("positionSave");
    EXPECT_TRUE(list("positionRecords")->isEnabled());
    click("next");
    click("ok");
    ASSERT_EQ(prompter.texts(), (std::vector<std::string>{"Please select a record.", "Please select a record."}));
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Warning);
    EXPECT_EQ(d.logic().position(), 0);
    EXPECT_TRUE(d.isVisible());
    choose("positionRecords", 0);
    click("next");
    EXPECT_EQ(d.logic().position(), 1);
}

TEST_F(ModeDialogTest, OkInSingleDeviceModeRefusesSaveWithoutARecordThenTakesTheChoice) {
    auto& d = open("RV-7320,usb=S1");
    click("save");
    click("ok");
    ASSERT_EQ(prompter.texts(), (std::vector<std::string>{"Please select a record."}));
    EXPECT_TRUE(d.isVisible());
    choose("records", 3);
    click("ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.result().saveFlags[0]);
    EXPECT_EQ(d.result().recordNumbers[0], 4);
}

// Esc and the close box take the state over, but never a save without a record.
class EndingWithoutOk : public ModeDialogTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(EndingWithoutOk, ClearsASaveSwitchWithoutARecord) {
    // Each way of leaving without OK hides the dialog with no prompt. It drops the save switch
    // that has no record and keeps the mode and colours.
    const auto [multi, closeBox] = GetParam();
    ModeState state;
    state.multiDevice = multi;
    state.colours[2] = QColor(1, 2, 3);
    auto& d = open("RV-7320,usb=E1;RV-7320,usb=E2", state);
    click(multi ? "positionSave" : "save");
    if (closeBox) d.close();
    else QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_FALSE(d.result().saveFlags[0]);
    EXPECT_EQ(d.result().multiDevice, multi);
    EXPECT_EQ(d.result().colours[2], QColor(1, 2, 3));
}

// The four cases are named from the two flags, e.g. MultiCloseBox or SingleEscape.
INSTANTIATE_TEST_SUITE_P(Ways, EndingWithoutOk, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Multi" : "Single") +
                                    (std::get<1>(info.param) ? "CloseBox" : "Escape");
                         });

// Single-device mode reads position 0 alone: the multi-device positions kept
// for later are neither compared with it nor switched off.
TEST_F(ModeDialogTest, ASingleDeviceChoiceLeavesTheHiddenMultiDevicePositionsAlone) {
    // Position 1 saves to record 3 from an earlier run. Giving position 0 record 3 in
    // single-device mode raises no warning, and both entries stay.
    ModeState state;
    state.saveFlags = {false, true, false, false};  // from an earlier multi-device run
    state.recordNumbers = {0, 3, 0, 0};
    auto& d = open("RV-7320,usb=B1;RV-7320,usb=B2", state);
    click("save");
    choose("records", 2);  // record 3 as well
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_EQ(d.result().saveFlags, (std::array<bool, kPositions>{true, true, false, false}));
    EXPECT_EQ(d.result().recordNumbers, (std::array<int, kPositions>{3, 3, 0, 0}));

    // Back in multi-device mode OK finds the pair and shows the second of them.
    ModeState multi = d.result();
    multi.multiDevice = true;
    auto& again = open("RV-7320,usb=B1;RV-7320,usb=B2", multi);
    click("ok");
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"The record has been selected, please select a different record."}));
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.logic().position(), 1);
    EXPECT_EQ(text("deviceText"), "RV-7320-USBTMC-B2");
    EXPECT_EQ(list("positionRecords")->currentIndex(), 2);
}

// OK looks at every pair of saved positions, not only the one on screen, and
// never drops one of them silently.
TEST_F(ModeDialogTest, OkRefusesTwoSavedPositionsOnOneRecordAndShowsTheSecond) {
    ModeState state = multiState();
    state.saveFlags = {false, true, true, false};
    state.recordNumbers = {0, 4, 4, 0};
    auto& d = open("RV-7320,usb=W1;RV-7320,usb=W2;RV-7320,usb=W3", state);
    ASSERT_EQ(d.logic().position(), 0);
    click("ok");
    ASSERT_EQ(prompter.texts(), (std::vector<std::string>{"The record has been selected, please select a different record."}));
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Warning);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.logic().position(), 2);
    EXPECT_EQ(text("deviceText"), "RV-7320-USBTMC-W3");
    choose("positionRecords", 5);
    click("ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result().saveFlags, (std::array<bool, kPositions>{false, true, true, false}));
    EXPECT_EQ(d.result().recordNumbers, (std::array<int, kPositions>{0, 4, 6, 0}));
}

// A position whose meter is not listed now is not read, so its record does
// not stand in the way.
TEST_F(ModeDialogTest, OnlyThePositionsTheModeReadsCountForTheDuplicateRule) {
    // Only two meters are listed, so the fourth position is not read. Choosing record 5 for meter
    // 2 raises no warning, and position 4's own save switch and record 5 stay as they were.
    ModeState state = multiState();
    state.saveFlags = {false, true, false, true};  // position 4 from a run with four meters
    state.recordNumbers = {0, 2, 0, 5};
    auto& d = open("RV-7320,usb=U1;RV-7320,usb=U2", state);
    click("next");
    choose("positionRecords", 4);  // record 5
    EXPECT_TRUE(prompter.prompts.empty());
    click("ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result().recordNumbers, (std::array<int, kPositions>{0, 5, 0, 5}));
    EXPECT_EQ(d.result().saveFlags, (std::array<bool, kPositions>{false, true, false, true}));
}

// Save switched off and on again asks for a record; leaving without one keeps
// the record the position had.
class SaveCheckedAgain : public ModeDialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveCheckedAgain, EscapeKeepsThePreviousRecord) {
    const bool multi = GetParam();
    ModeState state;
    state.multiDevice = multi;
    state.saveFlags = {true, false, false, false};
    state.recordNumbers = {4, 0, 0, 0};
    auto& d = open("RV-7320,usb=G1;RV-7320,usb=G2", state);
    const char* save = multi ? "positionSave" : "save";
    const char* records = multi ? "positionRecords" : "records";
    EXPECT_EQ(list(records)->currentIndex(), 3);
    click(save);
    click(save);
    EXPECT_TRUE(button(save)->isChecked());
    EXPECT_EQ(list(records)->currentIndex(), -1);  // the prompt: a record is asked for
    click("ok");
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"Please select a record."}));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.result().saveFlags[0]);
    EXPECT_EQ(d.result().recordNumbers[0], 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveCheckedAgain, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Multi" : "Single"); });

TEST_F(ModeDialogTest, TheSecondColourBelongsToAnRv7310InMultiDeviceModeWithDualMeasure) {
    // The position's second-colour controls appear only with DUAL MEASURE on and an RV-7310 at the
    // shown position. Single-device mode uses its own second-colour controls.
    open("RV-7320,usb=D1;RV-7310,usb=D2", multiState());
    EXPECT_FALSE(shown("changePositionSecondColour"));
    click("dualMeasure");
    EXPECT_FALSE(shown("changePositionSecondColour"));  // an RV-7320 has no second value
    click("next");
    EXPECT_TRUE(shown("changePositionSecondColour"));
    EXPECT_TRUE(shown("positionSecondSwatch"));
    EXPECT_EQ(button("changePositionSecondColour")->text(), "2ND Change Color");
    EXPECT_FALSE(shown("changeSecondColour"));
    click("dualMeasure");
    EXPECT_FALSE(shown("changePositionSecondColour"));
    EXPECT_FALSE(shown("positionSecondSwatch"));

    // Single-device mode shows position 0's second colour whenever DUAL MEASURE is on.
    click("singleDevice");
    EXPECT_FALSE(shown("changeSecondColour"));
    click("dualMeasure");
    EXPECT_TRUE(shown("changeSecondColour"));
    EXPECT_TRUE(shown("secondSwatch"));
    EXPECT_FALSE(shown("changePositionSecondColour"));
    EXPECT_TRUE(dialog->logic().state().dualMeasure);
}

// `picks` answers the three pickers in order: cancel, then position 1's main colour, then its
// second colour. The second colour of position 1 is kept at index 5. Every picker starts at black,
// whatever the current colour is.
TEST_F(ModeDialogTest, ColourPickersStartAtBlackAndCancelChangesNothing) {
    ModeState state = multiState();
    state.dualMeasure = true;
    const ModeState before = state;
    auto& d = open("RV-7320,usb=P1;RV-7310,usb=P2", state);
    click("next");
    picks = {std::nullopt, QColor(200, 10, 10), QColor(10, 200, 10)};
    click("changePositionColour");  // cancelled
    EXPECT_EQ(d.logic().state().colours[1], before.colours[1]);
    click("changePositionColour");
    click("changePositionSecondColour");
    EXPECT_EQ(d.logic().state().colours[1], QColor(200, 10, 10));
    EXPECT_EQ(find<ColourSwatch>("positionSwatch")->colour(), QColor(200, 10, 10));
    EXPECT_EQ(d.logic().state().colours[5], QColor(10, 200, 10));
    EXPECT_EQ(find<ColourSwatch>("positionSecondSwatch")->colour(), QColor(10, 200, 10));
    EXPECT_EQ(pickerStarts, (std::vector<QColor>(3, QColor(0, 0, 0))));
    click("singleDevice");
    // In single-device mode "Change Color" sets position 0's colour. The colour given to position
    // 1 in multi-device mode survives OK.
    picks = {QColor(1, 1, 1)};
    click("changeColour");
    click("ok");
    EXPECT_EQ(d.result().colours[0], QColor(1, 1, 1));
    EXPECT_EQ(d.result().colours[1], QColor(200, 10, 10));
    EXPECT_EQ(d.result().colours[2], before.colours[2]);
}

TEST_F(ModeDialogTest, WithoutAMeterTheModesAndSaveAreOffAndOkStillCloses) {
    // With no meter, both modes, Save and the selector arrows are off, and OK closes without a
    // warning.
    auto& d = open("", multiState());
    EXPECT_FALSE(button("singleDevice")->isEnabled());
    EXPECT_FALSE(button("multiDevice")->isEnabled());
    EXPECT_FALSE(button("save")->isEnabled());
    EXPECT_EQ(text("deviceText"), "");
    EXPECT_FALSE(button("previous")->isEnabled());
    EXPECT_FALSE(button("next")->isEnabled());
    click("ok");
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(ModeDialogTest, TheDeviceTextComesFromTheSlotsOwnInstrument) {
    // The DMM-9000 entry gets no position, so the first position shows the RV-7310.
    open("DMM-9000,usb=X1;RV-7310,usb=X2;RV-7320,usb=X3", multiState());
    EXPECT_EQ(text("deviceText"), "RV-7310-USBTMC-X2");
    click("next");
    EXPECT_EQ(text("deviceText"), "RV-7320-USBTMC-X3");
}

TEST_F(ModeDialogTest, AMissingRecordFolderIsMadeSoRecordsCanBeChosen) {
    // The missing record folder is made when the dialog opens, without a prompt, and its ten
    // records become available.
    fs::remove(dir.path() + "/program/DB");
    open("RV-7320,usb=N0", ModeState{});
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_TRUE(fs::is_directory(dir.path() + "/program/DB"));
    ASSERT_EQ(list("records")->count(), 10);
    EXPECT_EQ(list("records")->itemText(9).toStdString(), "Record 10");
    EXPECT_TRUE(button("save")->isEnabled());
}

TEST_F(ModeDialogTest, WithoutARecordFolderNothingCanBeSaved) {
    // A file where the folder should be: the folder can be neither made nor entered.
    fs::remove(dir.path() + "/program/DB");
    dir.write("program/DB", "not a folder");
    ModeState state;
    state.saveFlags = {true, true, false, false};
    state.recordNumbers = {1, 2, 0, 0};
    auto& d = open("RV-7320,usb=N1;RV-7320,usb=N2", state);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, "Database working folder not found.");
    EXPECT_EQ(prompter.prompts[0].caption, "Database check");
    EXPECT_EQ(list("records")->count(), 0);
    EXPECT_FALSE(button("save")->isEnabled());
    EXPECT_FALSE(button("save")->isChecked());
    click("multiDevice");
    EXPECT_EQ(list("positionRecords")->count(), 0);
    EXPECT_FALSE(button("positionSave")->isEnabled());
    click("ok");
    EXPECT_EQ(d.result().saveFlags, (std::array<bool, kPositions>{}));
}

TEST_F(ModeDialogTest, EveryTextComesFromTheLanguageFileByItsId) {
    testing_support::TempFolder system;
    // RV_SYSTEM_DIR points at a folder holding RV_DESK.ini, whose [Test] section maps text ids to
    // texts. Each widget's text must come from its id. "2ND " is put before text 124 for the
    // second-colour button, while "DUAL MEASURE" stays fixed.
    system.write("RV_DESK.ini", "[Test]\n02=T02\n07=T07\n85=T85\n120=T120\n121=T121\n122=T122\n"
                                "123=T123\n124=T124\n125=T125\n126=T126\n1013=T1013\n1014=T1014\n");
    testing_support::ScopedEnv env("RV_SYSTEM_DIR", system.path());
    desk::SetLanguageName("Test");
    ModeState state = multiState();
    state.saveFlags = {true, true, false, false};
    state.recordNumbers = {3, 5, 0, 0};
    state.dualMeasure = true;
    auto& d = open("RV-7320,usb=L1;RV-7310,usb=L2", state);
    EXPECT_EQ(d.windowTitle(), "T02");
    EXPECT_EQ(button("ok")->text(), "T07");
    EXPECT_EQ(find<QGroupBox>("settingGroup")->title(), "T85");
    EXPECT_EQ(find<QGroupBox>("readingModeGroup")->title(), "T120");
    EXPECT_EQ(button("singleDevice")->text(), "T121");
    EXPECT_EQ(button("multiDevice")->text(), "T122");
    EXPECT_EQ(text("colourCaption"), "T123");
    EXPECT_EQ(text("positionColourCaption"), "T123");
    EXPECT_EQ(button("changeColour")->text(), "T124");
    EXPECT_EQ(button("changeSecondColour")->text(), "2ND T124");
    EXPECT_EQ(button("positionSave")->text(), "T125");
    EXPECT_EQ(text("deviceCaption"), "T126");
    EXPECT_EQ(list("positionRecords")->placeholderText(), "T1013");
    EXPECT_EQ(button("dualMeasure")->text(), "DUAL MEASURE");
    click("next");
    choose("positionRecords", 2);
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"T1014"}));
}

} // namespace
