// The About dialog: its texts, the address link that reacts only strictly
// inside its label, and the language list that the panel applies when the
// dialog closes.
#include "desk/app/LanguageText.h"
#include "desk/panel/PanelDialog.h"
#include "desk/tools/AboutDialog.h"
#include "desk/tools/AboutModel.h"
#include "desk/tools/ConsoleDialog.h"
#include "desk/tools/PlugToolDialogs.h"
#include "desk/panel/WindowFixture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace {

using desk::tools::AboutDialog;
using desk::tools::LinkHit;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

class LanguageGuard : public ::testing::Test {
protected:
    // Every test starts in English(U.S) and clears the choice afterwards, so a language picked by
    // one test does not carry over to the next.
    void SetUp() override { desk::SetLanguageName("English(U.S)"); }
    void TearDown() override { desk::SetLanguageName(""); }
};

TEST(AboutLink, ReactsOnlyStrictlyInsideTheRectangle) {
    const QRect r(10, 20, 100, 16);  // pixels 10..109 by 20..35
    struct Case {
        QPoint p;
        bool hit;
    };
    // A hit needs x strictly between 10 and 109 and y strictly between 20 and 35. (11,21) and
    // (108,34) are the nearest points inside. (10,28), (109,28), (60,20) and (60,35) lie on the
    // edges, and (9,28) and (60,40) lie outside.
    const Case cases[] = {
        {{60, 28}, true},   {{11, 21}, true},   {{108, 34}, true},
        {{10, 28}, false},  {{109, 28}, false}, {{60, 20}, false}, {{60, 35}, false},
        {{9, 28}, false},   {{60, 40}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkHit(r, c.p), c.hit) << c.p.x() << "," << c.p.y();
}

TEST(AboutLanguages, ListLinesSelectSections) {
    EXPECT_EQ(desk::tools::LanguageOfLine(0), "English(U.S)");
    EXPECT_EQ(desk::tools::LanguageOfLine(1), "Chinese(Traditional)");
    EXPECT_EQ(desk::tools::LanguageOfLine(2), "Chinese(Simplify)");
    EXPECT_EQ(desk::tools::LanguageOfLine(-1), "English(U.S)");
    EXPECT_EQ(desk::tools::LineOfLanguage("chinese(simplify)"), 2);
    EXPECT_EQ(desk::tools::LineOfLanguage("Klingon"), 0);
}

class About : public LanguageGuard {
protected:
    std::unique_ptr<AboutDialog> open() {
        // The dialog gets a URL opener in place of a browser. This one records each URL in opened
        // and reports success, so the tests can count the clicks that reached it.
        auto d = std::make_unique<AboutDialog>(nullptr, [this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
        d->show();
        return d;
    }
    std::vector<std::string> opened;
};

TEST_F(About, ShowsTitleVersionAndTheTwoTabs) {
    auto d = open();
    const auto& c = d->controls();
    EXPECT_EQ(d->windowTitle(), "About Dodovozure Rivo");
    EXPECT_EQ(c.titleLabel->text(), "QUILM RV-7310/7320_AP");
    EXPECT_TRUE(c.versionLabel->text().startsWith("Version  2.1.1\n\n"));
    EXPECT_EQ(c.titleLabel->font().pixelSize(), 20);
    EXPECT_EQ(c.titleLabel->font().weight(), QFont::Black);
    ASSERT_EQ(c.tabs->count(), 2);
    EXPECT_EQ(c.tabs->tabText(0), "About");
    EXPECT_EQ(c.tabs->tabText(1), "Language");
    EXPECT_EQ(c.okButton->text(), "OK");
    // The link label sits on the About tab and the list on the Language tab, so switching tabs
    // flips which of the two is visible.
    EXPECT_TRUE(c.linkLabel->isVisible());
    EXPECT_FALSE(c.languageList->isVisible());
    c.tabs->setCurrentIndex(1);
    EXPECT_FALSE(c.linkLabel->isVisible());
    EXPECT_TRUE(c.languageList->isVisible());
    EXPECT_EQ(c.languageList->count(), 3);
}

TEST_F(About, TheLinkOpensTheAddressOnlyWhenClickedStrictlyInside) {
    auto d = open();
    QLabel* link = d->controls().linkLabel;
    const QPoint centre = link->rect().center();
    // The border pixels: the rectangle's edges, not its inside.
    for (QPoint border : {QPoint(0, centre.y()), QPoint(link->width() - 1, centre.y()), QPoint(centre.x(), 0),
                          QPoint(centre.x(), link->height() - 1)}) {
        QTest::mouseMove(link, border);
        EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
        QTest::mousePress(link, Qt::LeftButton, {}, border);
        QTest::mouseRelease(link, Qt::LeftButton, {}, border);
    }
    // None of the eight edge presses and releases may reach the opener.
    EXPECT_TRUE(opened.empty());
    QTest::mouseMove(link, centre);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(link, Qt::LeftButton, {}, centre);
    // A press at the centre is enough to open the address; no release is sent before the check.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], desk::tools::kMakerAddress);
}

TEST_F(About, TheLanguageChoiceTakesEffectWhenTheDialogCloses) {
    auto d = open();
    auto* list = d->controls().languageList;
    EXPECT_EQ(list->currentIndex(), 0);
    list->setCurrentIndex(2);
    // QComboBox emits activated only on a user's choice, not on setCurrentIndex, so the test emits
    // it itself to act as the user.
    emit list->activated(2);
    EXPECT_EQ(desk::LanguageName(), "English(U.S)");  // not yet
    // Clicking OK is what applies the chosen line, so the name changes only now.
    d->controls().okButton->click();
    EXPECT_EQ(desk::LanguageName(), "Chinese(Simplify)");

    auto again = open();  // the list shows the language in use; closing without a choice keeps it
    EXPECT_EQ(again->controls().languageList->currentIndex(), 2);
    again->reject();
    EXPECT_EQ(desk::LanguageName(), "Chinese(Simplify)");
}

// The panel with the console and About plugged in as the program does.
class ToolsInPanel : public panel_test::PanelWindowOnBench {
protected:
    desk::panel::PanelDialog& openProgram(const std::string& bench) {
        // The setup callback creates the console with the panel window as its parent and plugs it
        // and About in, as the program does.
        return openWindow(bench, [this](desk::panel::PanelDialog& w) {
            console = std::make_unique<desk::tools::ConsoleDialog>(prompter, &w);
            desk::tools::PlugToolDialogs(w, *console);
        });
    }
    void TearDown() override {
        // The console is destroyed before the base TearDown closes its parent window, and the
        // language is cleared last so the next test starts with no choice.
        console.reset();
        PanelWindowOnBench::TearDown();
        desk::SetLanguageName("");
    }
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
    QMenu* menu(const char* name) { return window->findChild<QMenu*>(name); }
    // Opens About from the Help menu and picks a line of the language list.
    void chooseLanguageInAbout(int line) {
        bool ran = false;
        // The zero-delay timer fires inside the event loop that the About action enters, where it
        // picks the line and clicks OK. ran, checked once trigger returns, shows that the dialog
        // was found and handled.
        QTimer::singleShot(0, [&] {
            auto* about = window->findChild<AboutDialog*>();
            ASSERT_NE(about, nullptr);
            ran = true;
            auto* list = about->controls().languageList;
            about->controls().tabs->setCurrentIndex(1);
            list->setCurrentIndex(line);
            emit list->activated(line);
            about->controls().okButton->click();
        });
        action("aboutAction")->trigger();
        EXPECT_TRUE(ran);
    }
    std::unique_ptr<desk::tools::ConsoleDialog> console;
};

TEST_F(ToolsInPanel, ConsoleAndAboutAreEnabledAndConsoleGraysWhileRunning) {
    openProgram("RV-7320,usb=P1");
    EXPECT_TRUE(action("aboutAction")->isEnabled());
    EXPECT_TRUE(action("commandControlAction")->isEnabled());
    // Starting greys out only the console action; About stays usable, and stopping enables the
    // console again.
    action("startAction")->trigger();
    EXPECT_FALSE(action("commandControlAction")->isEnabled());
    EXPECT_TRUE(action("aboutAction")->isEnabled());
    action("stopAction")->trigger();
    EXPECT_TRUE(action("commandControlAction")->isEnabled());
}

TEST_F(ToolsInPanel, ChoosingChineseInAboutRenamesThePanelAtOnce) {
    auto& w = openProgram("");  // no meter: the device list is looked up again
    chooseLanguageInAbout(1);
    EXPECT_EQ(desk::LanguageName(), "Chinese(Traditional)");
    EXPECT_EQ(menu("settingMenu")->title(), "設定");
    EXPECT_EQ(action("runStartAction")->text(), "開始執行");
    EXPECT_EQ(action("commandControlAction")->text(), "命令控制");
    EXPECT_EQ(action("startAction")->toolTip(), "開始");
    EXPECT_EQ(w.findChild<QListWidget*>("deviceList")->item(0)->text(), "未連接儀器");

    chooseLanguageInAbout(2);
    EXPECT_EQ(menu("settingMenu")->title(), "设置");
    EXPECT_EQ(action("aboutAction")->text(), "关于");
    chooseLanguageInAbout(0);
    EXPECT_EQ(menu("settingMenu")->title(), "Setting");
    EXPECT_EQ(action("runStartAction")->text(), "Run Start");
}

TEST_F(ToolsInPanel, ASectionWithOnlyKey22ChangesJustThatItem) {
    TempFolder folder;
    // The Chinese(Traditional) section of the system RV_DESK.ini holds only key 22. Choosing that
    // language should change runStartAction alone, while items with no key in the section keep
    // their English text.
    folder.write("RV_DESK.ini", "[Chinese(Traditional)]\n22=開始執行\n");
    ScopedEnv system("RV_SYSTEM_DIR", folder.path());
    openProgram("RV-7320,usb=P2");
    std::vector<QString> before;
    for (auto* a : window->findChildren<QAction*>()) before.push_back(a->text());
    chooseLanguageInAbout(1);
    EXPECT_EQ(action("runStartAction")->text(), "開始執行");
    int changed = 0;
    const auto after = window->findChildren<QAction*>();
    // Texts are compared position by position, which relies on findChildren returning the actions
    // in the same order both times.
    for (qsizetype i = 0; i < after.size(); ++i) changed += after[i]->text() != before[static_cast<std::size_t>(i)];
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(action("runStopAction")->text(), "Run Stop");
    EXPECT_EQ(menu("operationMenu")->title(), "Operation");
}

TEST_F(ToolsInPanel, ALegacyBig5FileShowsItsChineseMenus) {
    TempFolder folder;
    const char* fixtures = std::getenv("RV_TEST_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    // The fixture file is copied in as the system RV_DESK.ini; without RV_TEST_FIXTURES the test
    // stops before copying.
    std::filesystem::copy_file(std::string(fixtures) + "/profile/legacy-chinese.ini", folder.file("RV_DESK.ini"));
    ScopedEnv system("RV_SYSTEM_DIR", folder.path());
    openProgram("RV-7320,usb=P3");
    chooseLanguageInAbout(1);
    EXPECT_EQ(menu("settingMenu")->title(), "設定");
    EXPECT_EQ(action("settingDeviceAction")->text(), "功能設定");  // A5 5C: the second byte is a backslash
    EXPECT_EQ(action("runStartAction")->text(), "開始");
    chooseLanguageInAbout(2);
    EXPECT_EQ(action("runStartAction")->text(), "开始");
}

} // namespace
