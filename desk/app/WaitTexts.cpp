/*
 * Each text is looked up by its fixed id in the current language section at call time, falls back
 * to its English default, and gets the name inserted at "%1".
 */
#include "desk/app/WaitTexts.h"

#include "desk/app/LanguageText.h"

namespace desk {

std::string WaitingForText(const std::string& meter) {
    return FillText(GetText("1051", "Waiting for %1\u2026"), {meter});
}

std::string SearchingForMetersText() { return GetText("1052", "Searching for meters\u2026"); }

std::string SearchingResourceText(const std::string& resource) {
    return FillText(GetText("1053", "Searching %1\u2026"), {resource});
}

std::string OpeningResourceText(const std::string& resource) {
    return FillText(GetText("1054", "Opening %1\u2026"), {resource});
}

std::string WaitCancelText() { return GetText("1031", "Cancel"); }

} // namespace desk
