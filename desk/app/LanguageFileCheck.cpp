#include "desk/app/LanguageFileCheck.h"

#include "desk/app/Folders.h"

#include <sys/stat.h>

namespace desk {

bool CheckLanguageFile(ui::Prompter& prompter) {
    struct stat st {};
    if (::stat(LanguageFilePath().c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    // The text names "RV-DESK.ini" although the file is RV_DESK.ini; users
    // and support know the message by this wording.
    prompter.tell("You lost the important file: RV-DESK.ini , Please reinstall.\n the application. "
                  "Otherwise, the application can't support other \nlanguages except English.",
                  "Error", ui::PromptIcon::Error);
    return false;
}

} // namespace desk
