// The panel window with the mode dialog and the record log plugged in as the
// program does: the user picks multi-device mode and saving in the dialog,
// and the panel polls, draws and logs every meter.
#include "WindowFixture.h"

#include "desk/panel/GraphView.h"
#include "desk/panel/ModeDialog.h"
#include "desk/panel/PanelDialog.h"
#include "desk/panel/PanelWidgets.h"
#include "desk/panel/RecordLog.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/RecordTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>


#include <filesystem>

namespace {

using namespace desk::panel;
namespace fs = std::filesystem;

// Each test runs inside a temporary folder whose "program" subfolder becomes the working
// directory, and the `cwd` guard puts the previous working directory back when the fixture goes
// away.
class ModeEndToEnd : public panel_test::PanelWindowOnBench {
protected:
    void SetUp() override {
        // The program/DB folder has to exist before the panel opens, because `record(n)` looks for
        // the record files there and the saves in the tests are expected to land there.
        fs::create_directories(dir.path() + "/program/DB");
        fs::current_path(dir.path() + "/program");
    }
    void TearDown() override {
        // The mode dialog was built with a pointer to the window, so it is released before the
        // base teardown removes that window.
        modeDialog.reset();
        PanelWindowOnBench::TearDown();
    }
    PanelDialog& openProgram(const std::string& bench) {
        // The callback runs on the newly opened window and does three things: it hands the record
        // log to the controller, builds the mode dialog, and plugs that dialog into the window
        // with settings kept under dir/config.
        return openWindow(bench, [this](PanelDialog& w) {
            w.controller().setReadingLog(&log);
            // The colour picker ignores the widget and the current colour and always answers
            // magenta (255,0,255). That makes "changePositionColour" predictable without a real
            // colour dialog, and it is the colour the multi-device test later searches for in the
            // graph.
            modeDialog = std::make_unique<ModeDialog>(prompter, &w, shortLinkOptions(),
                                                      [](QWidget*, const QColor&) { return QColor(255, 0, 255); });
            PlugModeDialog(w, *modeDialog, RunSettings(dir.path() + "/config"));
        });
    }
    // Runs the mode dialog from the panel's menu; `user` acts inside it.
    void runModeDialog(const std::function<void(ModeDialog&)>& user) {
        bool ran = false;
        // Triggering the menu action opens the dialog and only returns once the dialog has closed.
        // For that reason the user's clicks are queued on a zero-delay single-shot timer that
        // fires inside the open dialog. The lambda must close the dialog with ok, accept or
        // reject, or trigger() never returns.
        QTimer::singleShot(0, modeDialog.get(), [&] {
            ran = modeDialog->isVisible();
            user(*modeDialog);
        });
        window->findChild<QAction*>("readingManagerAction")->trigger();
        // `ran` shows that the timer fired while the dialog was on screen. The next check shows
        // that the user's actions closed the dialog.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(modeDialog->isVisible());
    }
    template <typename W>
    W* in(ModeDialog& d, const char* name) { return d.findChild<W*>(QString::fromLatin1(name)); }
    void chooseRecord(ModeDialog& d, int line) {
        auto* box = in<QComboBox>(d, "positionRecords");
        box->setCurrentIndex(line);
        // setCurrentIndex does not emit activated, which Qt sends only on a user pick. The signal
        // is emitted by hand so the dialog reacts as it would to a real choice.
        emit box->activated(line);
    }
    std::string record(int n) const { return desk::RecordFilePath(dir.path() + "/program/DB", n); }

