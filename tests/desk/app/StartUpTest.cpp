// The built RV-DESK on the simulated bench: it reaches its painted panel
// (stamped by the start-up probe) without loading the libraries only
// saving a workbook, changing a package or shipping need.
#include "support/ProgramInFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using testing_support::ProgramInFolder;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RvdeskStartUp, ThePanelIsPaintedBeforeTheWorkbookZipOrPostgresLibrariesAreLoaded) {
    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.path()};
    ScopedEnv config{"XDG_CONFIG_HOME", home.file("config")};
    ScopedEnv stamp{"RV_STARTUP_STAMP", "1"};
    ScopedEnv traceLoading{"LD_DEBUG", "libs"};
    const std::string log = home.file("log");
    ProgramInFolder rvdesk(RVDESK_PATH, home.path(), {"--simulate"}, log);
    // The probe ends the program once the panel is painted with the meters found.
    for (int waited = 0; waited < 600 && !rvdesk.Ended(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string loaded = Contents(log);
    ASSERT_TRUE(rvdesk.Ended()) << "no painted panel within a minute";
    EXPECT_EQ(rvdesk.Wait(), 0);
    ASSERT_NE(loaded.find("startup-stamp "), std::string::npos) << "ended before its panel was painted:\n"
                                                               << loaded.substr(loaded.size() > 4000 ? loaded.size() - 4000 : 0);
    EXPECT_NE(loaded.find("libQt6Widgets"), std::string::npos) << "the loader's trace is missing";
    for (const char* library : {"libxlsxwriter", "libzip", "libpq", "libcrypto"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " is loaded at start";
}

// The start-up benchmark builds what this list names in a plain Qt program;
// a list missing the panel's widgets would make that comparison meaningless.
TEST(RvdeskStartUp, WritesTheWidgetsItsPaintedPanelShowed) {
    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.path()};
    ScopedEnv config{"XDG_CONFIG_HOME", home.file("config")};
    ScopedEnv stamp{"RV_STARTUP_STAMP", "1"};
    const std::string widgets = home.file("widgets.json");
    ScopedEnv list{"RV_STARTUP_WIDGETS", widgets};
    ProgramInFolder rvdesk(RVDESK_PATH, home.path(), {"--simulate"}, home.file("log"));
    for (int waited = 0; waited < 600 && !rvdesk.Ended(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(rvdesk.Ended()) << "no painted panel within a minute";
    EXPECT_EQ(rvdesk.Wait(), 0) << Contents(home.file("log"));
    const std::string tree = Contents(widgets);
    for (const char* shown : {
             R"("kind": "menubar")", R"("kind": "toolbar")", R"("Set Device")",  // the bars and their items
             R"("text": "TCOUPL")",                                                // a function button
             R"("RV-7320-USBTMC-SIM20001")",                                       // a meter the search found
             R"("text": "Function : DCV")", R"("px": 40)",                          // the display and its reading
         })
        EXPECT_NE(tree.find(shown), std::string::npos) << shown << " is missing from\n" << tree;
    // Only what was visible: the rows of the second to fourth meter are hidden.
    EXPECT_EQ(tree.find("Multimeter Device -- 2"), std::string::npos);
}

} // namespace
