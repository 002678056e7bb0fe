/*
 * Covers the panel's language texts. GetText looks an id up in the section named by
 * SetLanguageName, inside RV_DESK.ini in the system folder, and falls back to the caller's default
 * when the file, the section or the key is missing. The chosen language is shared state, so the
 * fixture clears it around each test and points RV_SYSTEM_DIR at a fresh temporary folder. The
 * file is parsed once and read again only when it changes, which LanguageFileParseCount makes
 * visible. The tests also cover legacy Chinese sections returned as UTF-8, length limits, FillText
 * markers and the prompts of CheckLanguageFile.
 */
#include "desk/app/Folders.h"
#include "desk/app/LanguageFileCheck.h"
#include "desk/app/LanguageText.h"
#include "support/ScopedEnv.h"
#include "platform/profile/Encoding.h"
#include "support/TempFolder.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using testing_support::ScopedEnv;
using testing_support::ScriptedPrompter;
using testing_support::TempFolder;

// Each test gets its own data folder and starts with no language chosen.
class LanguageTexts : public testing::Test {
protected:
    // The language name lives outside any test object, so clearing it on both sides keeps one
    // test's choice out of the next.
    void SetUp() override { desk::SetLanguageName(""); }
    void TearDown() override { desk::SetLanguageName(""); }

    void InstallLanguageFile(std::string_view bytes) { folder.write("RV_DESK.ini", bytes); }

    TempFolder folder;
    // This member is declared after folder, so it is built once the folder exists and can take the
    // folder's path.
    ScopedEnv systemDir{"RV_SYSTEM_DIR", folder.path()};
};

// A language file of 100,000 sections (a planted or runaway one) is read
// in time linear in its size: the first section of a name wins, any letter
// case, and the look-ups stay right. Read quadratically it took seconds of
// CPU before the panel showed.
TEST_F(LanguageTexts, AHundredThousandSectionsAreReadInLinearTime) {
    std::string file;
    // Each section here is about 24 bytes, for example "[Lang99999]\r\n22=T99999\r\n", so 100,000
    // of them fit the 4 MiB reserved.
    file.reserve(4 << 20);
    for (int i = 0; i < 100000; ++i) file += "[Lang" + std::to_string(i) + "]\r\n22=T" + std::to_string(i) + "\r\n";
    // LANG7 differs from Lang7 only in letter case and comes later, so a lookup of "lang7" must
    // find T7 and not this text.
    file += "[LANG7]\r\n22=second of its name\r\n[English(U.S)]\r\n22=Go\r\n";
    InstallLanguageFile(file);
    // Processor time, not wall time: a loaded machine does not make it fail.
    timespec before {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    // The name is given in lower case, and it still matches Lang7.
    desk::SetLanguageName("lang7");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "T7");
    desk::SetLanguageName("Lang99999");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "T99999");
    desk::SetLanguageName("English(U.S)");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Go");
    timespec after {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    // CPU seconds are joined from the whole and nanosecond parts. Three seconds is far above a
    // linear read of this file.
    EXPECT_LT(after.tv_sec - before.tv_sec + (after.tv_nsec - before.tv_nsec) / 1e9, 3.0);
}

// No file is installed in this test's fresh folder.
TEST_F(LanguageTexts, MissingFileGivesTheEnglishDefault) {
    desk::SetLanguageName("English(U.S)");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Run Start");
}

// SetUp left the language name empty, so even a file with the key gives the default.
TEST_F(LanguageTexts, NoLanguageChosenGivesTheDefault) {
    InstallLanguageFile("[English(U.S)]\n22=Translated\n");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Run Start");
}

TEST_F(LanguageTexts, MissingSectionGivesTheDefault) {
    InstallLanguageFile("[English(U.S)]\n22=Translated\n");
    desk::SetLanguageName("Chinese(Traditional)");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Run Start");
}

// A key that is present with an empty value gives an empty text, not the default.
TEST_F(LanguageTexts, PresentEmptyKeyGivesAnEmptyText) {
    InstallLanguageFile("[English(U.S)]\r\n1000=\r\n");
    desk::SetLanguageName("English(U.S)");
    EXPECT_EQ(desk::GetText("1000", "No Device Connected"), "");
}

