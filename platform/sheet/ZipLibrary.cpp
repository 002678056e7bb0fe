/*
 * Loads libzip when the program first asks for it and fills a ZipCalls table with its functions,
 * looked up by name. LoadZip resolves the calls one after another through the loader helpers. Zip
 * passes the fixed library name and LoadZip to loader::LoadedOnce, so callers such as ZipPackage
 * get either the table or null with a reason.
 */
#include "platform/sheet/ZipLibrary.h"

#include "platform/loader/LibraryLoader.h"

namespace sheet {

namespace {

// The run-time file name of libzip, including its major version.
constexpr const char* kZipLibrary = "libzip.so.4";
// Every failure message starts with this text, so a missing library and a missing call read the
// same way.
constexpr const char* kLoadFailed = "the zip library could not be loaded: ";

// Wraps loader::Resolve so that each link of the chain below does not have to repeat kLoadFailed.
template <typename Call>
bool resolve(void* library, const char* name, Call& call, std::string& error) {
    return loader::Resolve(library, name, call, kLoadFailed, error);
}

}  // namespace

bool LoadZip(const char* libraryName, ZipCalls& calls, std::string& error) {
    // The && chain stops at the first name that cannot be resolved, so `error` describes that call
    // and the names after it are not looked up.
    return loader::LoadCalls(libraryName, kLoadFailed, calls, error, [&error](void* library, ZipCalls& found) {
        return resolve(library, "zip_open", found.open, error) &&
               resolve(library, "zip_error_init_with_code", found.errorInitWithCode, error) &&
               resolve(library, "zip_error_strerror", found.errorStrerror, error) &&
               resolve(library, "zip_error_fini", found.errorFini, error) &&
               resolve(library, "zip_discard", found.discard, error) &&
               resolve(library, "zip_get_num_entries", found.getNumEntries, error) &&
               resolve(library, "zip_get_name", found.getName, error) &&
               resolve(library, "zip_stat_init", found.statInit, error) &&
               resolve(library, "zip_stat", found.stat, error) &&
               resolve(library, "zip_fopen", found.fopen, error) &&
               resolve(library, "zip_strerror", found.strerror, error) &&
               resolve(library, "zip_fread", found.fread, error) &&
               resolve(library, "zip_fclose", found.fclose, error) &&
               resolve(library, "zip_source_buffer", found.sourceBuffer, error) &&
               resolve(library, "zip_file_add", found.fileAdd, error) &&
               resolve(library, "zip_source_free", found.sourceFree, error) &&
               resolve(library, "zip_close", found.close, error);
    });
}

// LoadZip takes the library name as a parameter, while Zip always uses kZipLibrary.
const ZipCalls* Zip(std::string* error) { return loader::LoadedOnce<ZipCalls>(kZipLibrary, LoadZip, error); }

}  // namespace sheet
