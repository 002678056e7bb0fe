// The shipped language file's English section holds this dialog's texts
// exactly as the program's built-in defaults, odd spellings included.
#include "desk/app/Folders.h"
#include "desk/app/LanguageText.h"
#include "desk/settings/ResolutionChoices.h"
#include "desk/settings/SensorCoefficients.h"
#include "desk/settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace desk;
using namespace desk::settings;

// Fallback text returned for an id the English section lacks; Shipped compares against it to tell
// an absent id from one that is present.
constexpr const char* kMissing = "\x01missing";

class ShippedEnglishTexts : public ::testing::Test {
protected:
    // Both checks must pass: a run that is not given RV_SYSTEM_DIR, or whose language file is
    // absent, is skipped rather than failed.
    void SetUp() override {
        if (std::getenv("RV_SYSTEM_DIR") == nullptr || !std::filesystem::exists(LanguageFilePath()))
            GTEST_SKIP() << "run through ctest, which points RV_SYSTEM_DIR at the shipped data folder";
    }
    // Resets the language name that GiveTheSameResolutionBoxesAsTheDefaults switches, so no later
    // test starts in English(U.S).
    void TearDown() override { SetLanguageName(""); }

    // Reads one id from the "English(U.S)" section of the language file, giving kMissing when the
    // id is not there.
    static std::string Shipped(std::string_view id) { return LookupText(LanguageFilePath(), "English(U.S)", id, kMissing); }
};

TEST_F(ShippedEnglishTexts, MatchTheDefaults) {
    // Every settings row's textId must give its built-in listText; the streamed id names the row
    // that differs.
    for (const FunctionSettings& row : SettingsTable()) EXPECT_EQ(Shipped(row.textId), row.listText) << row.textId;
    // Only the User and Sprtd sensors are checked, since these are the two whose coefficient
    // fields carry messages.
    for (auto sensor : {CoefficientSensor::User, CoefficientSensor::Sprtd})
        for (const CoefficientField& field : CoefficientFields(sensor))
            EXPECT_EQ(Shipped(field.messageId), field.message) << field.messageId;
    // Ids the dialog reads for its fixed labels, with the English each must hold;
    // SettingDialogTest sees several of them on the widgets, such as "Setting Device" as the
    // window title.
    const std::pair<const char*, const char*> labels[] = {
        {"01", "Setting Device"}, {"84", "Device List"}, {"85", "Setting"}, {"86", "Function"}, {"87", "Range"},
        {"89", "Sensor"}, {"93", "Submit"}, {"94", "Get Multimeter Setting"}, {"95", "Exit"}, {"1000", "No Device Connected"}};
    for (const auto& [id, english] : labels) EXPECT_EQ(Shipped(id), english) << id;
}

TEST_F(ShippedEnglishTexts, GiveTheSameResolutionBoxesAsTheDefaults) {
    // Each kind is built twice, first with the language name cleared and then in English(U.S), and
    // both passes must give the same entries and label; only the Rv7320 lists are compared.
    for (auto kind : {ResolutionKind::Digits, ResolutionKind::Filter, ResolutionKind::Unit, ResolutionKind::GateTime}) {
        SetLanguageName("");
        const auto defaults = ResolutionEntries(kind, ModelClass::Rv7320);
        const auto defaultLabel = ResolutionLabel(kind);
        SetLanguageName("English(U.S)");
        EXPECT_EQ(ResolutionEntries(kind, ModelClass::Rv7320), defaults);
        EXPECT_EQ(ResolutionLabel(kind), defaultLabel);
    }
    // Ids 96 to 107 must all be present in the English section; their texts are not compared here.
    for (int id = 96; id <= 107; ++id) EXPECT_NE(Shipped(std::to_string(id)), kMissing) << id;
    // Compared byte for byte, so the file must store this text in exactly this encoding.
    EXPECT_EQ(Shipped("105"), "\xC2\xB0 C");
}

} // namespace
