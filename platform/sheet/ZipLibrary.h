#pragma once
// libzip, opened on first use: only saving a workbook's chart changes and
// reading a package need it, and linking it costs every start-up of the
// programs that carry this code the loading of it and its compression and
// crypto libraries.
#include <zip.h>

#include <string>

namespace sheet {

// The libzip calls ZipPackage makes, resolved from the loaded library.
struct ZipCalls {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_error_init_with_code) errorInitWithCode = nullptr;
    decltype(&::zip_error_strerror) errorStrerror = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_get_num_entries) getNumEntries = nullptr;
    decltype(&::zip_get_name) getName = nullptr;
    decltype(&::zip_stat_init) statInit = nullptr;
    decltype(&::zip_stat) stat = nullptr;
    decltype(&::zip_fopen) fopen = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_source_buffer) sourceBuffer = nullptr;
    decltype(&::zip_file_add) fileAdd = nullptr;
    decltype(&::zip_source_free) sourceFree = nullptr;
    decltype(&::zip_close) close = nullptr;
};

// The calls, loading the library the first time; null when it cannot be
// loaded, with `error` saying why. The answer is kept for the process.
const ZipCalls* Zip(std::string* error = nullptr);

// Loads the named library afresh and resolves every call; false with `error`
// set ("the zip library could not be loaded: ...") when the library or one
// of its calls is missing.
bool LoadZip(const char* libraryName, ZipCalls& calls, std::string& error);

}  // namespace sheet
