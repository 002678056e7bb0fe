// The statistics window on a real panel window over simulated meters.
#include "WindowFixture.h"

#include "desk/app/Folders.h"
#include "desk/app/LanguageText.h"
#include "desk/panel/StatisticsDock.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace desk::panel;

class StatisticsDockOnPanel : public panel_test::PanelWindowOnBench {
protected:
    StatisticsDock& open(const std::string& bench) {
        EXPECT_TRUE(config.isValid());
        openWindow(bench, [this](PanelDialog& w) { dock = AttachStatisticsDock(w, StatisticsSettings(folder())); });
        return *dock;
    }
    std::string folder() const { return config.path().toStdString(); }
    // A slow reading speed keeps the panel's own timer out of the waits, so
    // only the test's ticks count.
    PanelController& startSlowRun() {
        PanelController& p = window->controller();
        p.chooseReadingSpeed(5);
        p.start();
        return p;
    }
    // The dock copies the figures on its own timer.
    bool shows(int row, int column, const QString& expected) const {
        return QTest::qWaitFor([&] { return text(row, column) == expected; }, 1000);
    }
    QString text(int row, int column) const { return dock->widgets().table->item(row, column)->text(); }

    QTemporaryDir config;
    StatisticsDock* dock = nullptr;
};

TEST_F(StatisticsDockOnPanel, ShowsTheRunningFiguresAndResetsWithoutStopping) {
    StatisticsDock& d = open("RV-7320,usb=K1");
    EXPECT_EQ(d.parent(), window.get());
    meter(0)->setInput("VOLT:DC", 2.5);
    auto& p = startSlowRun();
    for (int i = 0; i < 3; ++i) p.tick();
    ASSERT_TRUE(shows(0, StatisticsDock::Count, "3")) << text(0, StatisticsDock::Count).toStdString();
    EXPECT_TRUE(text(0, StatisticsDock::Mean).startsWith("2.50")) << text(0, StatisticsDock::Mean).toStdString();
    EXPECT_FALSE(text(0, StatisticsDock::Deviation).isEmpty());
    EXPECT_EQ(text(0, StatisticsDock::Overloads), "0");
    EXPECT_EQ(text(1, StatisticsDock::Count), "");  // no second value from an RV-7320
    EXPECT_EQ(text(0, StatisticsDock::Meter), "RV-7320-USBTMC-K1 MAIN");  // the meter's label

    QTest::mouseClick(const_cast<QPushButton*>(d.widgets().resetButton), Qt::LeftButton);
    EXPECT_EQ(text(0, StatisticsDock::Count), "");
    EXPECT_TRUE(p.running());
    p.tick();
    ASSERT_TRUE(shows(0, StatisticsDock::Count, "1")) << text(0, StatisticsDock::Count).toStdString();
    p.stop();
}

TEST_F(StatisticsDockOnPanel, AFailedLimitIsColouredCountedAnnouncedOnceAndKept) {
    StatisticsDock& d = open("RV-7320,usb=K2");
    meter(0)->setInput("VOLT:DC", 2.5);
    QTableWidget* table = d.widgets().table;
    table->item(0, StatisticsDock::High)->setText("2");
    table->item(0, StatisticsDock::Low)->setText("nonsense");
    EXPECT_EQ(text(0, StatisticsDock::Low), "");  // refused, and said so
    EXPECT_FALSE(d.widgets().statusLine->text().isEmpty());
    EXPECT_EQ(d.statistics().limits(0, ReadingPart::Main), (ReadingLimits{std::nullopt, 2.0}));

    auto& p = startSlowRun();
    p.tick();
    ASSERT_TRUE(shows(0, StatisticsDock::Failures, "1")) << text(0, StatisticsDock::Failures).toStdString();
    // The notice names the meter as its row does, not its position.
    EXPECT_TRUE(d.widgets().statusLine->text().startsWith("Limit test failed: RV-7320-USBTMC-K2 MAIN read 2.5"))
        << d.widgets().statusLine->text().toStdString();
    EXPECT_NE(table->item(0, StatisticsDock::Last)->background(), QBrush());
    EXPECT_TRUE(prompter.prompts.empty());  // no message box holds up the cycle
    d.widgets().statusLine->clear();
    p.tick();
    ASSERT_TRUE(shows(0, StatisticsDock::Failures, "2")) << text(0, StatisticsDock::Failures).toStdString();
    EXPECT_TRUE(d.widgets().statusLine->text().isEmpty());  // only the first failure is announced
    table->item(0, StatisticsDock::High)->setText("3");
    p.tick();
    ASSERT_TRUE(shows(0, StatisticsDock::Count, "3")) << text(0, StatisticsDock::Count).toStdString();
    EXPECT_EQ(table->item(0, StatisticsDock::Last)->background(), QBrush());
    p.stop();

    // A new program start on the same configuration folder has the limits.
    StatisticsDock again{StatisticsSettings(folder())};
    EXPECT_EQ(again.statistics().limits(0, ReadingPart::Main), (ReadingLimits{std::nullopt, 3.0}));
    EXPECT_EQ(again.widgets().table->item(0, StatisticsDock::High)->text(), "3");
}

