// A failed burst of readings told in a Chinese interface: the condition is
// named in the user's language, not in English and not as a status number.
#include "RecordViewSupport.h"
#include "desk/app/Folders.h"
#include "desk/app/LanguageText.h"
#include "desk/records/dialogs/MultipleReadingsLogic.h"
#include "sim/visa/SimBackend.h"
#include "support/ScriptedPrompter.h"

namespace {

class TranslatedFailure : public records_test::RecordFolderFixture {
protected:
    void SetUp() override { desk::SetLanguageName("Chinese(Traditional)"); }
    void TearDown() override {
        desk::SetLanguageName("");
        sim::installSimulatedBench("");
    }
    // The shipped file's text, so that the test follows its wording.
    static std::string shipped(const char* id) {
        return desk::LookupText(desk::LanguageFilePath(), "Chinese(Traditional)", id, "<absent>");
    }
    testing_support::ScriptedPrompter prompter;
};

TEST_F(TranslatedFailure, AClosedLinkIsNamedInTheInterfacesLanguage) {
    std::string error;
    ASSERT_NE(sim::installSimulatedBench("RV-7320,usb=TC1,drop=4", &error), nullptr) << error;
    desk::LinkOptions options = desk::MultipleReadingsLogic::DefaultOptions();
    options.timeoutMs = 300;
    desk::MultipleReadingsLogic logic(prompter, options);
    logic.Open();
    logic.SelectSlot(0);
    logic.Run("50", {});

    ASSERT_EQ(prompter.prompts.size(), 1u);
    const std::string& text = prompter.prompts[0].text;
    ASSERT_NE(shipped("1043"), "<absent>");
    const std::string reason = desk::FillText(shipped("1055"), {shipped("1043")});
    EXPECT_TRUE(text.starts_with(shipped("1001") + "\n" + reason + "\n")) << text;
    EXPECT_EQ(text.find("link closed"), std::string::npos) << text;
    EXPECT_EQ(text.find("readings were stored"), std::string::npos) << text;
    // The status keeps its own name for whoever looks into the fault.
    EXPECT_EQ(text.substr(text.rfind('\n') + 1),
              desk::FillText(shipped("1050"), {"VI_ERROR_CONN_LOST (status 0xBFFF00A6)"}));
}

} // namespace