TEST_F(LanguageTexts, ASectionWithOneKeyChangesOnlyThatText) {
    InstallLanguageFile("[English(U.S)]\r\n22=Go\r\n");
    desk::SetLanguageName("English(U.S)");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Go");
    EXPECT_EQ(desk::GetText("23", "Run Stop"), "Run Stop");
    EXPECT_EQ(desk::GetText("02", "Reading manager"), "Reading manager");
    // Ids are compared as text, so a leading zero makes a different id.
    EXPECT_EQ(desk::GetText("2", "Reading manager"), "Reading manager");  // "2" is not "02"
}

TEST_F(LanguageTexts, SwitchingTheLanguageTakesEffectAtTheNextLookUp) {
    InstallLanguageFile("[English(U.S)]\n00=Setting\n[Mine]\n00=Mine's setting\n");
    desk::SetLanguageName("English(U.S)");
    EXPECT_EQ(desk::GetText("00", "?"), "Setting");
    desk::SetLanguageName("Mine");
    EXPECT_EQ(desk::LanguageName(), "Mine");
    EXPECT_EQ(desk::GetText("00", "?"), "Mine's setting");
}

TEST_F(LanguageTexts, LegacyChineseSectionsComeBackAsUtf8) {
    const char* fixtures = std::getenv("RV_TEST_FIXTURES");
    // The fixture folder comes from the environment and must be set for this test.
    ASSERT_NE(fixtures, nullptr);
    std::filesystem::copy_file(std::string(fixtures) + "/profile/legacy-chinese.ini", folder.file("RV_DESK.ini"));
    struct Case {
        const char* language;
        const char* id;
        const char* expected;
    };
    const Case cases[] = {
        {"Chinese(Traditional)", "00", "設定"},
        {"Chinese(Traditional)", "01", "功能設定"},
        {"Chinese(Traditional)", "22", "開始"},
        // E5 A1 A4 40 reads as UTF-8 too ("塤@"), but its section is Big5.
        {"Chinese(Traditional)", "05", "憛一"},
        {"Chinese(Simplify)", "01", "功能设置"},
        {"Chinese(Simplify)", "22", "开始"},
        {"English(U.S)", "22", "Run Start"},
    };
    for (const auto& c : cases) {
        desk::SetLanguageName(c.language);
        EXPECT_EQ(desk::GetText(c.id, "?"), c.expected) << c.language << " " << c.id;
    }
}

TEST_F(LanguageTexts, UnicodeSectionsAreNotReDecoded) {
    // A file that starts with the UTF-8 byte-order mark is taken as Unicode, so its text is
    // returned as written and not converted a second time.
    InstallLanguageFile("\xEF\xBB\xBF[Chinese(Traditional)]\n22=開始\n");
    desk::SetLanguageName("Chinese(Traditional)");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "開始");
}

TEST_F(LanguageTexts, LongTextsAreHeldWholeUpToTheLimitAndCutSafelyBeyond) {
    // "開" in Big5 is B6 7D; 3000 of them are 6000 bytes of UTF-8.
    std::string big5;
    for (int i = 0; i < 3000; ++i) big5 += "\xB6\x7D";
    // Three texts are set up: one exactly at 4095 bytes, one of 6000 ASCII bytes, and one whose
    // 6000 bytes of UTF-8 only appear after conversion.
    InstallLanguageFile("[English(U.S)]\n1000=" + std::string(4095, 'x') + "\n1001=" + std::string(6000, 'y') +
                        "\n[Chinese(Traditional)]\n1000=" + big5 + "\n");
    desk::SetLanguageName("English(U.S)");
    EXPECT_EQ(desk::GetText("1000", "?"), std::string(4095, 'x'));
    // The ASCII text is cut to the same 4095-byte limit.
    EXPECT_EQ(desk::GetText("1001", "?"), std::string(4095, 'y'));

    // The converted text is over the limit, and it must be cut at a character boundary so that the
    // result stays valid UTF-8.
    desk::SetLanguageName("Chinese(Traditional)");
    const std::string text = desk::GetText("1000", "?");
    EXPECT_EQ(text.size(), 4095u);  // 1365 whole characters of three bytes
    EXPECT_TRUE(profile::IsValidUtf8(text));
    EXPECT_TRUE(text.starts_with("開開"));
}

