// The shared application profile as a file: a held lock is waited for a
// bounded time and its holder named; the file is written compact, never past
// what the programs read, and keeps the fields this version does not know.
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/FileLock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace sheet;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes so the exact written text can be compared.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ProfileFile : ::testing::Test {
    testing_support::TempFolder dir;
    fs::path profile = dir.file("sheet-application.json");
    // The wait for a held lock can be set per test; it defaults to 10 seconds.
    Application app(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        ApplicationOptions options{profile, "16.0"};
        options.profileLockWait = wait;
        return Application(options);
    }
};

TEST_F(ProfileFile, AHeldLockIsWaitedForABoundedTimeAndItsHolderNamed) {
    // The lock file is the profile path plus ".lock"; this process holds it for the whole test.
    FileLock held(profile.string() + ".lock");
    ASSERT_TRUE(held.Lock(nullptr));
    Application application = app(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    try {
        application.CommandBars().Add("Mine");
        ADD_FAILURE() << "changed the profile while another program held it";
    } catch (const AutomationError& e) {
        // The error names the holding program and its pid, here this test process.
        EXPECT_NE(e.description().find("held by test_sheet (pid " + std::to_string(::getpid()) + ")"),
                  std::string::npos)
            << e.description();
        // The 300 ms wait appears in the message as 0.3 s.
        EXPECT_NE(e.description().find("for more than 0.3 s"), std::string::npos) << e.description();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The profile file is never created while another process holds the lock.
    EXPECT_FALSE(fs::exists(profile));
}

TEST_F(ProfileFile, FieldsOfOtherProgramsAreKeptAndTheFileIsCompact) {
    // "theme", "colour", "icon" and "version" are fields the model does not use; writing back must
    // keep them.
    std::ofstream(profile) << R"({
        "theme": "dark",
        "commandBars": [ { "name": "Bar", "colour": 5,
                           "controls": [ { "caption": "c", "icon": 7 } ] } ],
        "addIns": [ { "name": "x.xla", "fullName": "/x.xla", "installed": false, "version": "2" } ]
    })";
    Application application = app();
    application.CommandBars().Item("Bar").SetVisible(false);
    application.AddIns().Item("x.xla").SetInstalled(true);
    const std::string text = contents(profile);
    // Each kept field is looked for in compact form, with no space after the colon.
    for (const char* kept : {R"("theme":"dark")", R"("colour":5)", R"("icon":7)", R"("version":"2")"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost: " << text;
    // The whole profile is written on one line.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_FALSE(application.CommandBars().Item("Bar").Visible());
    EXPECT_EQ(application.CommandBars().Item("Bar").Controls().Item(1).Caption(), "c");
}

TEST_F(ProfileFile, AnIndentedProfileShrinksWhenWrittenBack) {
    // An indented profile of about 2 MB (as earlier versions wrote it).
    std::string text = "{\n    \"commandBars\": [\n";
    // 6000 bars, each padded with 250 spaces, make about 2 MB of indented text.
    for (int i = 0; i < 6000; ++i)
        text += std::string(i ? ",\n" : "") + "        {\n            \"name\": \"Bar " + std::to_string(i) +
                "\",\n            \"controls\": [\n" + std::string(250, ' ') + "]\n        }";
    text += "\n    ],\n    \"addIns\": []\n}\n";
    std::ofstream(profile) << text;
    Application application = app();
    application.CommandBars().Add("One more");
    // After one change the compact rewrite is under a quarter of the indented size.
    EXPECT_LT(fs::file_size(profile), text.size() / 4);

    EXPECT_EQ(application.CommandBars().Count(), 6001);
}

TEST_F(ProfileFile, AChangePastWhatTheProgramsReadIsRefusedAndTheFileStays) {
    Application application = app();
    application.CommandBars().Add("Bar").Controls().Add("first");
    const std::string before = contents(profile);
    try {
        // A caption of kMaxProfileBytes characters alone pushes the profile past the size limit.
        application.CommandBars().Item("Bar").Controls().Add(std::string(kMaxProfileBytes, 'x'));
        ADD_FAILURE() << "wrote a profile the programs would refuse";
    } catch (const AutomationError& e) {
        EXPECT_NE(e.description().find("more than the"), std::string::npos) << e.description();
    }
    // The refused change leaves the file identical byte for byte, and only the first control
    // remains.
    EXPECT_EQ(contents(profile), before);
    EXPECT_EQ(application.CommandBars().Item("Bar").Controls().Count(), 1);
}

} // namespace
