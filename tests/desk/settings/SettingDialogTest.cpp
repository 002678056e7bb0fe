// The dialog itself: its widgets on a simulated bench, driven as a user does.
#include "desk/app/LanguageText.h"
#include "desk/controls/ShapedButton.h"
#include "desk/settings/SettingDialog.h"
#include "sim/visa/SimBackend.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

// Readable failure messages for widget texts.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using desk::AutoRangeFlags;
using desk::SettingDialog;

// Each test installs its own simulated bench, and the dialog is built on the fixture's flags and
// prompter.
class SettingDialogTest : public ::testing::Test {
protected:
    // An ASSERT inside this void helper only returns from the helper, so the calling test carries
    // on after a failed install.
    void bench(const std::string& benchText) {
        std::string error;
        backend = sim::installSimulatedBench(benchText, &error);
        ASSERT_NE(backend, nullptr) << error;
    }
    // Installing an empty bench removes this test's meters before the next test runs.
    void TearDown() override { sim::installSimulatedBench(""); }

    // Opens the dialog the way the panel's modal run does.
    void open() {
        // Builds a new dialog each time, replacing any earlier one, so every open() starts from a
        // new object.
        dialog = std::make_unique<SettingDialog>(flags, prompter);
        dialog->show();
    }
    template <typename Widget>
    Widget* find(const char* name) {
        // Looks the widget up by object name; a missing one records a failure and comes back null.
        auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QListWidget* functions() { return find<QListWidget>("functionList"); }
    QComboBox* box(const char* name) { return find<QComboBox>(name); }
    // A choice made by the user.
    void pick(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    // Exactly one list line must match, so a duplicated or missing function text fails here.
    void pickFunction(const QString& text) {
        const auto items = functions()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        functions()->setCurrentItem(items.front());
    }
    // Uses its own InstrumentLink, found afresh, and queries meter 0. It works after the dialog
    // has closed its own link.
    std::string ask(const std::string& command) {
        // Straight to the meter, not through the dialog.
        desk::InstrumentLink link;
        link.DiscoverMeters();
        return link.QueryMeter(0, command);
    }

    // Kept so that tests can reach single meters and set faults on them.
    std::shared_ptr<sim::SimBackend> backend;
    AutoRangeFlags flags;
    testing_support::ScriptedPrompter prompter;
    std::unique_ptr<SettingDialog> dialog;
};

TEST_F(SettingDialogTest, AnRv7320ListsThirteenFunctionsAndNoSecondDisplay) {
    bench("RV-7320,usb=A20");
    open();
    EXPECT_EQ(dialog->windowTitle(), "Setting Device");
    EXPECT_EQ(find<QListWidget>("deviceList")->count(), 1);
    EXPECT_EQ(find<QListWidget>("deviceList")->item(0)->text(), "RV-7320-USBTMC-A20");
    // The RV-7320 lists 13 functions and the RV-7310 lists 14; the device line is built from the
    // model and the bench's usb value.
    EXPECT_EQ(functions()->count(), 13);
    EXPECT_EQ(functions()->item(12)->text(), "DC Ratio");
    // A fresh meter measures DC voltage on auto range at 1 PLC: Get ran on opening.
    EXPECT_EQ(functions()->currentItem()->text(), "DC Voltage");
    EXPECT_EQ(box("rangeBox")->currentText(), "AUTO");
    EXPECT_EQ(box("resolutionBox")->currentText(), "Slow 5 Digits");
    // The RV-7320 has no second display, so all three boxes are hidden.
    for (const char* name : {"secondFunctionBox", "secondRangeBox", "secondResolutionBox"})
        EXPECT_TRUE(box(name)->isHidden()) << name;
    EXPECT_TRUE(find<QLabel>("secondFunctionLabel")->isHidden());
    EXPECT_TRUE(find<QLineEdit>("coefficientBox0")->isHidden());
    EXPECT_EQ(find<QPushButton>("submitButton")->text(), "Submit");
    EXPECT_EQ(find<QPushButton>("getButton")->text(), "Get Multimeter Setting");
    EXPECT_EQ(find<QPushButton>("exitButton")->text(), "Exit");
    EXPECT_EQ(find<QGroupBox>("settingGroup")->title(), "Setting");
}

TEST_F(SettingDialogTest, AnRv7310ListsFourteenAndShowsItsSecondDisplay) {
    bench("RV-7310,usb=A10");
    open();
    EXPECT_EQ(functions()->count(), 14);
    EXPECT_EQ(functions()->item(13)->text(), "CAP");
    for (const char* name : {"secondFunctionBox", "secondRangeBox", "secondResolutionBox"})
        EXPECT_FALSE(box(name)->isHidden()) << name;
    EXPECT_EQ(box("secondFunctionBox")->currentText(), "NONE");
    EXPECT_EQ(find<QLabel>("secondFunctionLabel")->text(), "2ND function");
}

// Each row gives the range label and the enabled states expected after picking that function on an
// RV-7310. Continuity and Diode disable range and resolution, CAP has a range but no resolution,
// and DC Ratio has no second display.
TEST_F(SettingDialogTest, BoxesAreEnabledPerFunction) {
    bench("RV-7310,usb=A10");
    open();
    struct Expect {
        const char* function;
        const char* rangeLabel;
        bool range;
        bool resolution;
        bool second;
    };
    for (const Expect& e : {Expect{"Continuity", "", false, false, false}, Expect{"Diode", "", false, false, false},
                            Expect{"CAP", "Range", true, false, true}, Expect{"TEMP", "Sensor", true, true, true},
                            Expect{"Frequency", "Range", true, true, true}, Expect{"DC Ratio", "Range", true, true, false}}) {
        pickFunction(e.function);
        EXPECT_EQ(find<QLabel>("rangeLabel")->text(), e.rangeLabel) << e.function;
        EXPECT_EQ(box("rangeBox")->isEnabled(), e.range) << e.function;
        EXPECT_EQ(box("resolutionBox")->isEnabled(), e.resolution) << e.function;
        EXPECT_EQ(box("secondFunctionBox")->isEnabled(), e.second) << e.function;
    }
    pickFunction("Frequency");
    // Frequency relabels the resolution box and offers three aperture entries.
    EXPECT_EQ(find<QLabel>("resolutionLabel")->text(), "Aperture");
    EXPECT_EQ(box("resolutionBox")->count(), 3);
}

TEST_F(SettingDialogTest, PickingSprtdShowsSixCoefficientBoxes) {
    bench("RV-7310,usb=A10");
    open();
    pickFunction("TEMP");
    // TEMP's range box lists eight sensors with PT100 first, and PT100 shows no coefficient boxes.
    EXPECT_EQ(box("rangeBox")->count(), 8);
    EXPECT_EQ(box("rangeBox")->currentText(), "PT100");
    EXPECT_TRUE(find<QLineEdit>("coefficientBox0")->isHidden());
    // SPRTD shows six boxes, each holding "0"; USER then relabels the first as Alpha and hides box
    // 4, leaving four.
    pick(box("rangeBox"), "SPRTD");
    for (int i = 0; i < 6; ++i) {
        const auto name = "coefficientBox" + std::to_string(i);
        EXPECT_FALSE(find<QLineEdit>(name.c_str())->isHidden()) << name;
        EXPECT_EQ(find<QLineEdit>(name.c_str())->text(), "0");
    }
    EXPECT_EQ(find<QLabel>("coefficientLabel0")->text(), "R-zero");
    EXPECT_EQ(find<QLabel>("coefficientLabel5")->text(), "C7");
    pick(box("rangeBox"), "USER");
    EXPECT_EQ(find<QLabel>("coefficientLabel0")->text(), "Alpha");
    EXPECT_TRUE(find<QLineEdit>("coefficientBox4")->isHidden());
}

TEST_F(SettingDialogTest, SubmitWritesTheChoicesAndGetReadsThemWhenTheDialogOpensAgain) {
    bench("RV-7310,usb=A10");
    open();
    pickFunction("TEMP");
    pick(box("rangeBox"), "USER");
    const std::vector<std::string> values = {"0.00385", "0.5", "1.5", "120"};
    for (int i = 0; i < 4; ++i) {
        auto* edit = find<QLineEdit>(("coefficientBox" + std::to_string(i)).c_str());
        edit->setText(QString::fromStdString(values[static_cast<std::size_t>(i)]));
        // setText does not emit textEdited, which Qt sends only for user edits, so the signal is
        // emitted by hand for the dialog to take in the new text.
        emit edit->textEdited(edit->text());
    }
    pick(box("resolutionBox"), "F");
    pick(box("secondFunctionBox"), "TCOUPL");
    // TEMP paired with TCOUPL hides the second range box, so only the thermocouple type is picked.
    EXPECT_TRUE(box("secondRangeBox")->isHidden());  // TEMP with TCOUPL: no range of its own
    pick(box("secondResolutionBox"), "J");
    find<QPushButton>("submitButton")->click();
    EXPECT_TRUE(prompter.prompts.empty()) << prompter.prompts.front().text;
    // USER is not the AUTO range, so flag 0 stays 0 after Submit.
    EXPECT_EQ(flags.get(0), 0);
    dialog->reject();
    // The dialog's link is closed with the dialog, which is why ask() opens a link of its own.
    EXPECT_EQ(dialog->link().deviceCount(), 0);  // closed with the dialog

    EXPECT_EQ(ask("func2?\n"), "TCO");
    // The meter holds box 3's "120" written out as "120.000000000000000", yet the reopened box
    // shows "120" again.
    EXPECT_EQ(ask("SENS:TEMP:RTD:RZER?\n"), "120.000000000000000");
    // A new dialog reads the meter on opening, so everything below comes from what Submit wrote.
    open();
    EXPECT_EQ(functions()->currentItem()->text(), "TEMP");
    EXPECT_EQ(box("rangeBox")->currentText(), "USER");
    EXPECT_EQ(box("resolutionBox")->currentText(), "F");
    EXPECT_EQ(find<QLineEdit>("coefficientBox3")->text(), "120");
    EXPECT_EQ(box("secondFunctionBox")->currentText(), "TCOUPL");
    EXPECT_EQ(box("secondResolutionBox")->currentText(), "J");
}

TEST_F(SettingDialogTest, ChoosingAnotherMeterReadsIt) {
    bench("RV-7320,usb=A20;RV-7310,usb=A10");
    ASSERT_TRUE(backend->meter("USB0::0x5256::0x7310::A10::INSTR") != nullptr);
    // Only the second meter is set to capacitance, so switching rows shows whether the dialog
    // reads the meter just selected.
    backend->meter("USB0::0x5256::0x7310::A10::INSTR")->execute("CONF:CAP;:SENS:CAP:RANGE 1E-5");
    open();
    auto* devices = find<QListWidget>("deviceList");
    ASSERT_EQ(devices->count(), 2);
    // The first device is current when the dialog opens, so the RV-7320's 13 functions are shown
    // first.
    EXPECT_EQ(functions()->count(), 13);
    devices->setCurrentRow(1);
    EXPECT_EQ(functions()->count(), 14);
    EXPECT_EQ(functions()->currentItem()->text(), "CAP");
    EXPECT_EQ(box("rangeBox")->currentText(), "10 uF");
    EXPECT_FALSE(box("resolutionBox")->isEnabled());
    // Switching back refills the RV-7320's list and hides the second display again.
    devices->setCurrentRow(0);
    EXPECT_EQ(functions()->count(), 13);
    EXPECT_TRUE(box("secondFunctionBox")->isHidden());
}

TEST_F(SettingDialogTest, WithoutAMeterOnlyExitWorks) {
    bench("");
    open();
    auto* devices = find<QListWidget>("deviceList");
    ASSERT_EQ(devices->count(), 1);
    // With no meter, a single placeholder line is listed, the settings group and Submit and Get
    // are disabled, and only Exit works; the function list still has fourteen lines.
    EXPECT_EQ(devices->item(0)->text(), "No Device Connected");
    EXPECT_FALSE(find<QGroupBox>("settingGroup")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("submitButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("getButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("exitButton")->isEnabled());
    EXPECT_EQ(functions()->count(), 14);
    find<QPushButton>("exitButton")->click();
    // Exit rejects the dialog and hides it.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

// The panel owns one dialog and runs it again and again: every run starts
// afresh and reads the meters of that moment.
TEST_F(SettingDialogTest, EachOpeningOfTheSameDialogIsAFreshRun) {
    // The same dialog object is shown four times, unlike open(), which builds a new one; the first
    // run leaves TEMP with NTCT selected.
    bench("RV-7320,usb=A20");
    dialog = std::make_unique<SettingDialog>(flags, prompter);
    dialog->show();
    pickFunction("TEMP");
    pick(box("rangeBox"), "NTCT");
    ASSERT_EQ(functions()->count(), 13);
    dialog->reject();

    // No meter now: the fourteen language lines, nothing selected, nothing enabled.
    bench("");
    // Nothing from the TEMP/NTCT run may survive: there is no selection, the boxes are empty, and
    // the list is disabled.
    dialog->show();
    ASSERT_EQ(functions()->count(), 14);
    EXPECT_EQ(functions()->item(13)->text(), "CAP");
    EXPECT_EQ(functions()->currentRow(), -1);
    EXPECT_FALSE(functions()->isEnabled());
    EXPECT_EQ(box("rangeBox")->count(), 0);
    EXPECT_EQ(box("resolutionBox")->count(), 0);
    EXPECT_FALSE(find<QPushButton>("submitButton")->isEnabled());
    dialog->reject();

    // A meter whose first "func?" goes unanswered: the lines of its model and
    // no box left over from an earlier run that could be submitted.
    bench("RV-7310,usb=A10");
    // This run picks Frequency so that the faulty run after it has boxes left over that it must
    // clear.
    dialog->show();
    pickFunction("Frequency");
    dialog->reject();
    sim::Faults dropped;
    dropped.dropAfter = 2;  // "L0" and "*IDN?" of the discovery, then nothing
    // bench() replaces the backend, so the bench is installed again before the faults are set on
    // the new one.
    bench("RV-7310,usb=A10");
    backend->setFaults("USB0::0x5256::0x7310::A10::INSTR", dropped);
    // The unanswered query must leave no selection, empty and disabled boxes, and no prompt to the
    // user.
    dialog->show();
    ASSERT_EQ(find<QListWidget>("deviceList")->count(), 1);
    EXPECT_EQ(functions()->count(), 14);
    EXPECT_EQ(functions()->currentRow(), -1);
    for (const char* name : {"rangeBox", "resolutionBox"}) {
        EXPECT_EQ(box(name)->count(), 0) << name;
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    }
    EXPECT_EQ(box("secondFunctionBox")->count(), 0);
    EXPECT_TRUE(prompter.prompts.empty());
    dialog->reject();
}

// Submit and Get are the dialog's two drawn buttons.
TEST_F(SettingDialogTest, SubmitAndGetAreDrawnButtons) {
    bench("RV-7320,usb=A20");
    open();
    for (const char* name : {"submitButton", "getButton"}) {
        // Submit and Get must be ShapedButtons with a non-null Normal face.
        auto* button = dialog->findChild<desk::ShapedButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->face(desk::ShapedButton::Face::Normal).isNull());
    }
    EXPECT_EQ(dialog->findChild<desk::ShapedButton*>("exitButton"), nullptr);  // a plain push button
}

TEST_F(SettingDialogTest, TextsComeFromTheLanguageFileExceptTheFunctionLinesOfAMeter) {
    testing_support::TempFolder folder;
    // A language file in a temporary folder, with a "Test" section that holds only a few ids;
    // RV_SYSTEM_DIR points at that folder, and the language is switched to its section.
    folder.write("RV_DESK.ini", "[Test]\n01=Einstellung\n71=Gleichspannung\n87=Bereich\n93=Senden\n"
                                "1000=Kein Messger\xC3\xA4t\n100=Langsam 4\n");
    testing_support::ScopedEnv system("RV_SYSTEM_DIR", folder.path());
    desk::SetLanguageName("Test");
    bench("");
    open();
    EXPECT_EQ(dialog->windowTitle(), "Einstellung");
    EXPECT_EQ(functions()->item(0)->text(), "Gleichspannung");
    // Without a meter, the window title, the first function line and the device placeholder all
    // come from the file.
    EXPECT_EQ(find<QListWidget>("deviceList")->item(0)->text(), QString::fromUtf8("Kein Messger\xC3\xA4t"));
    dialog->reject();

    bench("RV-7320,usb=A20");
    // NPLC 0.1 makes the meter's resolution the entry that the file relabels through id 100.
    backend->meter("USB0::0x5256::0x7320::A20::INSTR")->execute("SENS:VOLT:DC:NPLC 0.1");
    open();
    // The second display and the fetch find functions by their English lines.
    EXPECT_EQ(functions()->item(0)->text(), "DC Voltage");
    EXPECT_EQ(find<QLabel>("rangeLabel")->text(), "Bereich");
    EXPECT_EQ(box("resolutionBox")->currentText(), "Langsam 4");
    EXPECT_EQ(find<QPushButton>("submitButton")->text(), "Senden");
    // Undoes the language switch made above, since this fixture's TearDown does not.
    desk::SetLanguageName("");
}

} // namespace