TEST_F(LanguageTexts, TheFileIsParsedOnceForManyLookUps) {
    InstallLanguageFile("[English(U.S)]\n22=Go\n23=Halt\n");
    desk::SetLanguageName("English(U.S)");
    // The counter is read after the language is set, so only parses caused by the lookups below
    // are counted.
    const std::size_t before = desk::LanguageFileParseCount();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(desk::GetText("22", "Run Start"), "Go");
        EXPECT_EQ(desk::GetText("23", "Run Stop"), "Halt");
        EXPECT_EQ(desk::GetText("24", "none"), "none");
    }
    // That is 150 lookups, hits and misses alike, served by one parse.
    EXPECT_EQ(desk::LanguageFileParseCount(), before + 1);
}

TEST_F(LanguageTexts, AChangedFileIsReadAgain) {
    // The language is chosen before the file exists, so the first lookup is the first read of the
    // file.
    desk::SetLanguageName("English(U.S)");
    InstallLanguageFile("[English(U.S)]\n22=Go\n");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Go");
    const std::size_t afterFirst = desk::LanguageFileParseCount();

    // Rewritten in place with the same size, at once: the timestamps may not
    // move, the bytes do.
    InstallLanguageFile("[English(U.S)]\n22=Up\n");
    // A change is caught even when size and timestamps may be equal, which means the bytes
    // themselves take part in the check.
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Up");
    // Replaced by another file.
    folder.write("next.ini", "[English(U.S)]\n22=Started\n");
    std::filesystem::rename(folder.file("next.ini"), folder.file("RV_DESK.ini"));
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Started");
    // One parse for each of the two changes and none more.
    EXPECT_EQ(desk::LanguageFileParseCount(), afterFirst + 2);
    // Removed: the defaults again.
    std::filesystem::remove(folder.file("RV_DESK.ini"));
    // Once the file is gone the cached texts are not served, and the defaults return.
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Run Start");
}

TEST_F(LanguageTexts, AnOldFileIsJudgedByItsStamp) {
    InstallLanguageFile("[English(U.S)]\n22=Go\n");
    // An hour old: past any timestamp granularity, so the stamp alone decides.
    const auto old = std::filesystem::last_write_time(folder.file("RV_DESK.ini")) - std::chrono::hours(1);
    // The write time is moved an hour back, so later checks cannot depend on a clock tick close to
    // the write.
    std::filesystem::last_write_time(folder.file("RV_DESK.ini"), old);
    desk::SetLanguageName("English(U.S)");
    const std::size_t before = desk::LanguageFileParseCount();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(desk::GetText("22", "Run Start"), "Go");
    // An unchanged old file is parsed once for 20 lookups.
    EXPECT_EQ(desk::LanguageFileParseCount(), before + 1);
    // A same-size rewrite dated back to the same second still moves the
    // nanoseconds or the change time.
    InstallLanguageFile("[English(U.S)]\n22=Up\n");
    // The second write is dated 1 ms after the old stamp, so the change shows only below whole
    // seconds or in the change time.
    std::filesystem::last_write_time(folder.file("RV_DESK.ini"), old + std::chrono::milliseconds(1));
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Up");
}

TEST_F(LanguageTexts, AFifoInPlaceOfTheFileNeverBlocks) {
    // A FIFO sits where the file should be. Neither GetText nor CheckLanguageFile may wait on it,
    // and the check does not accept it as a language file.
    ASSERT_EQ(::mkfifo(folder.file("RV_DESK.ini").c_str(), 0644), 0);
    desk::SetLanguageName("English(U.S)");
    // A blocking open would wait here for a writer that never comes; the
    // test's own time-out would be the only end.
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Run Start");
    ScriptedPrompter prompter;
    EXPECT_FALSE(desk::CheckLanguageFile(prompter));
}

TEST_F(LanguageTexts, AnOversizedFileGivesTheDefaults) {
    std::string big = "[English(U.S)]\n22=Go\n";
    // A comment line of kMaxLanguageFileBytes pushes the file past the limit, so the whole file is
    // ignored, including the valid key before that line.
    big += "; " + std::string(desk::kMaxLanguageFileBytes, 'x') + "\n";
    InstallLanguageFile(big);
    desk::SetLanguageName("English(U.S)");
    EXPECT_EQ(desk::GetText("22", "Run Start"), "Run Start");
}

