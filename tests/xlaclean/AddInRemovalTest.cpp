// The remover against a real application profile in a temporary folder.
#include "platform/sheet/Application.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "xlaclean/AddInRemoval.h"
#include "xlaclean/RemoverWindow.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace xlaclean {
namespace {

// Each test gets its own temporary folder, and the profile path sits inside it.
struct RemovalTest : ::testing::Test {
    testing_support::TempFolder folder;
    // The profile is one folder down, so tests that write the JSON by hand create its parent
    // folder first.
    std::filesystem::path profile = folder.file("profile/sheet-application.json");

    // Each call opens a new handle on the same profile; the tests close it in a block before the
    // code under test opens the profile, and open another afterwards to read what was left.
    sheet::Application app() { return sheet::Application(sheet::ApplicationOptions{profile, "16.0"}); }
    // Command bars are addressed from 1 to Count(), so the names come back in profile order.
    std::vector<std::string> barNames() {
        auto application = app();
        std::vector<std::string> names;
        for (int i = 1; i <= application.CommandBars().Count(); ++i)
            names.push_back(application.CommandBars().Item(i).Name());
        return names;
    }
    // Writes a small placeholder so the add-in's path exists on disk for AddIns().Add and for the
    // check that the file stays.
    std::string addInFile(const std::string& name) {
        const auto path = folder.file(name);
        std::ofstream(path) << "workbook";
        return path;
    }
};

TEST_F(RemovalTest, RemovesEveryAddInBarInAnyCaseAlsoWhenLast) {
    // Two add-in bars side by side and one last: a forward walk would skip one.
    std::filesystem::create_directories(profile.parent_path());
    // Bars 2, 3 and 6 match once upper-cased; bar 4 does not, because "QUILM RV-SHEET2" is not
    // equal to the bar name.
    std::ofstream(profile) << R"({"commandBars":[{"name":"Standard"},{"name":"quilm rv-sheet"},)"
                              R"({"name":"QUILM RV-SHEET"},{"name":"QUILM RV-Sheet2"},{"name":"Formatting"},)"
                              R"({"name":"QUILM RV-Sheet"}],"addIns":[]})";
    auto application = StartSpreadsheet(profile);
    const auto removed = RemoveAddIn(*application);
    EXPECT_EQ(removed.commandBars, 3);
    // The surviving bars keep their order.
    EXPECT_EQ(barNames(), (std::vector<std::string>{"Standard", "QUILM RV-Sheet2", "Formatting"}));
    // RemoveAddIn hides the application before it changes anything.
    EXPECT_FALSE(application->Visible());
}

TEST_F(RemovalTest, UninstallsLowerCaseAddInAndKeepsItsFile) {
    // The file name is lower case; the match is made on the upper-cased name.
    const auto addIn = addInFile("rv-sheet.xla");
    const auto other = addInFile("Other.xla");
    {
        auto application = app();
        application.AddIns().Add(other).SetInstalled(true);
        application.AddIns().Add(addIn).SetInstalled(true);
    }
    auto application = StartSpreadsheet(profile);
    // Other.xla differs even upper-cased, so only one is counted.
    EXPECT_EQ(RemoveAddIn(*application).addIns, 1);
    auto after = app();
    // Looked up under the upper-case name, although it was added as rv-sheet.xla.
    EXPECT_FALSE(after.AddIns().Item("RV-SHEET.XLA").Installed());
    EXPECT_TRUE(after.AddIns().Item("Other.xla").Installed());
    // Uninstalling only changes the profile; the workbook file is left where it was.
    EXPECT_TRUE(std::filesystem::exists(addIn));
}

TEST_F(RemovalTest, UninstallsBothEntriesOfTheAddInListedInTwoLetterCases) {
    // Items are addressed by index: the second entry is itself, not the
    // first entry whose name matches it in another letter case.
    std::filesystem::create_directories(profile.parent_path());
    // Entries 1 and 3 match in different letter cases and have different full names; entry 2 sits
    // between them.
    std::ofstream(profile) << R"({"commandBars":[],"addIns":[)"
                              R"({"name":"rv-sheet.xla","fullName":"/a/rv-sheet.xla","installed":true},)"
                              R"({"name":"Other.xla","fullName":"/a/Other.xla","installed":true},)"
                              R"({"name":"RV-SHEET.XLA","fullName":"/b/RV-SHEET.XLA","installed":true}]})";
    auto application = StartSpreadsheet(profile);
    EXPECT_EQ(RemoveAddIn(*application).addIns, 2);
    auto after = app();
    ASSERT_EQ(after.AddIns().Count(), 3);
    // Each entry is checked by index, so a second uninstall of entry 1 would not pass for entry 3.
    EXPECT_FALSE(after.AddIns().Item(1).Installed());
    EXPECT_TRUE(after.AddIns().Item(2).Installed());
    EXPECT_FALSE(after.AddIns().Item(3).Installed());
    // Confirms that entry 3 is the /b entry and not a copy of entry 1.
    EXPECT_EQ(after.AddIns().Item(3).FullName(), "/b/RV-SHEET.XLA");
}

TEST_F(RemovalTest, NothingToRemoveLeavesTheProfileAsItWas) {
    {
        auto application = app();
        // Leaves a profile holding one plain bar and no add-ins.
        application.CommandBars().Add("Standard");
    }
    std::ifstream before(profile);
    // The bytes are read before the run, to compare afterwards.
    const std::string text((std::istreambuf_iterator<char>(before)), {});
    auto application = StartSpreadsheet(profile);
    const auto removed = RemoveAddIn(*application);
    EXPECT_EQ(removed.commandBars + removed.addIns, 0);
    std::ifstream afterFile(profile);
    // A byte-for-byte match shows the profile was not written at all, not just that it holds the
    // same data.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(afterFile)), {}), text);
}

// A profile of 3,000 command bars, a third of them the add-in's: every one of
// them goes and every other bar stays. How long it takes is measured by
// bench_xlaclean, not here.
TEST_F(RemovalTest, ThreeThousandBarsAreCleaned) {
    std::filesystem::create_directories(profile.parent_path());
    std::string text = R"({"commandBars":[)";
    for (int i = 0; i < 3000; ++i) {
        // i % 3 == 0 picks 0, 3, ... 2997: 1000 add-in bars; the other 2000 are named "Bar i".
        const std::string name = i % 3 == 0 ? "QUILM RV-Sheet" : "Bar " + std::to_string(i);
        // A comma goes before every entry but the first; each bar carries one control.
        text += (i ? "," : "") + std::string(R"({"name":")") + name + R"(","controls":[{"caption":"c"}]})";
    }
    // One installed add-in, so the add-in count is 1.
    text += R"(],"addIns":[{"name":"RV-SHEET.XLA","fullName":"/x/RV-SHEET.XLA","installed":true}]})";
    std::ofstream(profile) << text;
    auto application = StartSpreadsheet(profile);
    const auto removed = RemoveAddIn(*application);
    EXPECT_EQ(removed.commandBars, 1000);
    EXPECT_EQ(removed.addIns, 1);
    auto after = app();
    EXPECT_EQ(after.CommandBars().Count(), 2000);
    // Index 0 was an add-in bar, so the first bar left is "Bar 1".
    EXPECT_EQ(after.CommandBars().Item(1).Name(), "Bar 1");
    EXPECT_FALSE(after.AddIns().Item("RV-SHEET.XLA").Installed());
}

struct RemoverWindowTest : RemovalTest {
    // Records what the window tells the user instead of showing message boxes.
    testing_support::ScriptedPrompter prompter;

    // The removal is started by the window's first paint and ends with accept(), which emits
    // finished; five seconds without it fails the test.
    void runWindow(RemoverWindow& window) {
        QSignalSpy finished(&window, &QDialog::finished);
        window.show();
        ASSERT_TRUE(finished.wait(5000));
    }
};

TEST_F(RemoverWindowTest, RemovesOnceAfterFirstPaintAndCloses) {
    {
        auto application = app();
        application.CommandBars().Add("QUILM RV-Sheet");
    }
    RemoverWindow window(prompter, profile);
    EXPECT_EQ(window.windowTitle(), "RV-Sheet additionals remove");
    runWindow(window);
    // The window may be painted more than once, yet the removal runs once.
    EXPECT_EQ(window.removalRuns(), 1);
    EXPECT_FALSE(window.isVisible());
    // A fresh handle sees no bars left in the profile.
    EXPECT_TRUE(barNames().empty());
    // The window is gone at once, so what it removed is said.
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Removed the command bar \"QUILM RV-Sheet\"."});
}

