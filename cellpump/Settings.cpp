/*
 * Finds the settings file below the common documents folder and reads and writes its values
 * through the profile library: the language list, text by id in the current language's section,
 * and the run's settings. `GetINI` checks the folder and the file before each access, tells the
 * user what is wrong and returns an empty path. Each caller then returns an empty value or 0, or
 * writes nothing.
 */
#include "cellpump/Settings.h"

#include "platform/profile/Profile.h"
#include "cellpump/Errors.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cellpump {
namespace {

constexpr std::size_t kTextLength = 255;
constexpr const char* kInformation = "Information";

// Keeps a lone "/" as it is.
std::string Trailless(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Fifteen significant digits: 1.5 gives "1.5" and 1e20 gives "1e+20".
std::string PlainNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

} // namespace

// The first non-empty one of these two variables wins; otherwise HOME plus "/Documents"; otherwise
// an empty string, which `GetINI` rejects.
std::string CommonDocumentsFolder() {
    for (const char* name : {"RV_COMMON_DOCS", "XDG_DOCUMENTS_DIR"})
        if (const char* value = std::getenv(name); value && *value) return Trailless(value);
    if (const char* home = std::getenv("HOME"); home && *home) return Trailless(home) + "/Documents";
    return {};
}

void Settings::tell(const std::string& text) {
    if (env_.prompter) env_.prompter->tell(text, module_.messageTitle, ui::PromptIcon::Error);
}

// Each failed check is told to the user and yields an empty path.
std::string Settings::GetINI() {
    const std::string folder = CommonDocumentsFolder();
    // Only an absolute folder can be meant: a relative one would put the
    // settings wherever the host happened to be started.
    if (folder.empty() || folder.front() != '/') {
        tell("An invalid folder ID was specified.");
        return {};
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        tell("The folder does not exist.");
        return {};
    }
    const std::string path = folder + kSettingsTail;
    if (!std::filesystem::is_regular_file(path, error)) {
        tell("Loss of important files, please re-install the application.");
        return {};
    }
    return path;
}

// Splits the Language value at commas: "English(U.S),Deutsch" stores two names and returns 1, the
// highest index. An empty value stores one empty name and returns 0. Without the file it also
// returns 0 and leaves the list unchanged.
int Settings::GetLanguageCount() {
    const std::string path = GetINI();
    if (path.empty()) return 0;
    const std::string value = profile::ReadString(path, kInformation, "Language", "English(U.S)", kTextLength);
    std::vector<std::string> languages;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = value.find(',', start);
        languages.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    module_.languages = std::move(languages);
    return static_cast<int>(module_.languages.size()) - 1;
}

// Valid only for indexes that `GetLanguageCount` has filled; anything else raises "Subscript out
// of range".
std::string Settings::GetLanguage(int index) const {
    if (index < 0 || index >= static_cast<int>(module_.languages.size()))
        FailSubscript();
    return module_.languages[static_cast<std::size_t>(index)];
}

void Settings::SetLanguage(int index) { module_.currentLanguage = GetLanguage(index); }

std::string Settings::GetIdText(const std::string& id) {
    const std::string path = GetINI();
    if (path.empty()) return {};
    // Looks the id up in the current language's section; when the id is missing, the id itself is
    // returned.
    return profile::ReadString(path, module_.currentLanguage, id, id, kTextLength);
}

std::string Settings::LoadSetting(const std::string& key, const std::string& defaultValue) {
    const std::string path = GetINI();
    // A missing file gives an empty string, not `defaultValue`.
    if (path.empty()) return {};
    return profile::ReadString(path, kInformation, key, defaultValue, kTextLength);
}

void Settings::SaveSetting1(const std::string& key, const std::string& value) {
    const std::string path = GetINI();
    if (path.empty()) return;
    // A refused write raises an invalid-argument automation error naming the key and the path.
    if (!profile::WriteString(path, kInformation, key, value))
        sheet::Fail(sheet::errors::kInvalidArgument,
                    "The setting \"" + key + "\" cannot be stored in " + path +
                        " (a key or value with a line break, or a key with '=' or '[', is refused)");
}

void Settings::SaveSetting() {
    const std::string path = GetINI();
    if (path.empty()) return;
    const LoggingState& run = module_.logging;
    // Write results are ignored here, unlike in `SaveSetting1`.
    auto write = [&](const char* key, const std::string& value) {
        profile::WriteString(path, kInformation, key, value);
    };
    // A window size of 0 leaves the stored NumPoints as it was.
    if (run.windowSize != 0) write("NumPoints", std::to_string(run.windowSize));
    write("ReadPoints", std::to_string(run.readCountLimit));
    write("Begin", std::to_string(run.startRule));
    write("Terminating", std::to_string(run.stopRule));
    write("Add_Chart", std::to_string(run.chartMode));
    write("In_Sheet", run.inSheet ? "True" : "False");
    write("Interval", std::to_string(run.interval));
    write("StopTime_HH", PlainNumber(run.stopOffsets[0]));
    write("StopTime_NN", PlainNumber(run.stopOffsets[1]));
    write("StopTime_SS", PlainNumber(run.stopOffsets[2]));
}

} // namespace cellpump
