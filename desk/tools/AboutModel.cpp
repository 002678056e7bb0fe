/*
 * Supplies the About dialog's tab and button texts, maps language-list lines to language sections
 * and back, and tests whether a point falls inside the address link.
 */
#include "desk/tools/AboutModel.h"

#include "desk/app/LanguageText.h"
#include "platform/profile/ProfileText.h"

namespace desk::tools {

AboutTexts AboutTextsNow() {
    return {GetText("200", "About"), GetText("201", "Language"), GetText("07", "OK")};
}

std::string LanguageOfLine(int line) {
    switch (line) {
    case 1: return "Chinese(Traditional)";
    case 2: return "Chinese(Simplify)";
    default: return "English(U.S)";
    }
}

int LineOfLanguage(std::string_view language) {
    for (int line : {1, 2})
        if (profile::SameName(language, LanguageOfLine(line))) return line;
    return 0;
}

bool LinkHit(const QRect& linkRect, const QPoint& point) { return linkRect.contains(point, /*proper=*/true); }

} // namespace desk::tools
