/*
 * Checks where the desk program finds its folders. The system data folder comes from
 * RV_SYSTEM_DIR, or else from share/rvdesk beside the running test program, and RV_DESK.ini is the
 * language file inside it. The common documents folder is chosen by precedence among three
 * environment variables. Each case sets its variables through ScopedEnv objects that live only for
 * their block.
 */
#include "desk/app/Folders.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using testing_support::ScopedEnv;

TEST(Folders, SystemDirectoryComesFromTheEnvironmentFirst) {
    ScopedEnv dir("RV_SYSTEM_DIR", "/opt/bench/data/");
    // The trailing slash in the variable is dropped, both in the folder itself and in the file
    // path built from it.
    EXPECT_EQ(desk::WindowsDirectory(), "/opt/bench/data");
    EXPECT_EQ(desk::LanguageFilePath(), "/opt/bench/data/RV_DESK.ini");
}

TEST(Folders, SystemDirectoryIsTheDataFolderBesideTheProgram) {
    // This case checks the fallback, which needs the build layout of bin/ with share/rvdesk beside
    // it, so it is only meaningful in the built tree.
    ScopedEnv empty("RV_SYSTEM_DIR", "");  // empty counts as not set
    // The build puts the test programs in bin/ and the data in share/rvdesk/ beside it.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path expected = program.parent_path() / ".." / "share" / "rvdesk";
    ASSERT_TRUE(std::filesystem::is_directory(expected)) << expected;
    EXPECT_EQ(desk::WindowsDirectory(), expected.string());
    EXPECT_TRUE(std::filesystem::is_regular_file(desk::LanguageFilePath()));
}

struct DocsCase {
    const char* name;
    std::optional<std::string> common, xdg, home;
    const char* expected;
};

// The order is RV_COMMON_DOCS, then XDG_DOCUMENTS_DIR, then HOME with Documents appended. An empty
// value is passed over like an unset one, and a trailing slash on HOME does not double the
// separator.
TEST(Folders, CommonDocumentsFolderByPrecedence) {
    const DocsCase cases[] = {
        {"common wins", "/srv/common/", "/home/u/Docs", "/home/u", "/srv/common"},
        {"xdg next", std::nullopt, "/home/u/Docs", "/home/u", "/home/u/Docs"},
        {"empty values are skipped", "", "", "/home/u/", "/home/u/Documents"},
        {"home last", std::nullopt, std::nullopt, "/home/u", "/home/u/Documents"},
    };
    // All three variables are set anew for each case, so nothing from one row carries over to the
    // next.
    for (const auto& c : cases) {
        ScopedEnv common("RV_COMMON_DOCS", c.common);
        ScopedEnv xdg("XDG_DOCUMENTS_DIR", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(desk::CommonDocumentsFolder(), c.expected) << c.name;
    }
}

} // namespace