TEST_F(RemoverWindowTest, SaysWhatWasRemovedAndNothingWhenNothingWas) {
    const auto addIn = addInFile("RV-SHEET.XLA");
    {
        auto application = app();
        application.CommandBars().Add("QUILM RV-Sheet");
        application.AddIns().Add(addIn).SetInstalled(true);
    }
    RemoverWindow window(prompter, profile);
    runWindow(window);
    EXPECT_EQ(prompter.texts(),
              std::vector<std::string>{"Removed the command bar \"QUILM RV-Sheet\" and the add-in RV-SHEET.XLA "
                                       "(uninstalled; the file stays on disk)."});
    // The second window sees no bar and no installed add-in, so its summary is empty and nothing
    // is said.
    prompter.prompts.clear();
    RemoverWindow again(prompter, profile);
    runWindow(again);
    EXPECT_TRUE(prompter.prompts.empty());
}

// Icon 136 is shipped with the program and is the window's icon.
TEST_F(RemoverWindowTest, TheWindowCarriesIcon136) {
    RemoverWindow window(prompter, profile);
    ASSERT_FALSE(window.windowIcon().isNull());
    const QImage shipped(XLACLEAN_ICON);
    ASSERT_FALSE(shipped.isNull());
    // Both images are compared at the shipped size in ARGB32, so a difference in pixel format
    // alone does not fail the test.
    EXPECT_EQ(window.windowIcon().pixmap(shipped.size()).toImage().convertToFormat(QImage::Format_ARGB32),
              shipped.convertToFormat(QImage::Format_ARGB32));
}