    records_test::CurrentDirectoryGuard cwd;
    testing_support::TempFolder dir;
    // The log reports through the fixture's prompter, so any message it raises is collected in
    // prompter.prompts.
    RecordLog log{prompter};
    std::unique_ptr<ModeDialog> modeDialog;
};

// The reconnect option is set in the dialog, reaches the panel and is kept
// for the next session.
TEST_F(ModeEndToEnd, TheReconnectOptionIsSavedWithTheSettings) {
    auto& w = openProgram("RV-7310,usb=R1");
    // The reconnect option starts off, so the checks below can only pass if the dialog switched it
    // on.
    EXPECT_FALSE(w.controller().mode().reconnect);
    runModeDialog([&](ModeDialog& d) {
        in<QCheckBox>(d, "reconnect")->click();
        in<QPushButton>(d, "ok")->click();
    });
    EXPECT_TRUE(w.controller().mode().reconnect);
    ModeState next;
    // A fresh ModeState loaded from the same config folder proves the option was written out, and
    // is not just held in memory.
    RunSettings(dir.path() + "/config").load(next);
    EXPECT_TRUE(next.reconnect);
}

TEST_F(ModeEndToEnd, MultiDeviceModeFromTheDialogPollsDrawsAndLogsFourMeters) {
    // Four meters of both models, on USB and on GPIB. Each one is given its own DC input of d +
    // 1.5 (1.5, 2.5, 3.5 and 4.5), so every slot's reading can be told apart from the others.
    auto& w = openProgram("RV-7320,usb=A1;RV-7310,usb=A2;RV-7320,gpib=5;RV-7310,gpib=9");
    for (int d = 0; d < 4; ++d) meter(d)->setInput("VOLT:DC", d + 1.5);
    runModeDialog([&](ModeDialog& d) {
        in<QRadioButton>(d, "multiDevice")->click();
        in<QAbstractButton>(d, "positionSave")->click();   // meter 1 into record 1
        chooseRecord(d, 0);
        // Three "next" clicks step the dialog from meter 1 to meter 4.
        for (int i = 0; i < 3; ++i) in<QPushButton>(d, "next")->click();
        in<QPushButton>(d, "changePositionColour")->click();  // meter 4 in magenta
        in<QAbstractButton>(d, "positionSave")->click();   // meter 4 into record 2
        chooseRecord(d, 1);
        in<QPushButton>(d, "ok")->click();
    });

    PanelController& p = w.controller();
    EXPECT_TRUE(p.mode().multiDevice);
    EXPECT_EQ(p.polledCount(), 4);
    EXPECT_EQ(p.mode().colours[3], QColor(255, 0, 255));
    EXPECT_EQ(w.findChild<ColourSwatch*>("swatch4")->colour(), QColor(255, 0, 255));
    // The device labels come from the bus in slot order. Each visible "deviceLabelN" must show the
    // label for slot N-1.
    const std::vector<std::string> labels = bus->deviceLabels();
    for (int d = 0; d < 4; ++d) {
        const QString n = QString::number(d + 1);
        EXPECT_TRUE(w.findChild<DisplayText*>("reading" + n)->isVisibleTo(&w)) << d;
        EXPECT_EQ(w.findChild<QLabel*>("deviceLabel" + n)->text().toStdString(), labels[static_cast<std::size_t>(d)]);
    }

    w.findChild<QAction*>("startAction")->trigger();
    ASSERT_TRUE(p.timerActive());
    for (int i = 0; i < 3; ++i) p.tick();  // the graph is redrawn every second tick
    for (int d = 0; d < 4; ++d) {
        const QString shown = w.findChild<DisplayText*>("reading" + QString::number(d + 1))->text();
        EXPECT_NEAR(shown.toDouble(), d + 1.5, 1e-3) << d;
        // The value at index 1 of each device's buffer must also hold that meter's input, not only
        // the text on the display.
        EXPECT_NEAR(p.buffers().at(d, 1), d + 1.5, 1e-3) << d;
    }
    EXPECT_TRUE(p.graph().hasDrawing());
    // Device 4's trace is drawn in its new colour.
    const QImage& picture = p.graph().picture();
    bool magenta = false;
    // The loops scan the whole picture for any magenta pixel and stop at the first one found.
    for (int y = 0; y < picture.height() && !magenta; ++y)
        for (int x = 0; x < picture.width() && !magenta; ++x) magenta = picture.pixelColor(x, y) == QColor(255, 0, 255);
    EXPECT_TRUE(magenta);
    w.findChild<QAction*>("stopAction")->trigger();

    // There were three ticks. Meter 1 logged into record 1 and meter 4 into record 2, so each
    // record holds three rows. No third record exists, and logging raised no prompt.
    EXPECT_EQ(records_test::RowCount(record(1)), 3);
    EXPECT_EQ(records_test::RowCount(record(2)), 3);
    EXPECT_FALSE(fs::exists(record(3)));
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(ModeEndToEnd, BackToSingleDeviceModeHidesDevicesTwoToFour) {
    auto& w = openProgram("RV-7320,usb=B1;RV-7320,usb=B2;RV-7320,usb=B3");
    runModeDialog([](ModeDialog& d) {
        d.findChild<QRadioButton*>("multiDevice")->click();
        // accept() applies the chosen mode the same way the OK button does.
        d.accept();
    });
    ASSERT_TRUE(w.findChild<DisplayText*>("reading3")->isVisibleTo(&w));
    runModeDialog([](ModeDialog& d) {
        EXPECT_TRUE(d.findChild<QRadioButton*>("multiDevice")->isChecked());  // the panel's mode went in
        d.findChild<QRadioButton*>("singleDevice")->click();
        // The dialog is rejected here, yet the checks below expect single-device mode to be in
        // force. The radio choice therefore takes effect without OK.
        d.reject();
    });
    EXPECT_FALSE(w.controller().mode().multiDevice);
    EXPECT_EQ(w.controller().polledCount(), 1);
    // With three meters, slots 2 and 3 must be hidden again, both their readings and a label.
    for (const char* name : {"reading2", "reading3", "deviceLabel2"})
        EXPECT_FALSE(w.findChild<QWidget*>(name)->isVisibleTo(&w)) << name;
}

} // namespace
