/*
 * Works out the program's folders from environment variables, the running program's own location
 * and the compiled-in install folder, each in a fixed order of preference. Small local helpers
 * read the environment, strip trailing slashes and test for folders. LanguageFilePath builds on
 * WindowsDirectory.
 */
#include "desk/app/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RV_INSTALL_DATA_DIR
#error "RV_INSTALL_DATA_DIR must name the installed data folder"
#endif

namespace desk {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The size test keeps a lone root: "/data//" becomes "/data", while "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ProgramFolder() {
    char buffer[4096];
    // readlink writes no terminating NUL, so only its returned length n builds the string below; n
    // of 0 or -1 gives an empty folder.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    const std::string program(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = program.rfind('/');
    // "/usr/bin/rvdesk" gives "/usr/bin"; a path without any '/' gives an empty folder.
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    // The password database is asked only when HOME is unset or empty.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

} // namespace

std::string WindowsDirectory() {
    if (std::string configured = Environment("RV_SYSTEM_DIR"); !configured.empty())
        return WithoutTrailingSlash(std::move(configured));
    // The folder beside the program is used only if it exists as a directory.
    if (const std::string program = ProgramFolder(); !program.empty()) {
        const std::string beside = program + "/../share/rvdesk";
        if (IsFolder(beside)) return beside;
    }
    return WithoutTrailingSlash(RV_INSTALL_DATA_DIR);
}

std::string CommonDocumentsFolder() {
    // RV_COMMON_DOCS wins over XDG_DOCUMENTS_DIR when both are set.
    for (const char* name : {"RV_COMMON_DOCS", "XDG_DOCUMENTS_DIR"})
        if (std::string folder = Environment(name); !folder.empty())
            return WithoutTrailingSlash(std::move(folder));
    // With no HOME and no password entry, this gives "/Documents".
    return WithoutTrailingSlash(HomeFolder()) + "/Documents";
}

std::string LanguageFilePath() { return WindowsDirectory() + "/RV_DESK.ini"; }

} // namespace desk