// Translations put the inserted names where their grammar wants them.
TEST(FillText, PutsEachArgumentAtItsMarker) {
    struct Case {
        const char* text;
        std::vector<std::string_view> arguments;
        const char* filled;
    };
    const Case cases[] = {
        {"%1 is saved by %2.", {"A", "B"}, "A is saved by B."},
        {"%2 å·²ç± %1", {"A", "B"}, "B å·²ç± A"},  // order changed
        {"%1 and %1", {"x"}, "x and x"},
        {"%1 of %3", {"a"}, "a of %3"},                 // no argument: the marker stays
        {"100% sure, %0 %", {"a"}, "100% sure, %0 %"},  // not markers
        {"%1", {"%2"}, "%2"},                           // arguments are not filled again
        {"%1%2", {"", "b"}, "b"},
        {"", {"a"}, ""},
    };
    // FillText takes its arguments as a braced list, so the switch builds a list of one or two
    // from each case's vector. A case with any other count would leave filled empty.
    for (const Case& c : cases) {
        std::string filled;
        switch (c.arguments.size()) {
        case 1: filled = desk::FillText(c.text, {c.arguments[0]}); break;
        case 2: filled = desk::FillText(c.text, {c.arguments[0], c.arguments[1]}); break;
        }
        EXPECT_EQ(filled, c.filled) << c.text;
    }
}

// The language file the build installs carries every text of the panel.
TEST(ShippedLanguageFile, HoldsThePanelTextsInEnglish) {
    // No fixture is used here, so the check runs against the file the build installed, found
    // through the program's own data folder.
    ScriptedPrompter prompter;
    ASSERT_TRUE(desk::CheckLanguageFile(prompter)) << desk::LanguageFilePath();
    struct Text {
        const char* id;
        const char* english;
    };
    const Text texts[] = {
        {"00", "Setting"},          {"01", "Setting Device"},    {"02", "Reading manager"},
        {"03", "Setting Scan"},     {"05", "Refresh"},           {"10", "Record"},
        {"11", "View Record"},      {"12", "Chart Record"},      {"20", "Operation"},
        {"21", "Multiple Readings"}, {"22", "Run Start"},        {"23", "Run Stop"},
        {"30", "Tool"},             {"31", "Command Control"},   {"40", "Help"},
        {"41", "About"},            {"51", "Division"},          {"52", "Offset"},
        {"53", "Reading Speed"},    {"54", "Dots"},              {"61", "START"},
        {"62", "STOP"},             {"63", "Set Device"},        {"1000", "No Device Connected"},
        {"1001", "Check Device Connection"}, {"1002", "Select Device"}, {"1003", "Select Device First"},
    };
    desk::SetLanguageName("English(U.S)");
    for (const auto& t : texts) EXPECT_EQ(desk::GetText(t.id, "<not in the file>"), t.english) << t.id;
    // This test has no fixture to clear the shared language name, so it resets the name itself.
    desk::SetLanguageName("");
}

// This reuses the temporary folder and cleared language, so each check starts with an empty
// folder.
class LanguageFileCheck : public LanguageTexts {};

TEST_F(LanguageFileCheck, MissingFileIsReportedOnceAsAnError) {
    ScriptedPrompter prompter;
    EXPECT_FALSE(desk::CheckLanguageFile(prompter));
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text,
              "You lost the important file: RV-DESK.ini , Please reinstall.\n the application. Otherwise, the "
              "application can't support other \nlanguages except English.");
    EXPECT_EQ(prompter.prompts[0].caption, "Error");
    EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Error);
    EXPECT_EQ(prompter.prompts[0].buttons, ui::PromptButtons::Ok);
    // A failed check leaves no language chosen.
    EXPECT_EQ(desk::LanguageName(), "");
}

TEST_F(LanguageFileCheck, PresentFileIsNotMentioned) {
    // An empty file still counts as present and raises no prompt.
    InstallLanguageFile("");
    ScriptedPrompter prompter;
    EXPECT_TRUE(desk::CheckLanguageFile(prompter));
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(LanguageFileCheck, AFolderOfThatNameIsNoLanguageFile) {
    // A directory with the file's name is rejected and reported with one prompt.
    std::filesystem::create_directory(folder.file("RV_DESK.ini"));
    ScriptedPrompter prompter;
    EXPECT_FALSE(desk::CheckLanguageFile(prompter));
    EXPECT_EQ(prompter.prompts.size(), 1u);
}

} // namespace
