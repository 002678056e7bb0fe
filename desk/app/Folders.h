#pragma once
// The folders RV-DESK reads from. Paths use "/" and carry no trailing slash.
#include <string>

namespace desk {

// The data folder that holds the language file: $RV_SYSTEM_DIR when set and
// not empty; else share/rvdesk beside the running program's folder
// (<program folder>/../share/rvdesk) when that exists, which is where a build
// tree and a relocated install keep it; else the folder the install put it in.
std::string WindowsDirectory();

// The folder shared documents go below: $RV_COMMON_DOCS, else
// $XDG_DOCUMENTS_DIR, else ~/Documents (the first that is set and not empty).
std::string CommonDocumentsFolder();

// The language file: WindowsDirectory() + "/RV_DESK.ini".
std::string LanguageFilePath();

} // namespace desk
