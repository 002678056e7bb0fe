// The Setting Device dialog run from the panel as the program runs it: a
// manual range chosen there shows in the panel's range text afterwards,
// because both share the panel's auto-range flags.
#include "WindowFixture.h"

#include "desk/panel/PanelDialog.h"
#include "desk/panel/PlugSettingDialog.h"
#include "desk/settings/SettingDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace desk::panel;

class SettingEndToEnd : public panel_test::PanelWindowOnBench {
protected:
    void TearDown() override {
        dialog.reset();
        PanelWindowOnBench::TearDown();
    }
    PanelDialog& openProgram(const std::string& bench) {
        return openWindow(bench, [this](PanelDialog& w) {
            dialog = std::make_unique<desk::settings::SettingDialog>(w.controller().autoRangeFlags(), prompter, &w);
            PlugSettingDialog(w, *dialog);
        });
    }
    // Opens the dialog from `action`; `user` acts inside it, then it is closed.
    void runSettingDialog(const char* action, const std::function<void(desk::settings::SettingDialog&)>& user) {
        bool ran = false;
        QTimer::singleShot(0, dialog.get(), [&] {
            ran = dialog->isVisible();
            user(*dialog);
            dialog->findChild<QPushButton*>("exitButton")->click();
        });
        window->findChild<QAction*>(action)->trigger();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dialog->isVisible());
    }

    std::unique_ptr<desk::settings::SettingDialog> dialog;
};

TEST_F(SettingEndToEnd, AManualRangeSetInTheDialogShowsInThePanel) {
    auto& w = openProgram("RV-7320,usb=S1");
    ASSERT_TRUE(w.findChild<QAction*>("settingDeviceAction")->isEnabled());
    ASSERT_TRUE(w.findChild<QAction*>("setDeviceAction")->isEnabled());
    EXPECT_EQ(w.controller().view().rangeText, "Range : AUTO");

    runSettingDialog("settingDeviceAction", [](desk::settings::SettingDialog& d) {
        auto* range = d.findChild<QComboBox*>("rangeBox");
        const int tenVolts = range->findText("10 Vdc");
        ASSERT_GE(tenVolts, 0);
        range->setCurrentIndex(tenVolts);
        d.findChild<QPushButton*>("submitButton")->click();
    });
    EXPECT_EQ(w.controller().autoRangeFlags().get(0), 0);
    EXPECT_EQ(w.controller().view().functionText, "Function : DCV");
    EXPECT_EQ(w.controller().view().rangeText, "Range : 10  VDC");

    // The toolbar button opens the same dialog; back to auto range there.
    runSettingDialog("setDeviceAction", [](desk::settings::SettingDialog& d) {
        auto* range = d.findChild<QComboBox*>("rangeBox");
        range->setCurrentIndex(range->findText("AUTO"));
        d.findChild<QPushButton*>("submitButton")->click();
    });
    EXPECT_EQ(w.controller().autoRangeFlags().get(0), 1);
    EXPECT_EQ(w.controller().view().rangeText, "Range : AUTO");
    EXPECT_TRUE(prompter.prompts.empty()) << prompter.prompts.front().text;
}

} // namespace
