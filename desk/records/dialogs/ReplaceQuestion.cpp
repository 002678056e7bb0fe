/*
 * Joins translated text 1070, with the path filled in, and text 1071 into a two-line question.
 */
#include "desk/records/dialogs/ReplaceQuestion.h"

#include "desk/app/LanguageText.h"

namespace desk {

std::string ReplaceQuestion(const std::string& path) {
    return FillText(GetText("1070", "%1 already exists."), {path}) + "\n" +
           GetText("1071", "Do you want to replace it?");
}

} // namespace desk
