// Two programs changing the shared application profile at once lose nothing
// and never leave a damaged file.
#include "platform/sheet/Application.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace sheet;

TEST(ApplicationProfile, TwoWritersAtOnceKeepEveryChange) {
    testing_support::TempFolder dir;
    const std::string profile = dir.file("cfg/rvbench/sheet-application.json");
    {
        Application app{ApplicationOptions{profile, "16.0"}};
        for (const char* name : {"First", "Second"}) {
            CommandBar bar = app.CommandBars().Add(name);
            for (int i = 0; i < 20; ++i) bar.Controls().Add();
        }
    }
    constexpr int kChanges = 20;
    std::vector<pid_t> children;
    // Each child rewrites 20 tooltips of its own bar through the same profile file at the same
    // time as the other; a change lost between the two would show up as a wrong tooltip below.
    for (const char* name : {"First", "Second"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // In the child, any exception becomes exit status 1, and _exit ends it without returning
        // into the test framework.
        if (pid == 0) {
            int status = 0;
            try {
                Application app{ApplicationOptions{profile, "16.0"}};
                CommandBarControls controls = app.CommandBars().Item(name).Controls();
                for (int i = 1; i <= kChanges; ++i) controls.Item(i).SetToolTipText(std::string(name) + std::to_string(i));
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A new Application reads the final file as the two children left it.
    Application app{ApplicationOptions{profile, "16.0"}};
    for (const char* name : {"First", "Second"}) {
        CommandBarControls controls = app.CommandBars().Item(name).Controls();
        for (int i = 1; i <= kChanges; ++i) EXPECT_EQ(controls.Item(i).ToolTipText(), std::string(name) + std::to_string(i));
    }
    // No temporary file is left behind.
    int files = 0;
    // Only the profile and its lock may remain in the folder; a leftover ".tmp" file fails the
    // check.
    for (const auto& e : std::filesystem::directory_iterator(dir.file("cfg/rvbench"))) {
        ++files;
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
    EXPECT_EQ(files, 2);  // the profile and its lock
}

TEST(ApplicationProfile, DefaultFileFollowsTheConfigurationFolder) {
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-x", 1);
    ::unsetenv("RV_SHEET_PROFILE");
    EXPECT_EQ(ApplicationStore::DefaultFile(), "/tmp/cfg-x/rvbench/sheet-application.json");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(ApplicationStore::DefaultFile(), "/home/u/.config/rvbench/sheet-application.json");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