// "--help" and arguments it does not know print the usage and change nothing.
TEST_F(RemovalTest, HelpAndUnknownArgumentsPrintUsageAndRemoveNothing) {
    const auto addIn = addInFile("RV-SHEET.XLA");
    {
        auto application = app();
        application.CommandBars().Add("QUILM RV-Sheet");
        application.AddIns().Add(addIn).SetInstalled(true);
    }
    // Reads the whole profile as text, to show no case changed it.
    const auto read = [&] {
        std::ifstream in(profile);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string before = read();
    struct Case {
        QStringList args;
        int status;
        // Empty for --help, which refuses nothing.
        const char* refused;  // the argument the error names
    };
    // A lone --help exits 0; an unknown option or a bare word exits 2 naming it; "--help x" exits
    // 2 naming x, not --help.
    for (const Case& c : {Case{{"--help"}, 0, ""}, Case{{"--bogus"}, 2, "--bogus"}, Case{{"now"}, 2, "now"},
                          Case{{"--help", "x"}, 2, "x"}}) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the program at this test's profile.
        env.insert("RV_SHEET_PROFILE", QString::fromStdString(profile.string()));
        // With a platform set, main's display check passes without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(XLACLEAN_PATH, c.args);
        ASSERT_TRUE(program.waitForFinished(10000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status) << c.args.join(' ').toStdString();
        // The usage goes to standard output after --help and to standard error with a refusal.
        const QString usage = c.status == 0 ? program.readAllStandardOutput() : program.readAllStandardError();
        EXPECT_TRUE(usage.contains("Usage: xlaclean")) << usage.toStdString();
        if (c.status != 0) {
            EXPECT_TRUE(usage.contains(QString("unknown argument '") + c.refused + "'")) << usage.toStdString();
        }
        EXPECT_EQ(read(), before) << c.args.join(' ').toStdString();
    }
    // The bar written before the loop is still there after every case.
    EXPECT_EQ(barNames(), std::vector<std::string>{"QUILM RV-Sheet"});
}

TEST_F(RemoverWindowTest, UnreadableProfileIsNamedAndTheWindowCloses) {
    std::filesystem::create_directories(profile.parent_path());
    // Not valid JSON, so starting the spreadsheet application fails.
    std::ofstream(profile) << "{ not json";
    RemoverWindow window(prompter, profile);
    // The window still closes after the error, through accept().
    runWindow(window);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_NE(prompter.prompts[0].text.find("Couldn't start the spreadsheet application."), std::string::npos);
    // The message names the profile that could not be read.
    EXPECT_NE(prompter.prompts[0].text.find(profile.string()), std::string::npos);
}

TEST_F(RemoverWindowTest, AFifoInPlaceOfTheProfileIsReportedWithoutWaiting) {
    std::filesystem::create_directories(profile.parent_path());
    // A named pipe at the profile's path: opening it to read would block until a writer came, so
    // the test expects a report within the five seconds instead.
    ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
    RemoverWindow window(prompter, profile);
    runWindow(window);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_NE(prompter.prompts[0].text.find("FIFO"), std::string::npos) << prompter.prompts[0].text;
}

} // namespace
} // namespace xlaclean
