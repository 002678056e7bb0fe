#pragma once
// The settings and language file the server shares with the add-in:
// RV_DESK.ini below the common documents folder. The server never creates it.
#include "cellpump/Environment.h"
#include "cellpump/ModuleState.h"

#include <string>

namespace cellpump {

inline constexpr const char* kSettingsTail = "/Quilm/Multimeter/RV-73107320/RV_DESK.ini";

// The folder shared documents go below: $RV_COMMON_DOCS, else
// $XDG_DOCUMENTS_DIR, else ~/Documents; empty when none can be named.
std::string CommonDocumentsFolder();

class Settings {
public:
    Settings(ModuleState& module, const Environment& environment) : module_(module), env_(environment) {}

    // The settings file's full path, or "" after telling the user why not.
    std::string GetINI();

    int GetLanguageCount();
    std::string GetLanguage(int index) const;
    void SetLanguage(int index);
    std::string GetIdText(const std::string& id);

    std::string LoadSetting(const std::string& key, const std::string& defaultValue);
    // Throws sheet::AutomationError when the text cannot be stored as one
    // profile line (it would add keys or sections to the file).
    void SaveSetting1(const std::string& key, const std::string& value);
    void SaveSetting();

private:
    void tell(const std::string& text);

    ModuleState& module_;
    const Environment& env_;
};

} // namespace cellpump