// A language chosen while the program runs (the About dialog) reaches the
// dock, its Tool menu item and its notice; the meter keeps its label.
TEST_F(StatisticsDockOnPanel, FollowsTheLanguageChosenWhileRunning) {
    StatisticsDock& d = open("RV-7320,usb=K4");
    const std::string file = desk::LanguageFilePath();
    const char* language = "Chinese(Simplify)";
    auto translated = [&](const char* id) { return QString::fromStdString(desk::LookupText(file, language, id, "?")); };
    struct Restore {
        std::string before = desk::LanguageName();
        ~Restore() { desk::SetLanguageName(before); }
    } restore;
    desk::SetLanguageName(language);
    d.refresh();
    EXPECT_EQ(window->findChild<QAction*>("statisticsAction")->text(), translated("1034"));
    EXPECT_EQ(d.widgets().resetButton->text(), translated("1035"));
    const QString titles = translated("1058");
    EXPECT_EQ(d.widgets().table->horizontalHeaderItem(StatisticsDock::Mean)->text(), titles.split('|')[StatisticsDock::Mean]);

    meter(0)->setInput("VOLT:DC", -1.0);
    d.widgets().table->item(0, StatisticsDock::Low)->setText("0");
    auto& p = startSlowRun();
    p.tick();
    ASSERT_TRUE(shows(0, StatisticsDock::Failures, "1"));
    const QString notice = d.widgets().statusLine->text();
    EXPECT_TRUE(notice.startsWith(translated("1057").section("%1", 0, 0) + "RV-7320-USBTMC-K4 MAIN")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("Limit test failed")) << notice.toStdString();
    p.stop();
}

TEST_F(StatisticsDockOnPanel, TheToolMenuShowsAndHidesItAndTheChoiceIsKept) {
    open("RV-7320,usb=K3");
    window->show();
    QAction* toggle = window->findChild<QAction*>("statisticsAction");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Statistics");
    EXPECT_TRUE(window->widgets().menus[3]->actions().contains(toggle));
    EXPECT_FALSE(dock->isVisible());  // hidden until asked for
    toggle->trigger();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(StatisticsSettings(folder()).visible());
    toggle->trigger();
    EXPECT_FALSE(StatisticsSettings(folder()).visible());

    // Shown when the program closes: shown at the next start.
    toggle->trigger();
    window->close();
    EXPECT_TRUE(StatisticsSettings(folder()).visible()) << "closing the program stored the dock as hidden";
}

// The table is built when the dock is first opened; a limit failure in a run
// before that is announced when it opens, not lost.
TEST_F(StatisticsDockOnPanel, AFailureBeforeTheDockWasEverOpenedIsShownWhenItOpens) {
    open("RV-7320,usb=K5");
    window->show();
    EXPECT_EQ(dock->findChild<QTableWidget*>("table"), nullptr) << "built at start";
    dock->statistics().setLimits(0, ReadingPart::Main, ReadingLimits{std::nullopt, 1.0});
    meter(0)->setInput("VOLT:DC", 2.5);
    auto& p = startSlowRun();
    p.tick();
    p.stop();
    dock->refresh();
    window->findChild<QAction*>("statisticsAction")->trigger();
    ASSERT_NE(dock->findChild<QTableWidget*>("table"), nullptr);
    // Opened on a screen shorter than the window with it, the dock keeps fewer
    // rows in view and scrolls the rest.
    ASSERT_GT(window->sizeHint().height(), window->screen()->availableGeometry().height() - 40)
        << "this check needs a screen shorter than the window";
    EXPECT_EQ(dock->widgets().table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(dock->widgets().statusLine->text().startsWith("Limit test failed: RV-7320-USBTMC-K5 MAIN read 2.5"))
        << dock->widgets().statusLine->text().toStdString();
    EXPECT_EQ(text(0, StatisticsDock::Failures), "1");
    EXPECT_EQ(text(0, StatisticsDock::High), "1");
}

TEST_F(StatisticsDockOnPanel, RowsReadTheMetersLabelAndTheDockFitsAShortScreen) {
    open("RV-7320,usb=K3");
    dock->refresh();
    EXPECT_EQ(dock->widgets().table->item(0, StatisticsDock::Meter)->text(), "RV-7320-USBTMC-K3 MAIN");
    EXPECT_EQ(dock->widgets().table->item(1, StatisticsDock::Meter)->text(), "RV-7320-USBTMC-K3 2ND");
    EXPECT_EQ(dock->widgets().table->item(2, StatisticsDock::Meter)->text(), "2 MAIN") << "no meter at position 2";
    // Fewer rows in view on a short screen; the rest scroll.
    const int full = dock->widgets().table->height();
    dock->limitVisibleRows(3);
    EXPECT_LT(dock->widgets().table->height(), full);
    EXPECT_EQ(dock->widgets().table->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

} // namespace
