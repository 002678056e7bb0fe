#pragma once
// Opening a shared library on first use instead of linking it: a program then
// pays for loading the library (and everything it depends on) only in the
// runs that need it.
#include <mutex>
#include <string>

namespace loader {

// Opens `libraryName`; null with `error` set to `failurePrefix` followed by
// the loader's reason when it cannot be opened.
void* OpenLibrary(const char* libraryName, const char* failurePrefix, std::string& error);

// Looks `name` up in `library`; null with `error` set as for OpenLibrary.
void* FindCall(void* library, const char* name, const char* failurePrefix, std::string& error);

// Resolves one call into a typed function pointer.
template <typename Call>
bool Resolve(void* library, const char* name, Call& call, const char* failurePrefix, std::string& error) {
    void* symbol = FindCall(library, name, failurePrefix, error);
    if (!symbol) return false;
    call = reinterpret_cast<Call>(symbol);
    return true;
}

void CloseLibrary(void* library);

// Opens `libraryName` and fills a table of its calls with
// `resolveAll(library, table)`; `calls` is set only when every call was
// found. The library then stays loaded for the rest of the process (what was
// made through it may outlive any one caller); otherwise it is closed again.
template <typename Calls, typename ResolveAll>
bool LoadCalls(const char* libraryName, const char* failurePrefix, Calls& calls, std::string& error,
               ResolveAll resolveAll) {
    void* library = OpenLibrary(libraryName, failurePrefix, error);
    if (!library) return false;
    Calls found;
    if (!resolveAll(library, found)) {
        CloseLibrary(library);
        return false;
    }
    calls = found;
    return true;
}

// The table `load` fills from `libraryName`, loaded the first time it is
// asked for and kept for the process; null with `error` set (when given)
// while it cannot be loaded. One table type stands for one library.
template <typename Calls>
const Calls* LoadedOnce(const char* libraryName, bool (*load)(const char*, Calls&, std::string&),
                        std::string* error) {
    static Calls calls;
    static std::string loadError;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [&] { loaded = load(libraryName, calls, loadError); });
    if (!loaded) {
        if (error) *error = loadError;
        return nullptr;
    }
    return &calls;
}

} // namespace loader
