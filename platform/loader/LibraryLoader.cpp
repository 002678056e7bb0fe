/*
 * Thin wrappers over dlopen and dlsym that turn a failure into error text: the prefix followed by
 * dlerror's reason, or by the requested name when there is none.
 */
#include "platform/loader/LibraryLoader.h"

#include <dlfcn.h>

namespace loader {

void* OpenLibrary(const char* libraryName, const char* failurePrefix, std::string& error) {
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = failurePrefix + std::string(why ? why : libraryName);
    }
    return library;
}

void* FindCall(void* library, const char* name, const char* failurePrefix, std::string& error) {
    // Clears any earlier error, so the dlerror after dlsym reports only this lookup.
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) {
        const char* why = dlerror();
        error = failurePrefix + std::string(why ? why : name);
    }
    return symbol;
}

void CloseLibrary(void* library) {
    if (library) dlclose(library);
}

} // namespace loader
