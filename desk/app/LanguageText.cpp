#include "desk/app/LanguageText.h"

#include "desk/app/Folders.h"
#include "platform/profile/Encoding.h"
#include "platform/profile/Profile.h"
#include "platform/profile/ProfileText.h"

#include <algorithm>

namespace desk {

namespace {

std::string& CurrentLanguage() {
    static std::string name;
    return name;
}

} // namespace

const std::string& LanguageName() { return CurrentLanguage(); }

void SetLanguageName(std::string name) { CurrentLanguage() = std::move(name); }

std::string LegacyCodePageOf(std::string_view language) {
    if (profile::SameName(language, "Chinese(Traditional)")) return "CP950";
    if (profile::SameName(language, "Chinese(Simplify)")) return "CP936";
    return {};
}

std::string LookupText(const std::string& languageFile, std::string_view language,
                       std::string_view id, std::string_view englishDefault) {
    const auto entries = profile::ReadSection(languageFile, language);
    if (!entries) return std::string(englishDefault);
    const auto match = std::find_if(entries->begin(), entries->end(), [&](const profile::Entry& e) {
        return profile::SameName(e.key, profile::TrimBlanks(id));
    });
    if (match == entries->end()) return std::string(englishDefault);

    // The encoding is a property of the whole section: a short legacy text can
    // happen to be valid UTF-8, a section of them hardly ever.
    const bool utf8 = std::all_of(entries->begin(), entries->end(), [](const profile::Entry& e) {
        return profile::IsValidUtf8(e.value);
    });
    const std::string text =
        utf8 ? match->value : profile::ConvertToUtf8(match->value, LegacyCodePageOf(language));
    return profile::CutToLength(text, kMaxTextLength);
}

std::string GetText(std::string_view id, std::string_view englishDefault) {
    return LookupText(LanguageFilePath(), LanguageName(), id, englishDefault);
}

} // namespace desk
