#pragma once
// Opening a shared library on first use instead of linking it: a program then
// pays for loading the library (and everything it depends on) only in the
// runs that need it.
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

} // namespace loader
