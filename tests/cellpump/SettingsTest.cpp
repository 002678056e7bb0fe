// Settings, language texts, version and toolbar set-up, driven by name.
#include "CellPumpFixture.h"

namespace cellpump_test {
namespace {

using SettingsTest = CellPumpTest;

// The list names English and one other, yet the count is 1 and index 1 gives the second name, so
// the count leaves out the English entry that index 0 returns.
TEST_F(SettingsTest, LanguageListCountsFromTheInformationSection) {
    writeSettings("[Information]\r\nLanguage=English(U.S),Chinese(Traditional)\r\n"
                  "[Chinese(Traditional)]\r\n22=\xe9\x80\xa3\xe6\x8e\xa5\r\n");
    EXPECT_EQ(call("GetLanguageCount").ToInteger(), 1);
    EXPECT_EQ(call("GetLanguage", {I(1)}).ToText(), "Chinese(Traditional)");
    call("SetLanguage", {I(1)});
    EXPECT_EQ(call("GetIdText", {T("22")}).ToText(), "\xe9\x80\xa3\xe6\x8e\xa5");
    // A text the language lacks comes back as its id.
    EXPECT_EQ(call("GetIdText", {T("23")}).ToText(), "23");
    // Index 2 is past the list and throws an automation error rather than prompting.
    EXPECT_THROW(call("GetLanguage", {I(2)}), sheet::AutomationError);
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(SettingsTest, MissingLanguageKeyMeansEnglishOnly) {
    writeSettings("[Information]\r\nInterval=100\r\n");
    // Without a Language key the count is 0, but index 0 still answers English(U.S).
    EXPECT_EQ(call("GetLanguageCount").ToInteger(), 0);
    EXPECT_EQ(call("GetLanguage", {I(0)}).ToText(), "English(U.S)");
}

TEST_F(SettingsTest, MissingFileIsToldOnEveryCall) {
    // No settings file is written in this test, so each of the four calls below prompts again, and
    // the reads return empty text.
    EXPECT_EQ(call("GetLanguageCount").ToInteger(), 0);
    EXPECT_EQ(call("GetIdText", {T("22")}).ToText(), "");
    EXPECT_EQ(call("LoadSetting", {T("Interval"), T("500")}).ToText(), "");
    call("SaveSetting1", {T("Interval"), T("100")});
    ASSERT_EQ(prompter.prompts.size(), 4u);
    for (const auto& prompt : prompter.prompts) {
        EXPECT_EQ(prompt.text, "Loss of important files, please re-install the application.");
        EXPECT_EQ(prompt.caption, "QUILM RV-Sheet");
    }
    // The failed SaveSetting1 does not create the file.
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

TEST_F(SettingsTest, MissingDocumentsFolderIsTold) {
    // RV_COMMON_DOCS points at a path that does not exist, so GetINI returns empty text after one
    // prompt.
    testing_support::ScopedEnv gone("RV_COMMON_DOCS", folder.file("nowhere"));
    EXPECT_EQ(call("GetINI").ToText(), "");
    ASSERT_EQ(prompter.texts(), std::vector<std::string>{"The folder does not exist."});
}

TEST_F(SettingsTest, SaveSettingWritesNineKeysInOrderAndKeepsWindowSizeWhenZero) {
    writeSettings("[Information]\r\nNumPoints=50\r\n");
    auto& run = server->Module().logging;
    // A window size of 0 leaves the file's NumPoints=50 as it is, and the other fields follow it
    // as keys.
    run.windowSize = 0;
    run.readCountLimit = 10;
    run.startRule = 2;
    run.stopRule = 1;
    run.chartMode = 2;
    run.inSheet = true;
    run.interval = 250;
    run.stopOffsets[0] = 1;
    run.stopOffsets[1] = 2.5;
    // SaveSetting appends nine keys in a fixed order. The third stop offset, never set here, is
    // written as 0, and the flag is written as True.
    call("SaveSetting");
    EXPECT_EQ(settingsText(), "[Information]\r\nNumPoints=50\r\nReadPoints=10\r\nBegin=2\r\nTerminating=1\r\n"
                              "Add_Chart=2\r\nIn_Sheet=True\r\nInterval=250\r\nStopTime_HH=1\r\n"
                              "StopTime_NN=2.5\r\nStopTime_SS=0\r\n");
    // LoadSetting returns the stored value as text, or its second argument when the key is absent.
    EXPECT_EQ(call("LoadSetting", {T("Interval"), T("9")}).ToText(), "250");
    EXPECT_EQ(call("LoadSetting", {T("Missing"), T("9")}).ToText(), "9");
}

TEST_F(SettingsTest, SaveSetting1RefusesTextThatWouldAddKeysOrSections) {
    writeSettings("[Information]\r\n");
    call("SaveSetting1", {T("Port"), T("GPIB0::7::INSTR")});
    const std::string before = settingsText();
    // A value with line breaks and a section header in it is refused whole, and nothing of it is
    // written.
    EXPECT_THROW(call("SaveSetting1", {T("Key"), T("x\r\n[Evil]\r\nLanguage=Hacked")}), sheet::AutomationError);
    // Key names holding '=' or written as a section header are refused in the same way.
    EXPECT_THROW(call("SaveSetting1", {T("A=B"), T("1")}), sheet::AutomationError);
    EXPECT_THROW(call("SaveSetting1", {T("[Section]"), T("1")}), sheet::AutomationError);
    // All refused calls throw before writing, so the file still matches the copy taken after the
    // one accepted write.
    EXPECT_EQ(settingsText(), before);
    EXPECT_EQ(call("LoadSetting", {T("Port"), T("")}).ToText(), "GPIB0::7::INSTR");
}

TEST_F(SettingsTest, VersionAndToolbarFromSetApp) {
    // Before SetApp no spreadsheet is known, so the version reads 0.
    EXPECT_EQ(call("GetExlVersion").ToInteger(), 0);
    for (const auto& [version, major] : {std::pair{"11.0", 11}, std::pair{"12.0", 12}, std::pair{"16.0", 16}}) {
        makeSpreadsheet(version);
        put("SetApp", DispatchValue::Object(*spreadsheet));
        // Each fresh spreadsheet reports the major number of its version string, so "16.0" gives
        // 16.
        EXPECT_EQ(call("GetExlVersion").ToInteger(), major) << version;
    }
    auto controls = spreadsheet->CommandBars().Item("QUILM RV-Sheet").Controls();
    EXPECT_EQ(controls.Item(1).ToolTipText(), "About QUILM RV-Sheet");
    EXPECT_EQ(controls.Item(1).OnAction(), "DmmAbout");
    EXPECT_EQ(controls.Item(9).OnAction(), "DmmTimerStop");
    EXPECT_EQ(controls.Item(5).ToolTipText(), "Get Single Reading");
    // The toolbar from the last SetApp has nine controls: 1 to 6 are enabled and 7 to 9 are not.
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(controls.Item(n).Enabled(), n < 7) << n;
}

TEST_F(SettingsTest, DispatchByIdentifierAndTypeChecks) {
    EXPECT_EQ(cellpump::Application::DispatchId("SetTerimnatingUpon"), 0x60030014);
    EXPECT_EQ(cellpump::Application::DispatchId("TCPIPRM"), 0x4003000c);
    // Members can be reached by fixed dispatch id as well as by name. A put through this id is
    // read back through the name WKSESN.
    server->Invoke(0x40030000, {I(42)}, true);
    EXPECT_EQ(server->wkSesn, 42u);
    EXPECT_EQ(server->Invoke("WKSESN").ToInteger(), 42);
    // Sessions are unsigned 32-bit handles.
    put("m_IDNSesn", I(0xF0000001ll));
    EXPECT_EQ(server->Invoke(0x40030007).ToInteger(), 0xF0000001ll);
    // 70000 is refused for m_DevCount with an automation error.
    EXPECT_THROW(put("m_DevCount", I(70000)), sheet::AutomationError);
    // A wrong argument type, an unknown member and a missing argument each throw rather than
    // prompting.
    EXPECT_THROW(call("SetSheet", {DispatchValue::Object(*spreadsheet)}), sheet::AutomationError);
    EXPECT_THROW(call("NoSuchMember"), sheet::AutomationError);
    EXPECT_THROW(call("GetIdText"), sheet::AutomationError);
    // ShowHelp hands the path on unchanged, as the fixture's helpOpened record shows.
    call("ShowHelp", {T("/usr/share/doc/rvbench/help.html")});
    EXPECT_EQ(helpOpened, std::vector<std::string>{"/usr/share/doc/rvbench/help.html"});
}

} // namespace
} // namespace cellpump_test
