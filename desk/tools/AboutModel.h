#pragma once
// What the About dialog shows and decides, apart from its widgets: its texts
// in the current language, where the maker's address link reacts, and the
// language list.
#include <QPoint>
#include <QRect>

#include <array>
#include <string>
#include <string_view>

namespace desk::tools {

inline constexpr std::string_view kAboutCaption = "About Dodovozure Rivo";
inline constexpr std::string_view kAboutTitle = "QUILM RV-7310/7320_AP";
inline constexpr std::string_view kAboutVersion = "Version  2.1.1";
inline constexpr std::string_view kSupportedSystems = "Linux (Debian 12 or later)";
inline constexpr std::string_view kMakerAddress = "https://www.dodovozure-rivo.example/";
inline constexpr std::string_view kNotice =
    "Copyright (C) Dodovozure Rivo. All rights reserved.\n"
    "This program is protected by copyright law. Unauthorised copying or distribution of it, "
    "or of any part of it, may be prosecuted.";

struct AboutTexts {
    std::string aboutTab;     // "200"
    std::string languageTab;  // "201"
    std::string ok;           // "07"
};
// Looked up in the current language each time the dialog opens.
AboutTexts AboutTextsNow();

// The language list: its lines and the section each selects.
inline constexpr std::array<std::string_view, 3> kLanguageLines = {"English(U.S)", "Chinese(T.C)", "Chinese(S.C)"};
// Line 1 selects "Chinese(Traditional)", line 2 "Chinese(Simplify)", any
// other "English(U.S)".
std::string LanguageOfLine(int line);
// The line that shows `language` (0 for any section the list does not name).
int LineOfLanguage(std::string_view language);

// The link reacts only strictly inside the label's rectangle (both in the
// dialog's coordinates): its border pixels are outside.
bool LinkHit(const QRect& linkRect, const QPoint& point);

} // namespace desk::tools
