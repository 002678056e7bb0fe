/*
 * Binds a VISA library at run time and wraps the calls the backends use. load opens the shared
 * object, resolves each needed entry point into an Api table and opens the default resource
 * manager. A VendorVisa is made only when all three steps succeed, and it owns both the table and
 * the manager handle. Every later call goes through the table, and the destructor closes the
 * manager once the last shared owner lets go.
 */
#include "platform/visa/backends/VendorVisa.h"

#include <cstdlib>
#include <dlfcn.h>

namespace visa::backends {

// The standard's signatures with this library's own type names; ViAttrState
// is 64 bits wide on 64-bit systems.
struct VendorVisa::Api {
    // The pointers start null and are all set only when load finds every symbol.
    ViStatus (*viOpenDefaultRM)(ViSession*) = nullptr;
    ViStatus (*viFindRsrc)(ViSession, const char*, ViFindList*, ViUInt32*, char*) = nullptr;
    ViStatus (*viFindNext)(ViFindList, char*) = nullptr;
    ViStatus (*viOpen)(ViSession, const char*, ViAccessMode, ViUInt32, ViSession*) = nullptr;
    ViStatus (*viClose)(ViObject) = nullptr;
    ViStatus (*viSetAttribute)(ViObject, ViAttr, ViAttrState) = nullptr;
    ViStatus (*viRead)(ViSession, ViByte*, ViUInt32, ViUInt32*) = nullptr;
    ViStatus (*viWrite)(ViSession, const ViByte*, ViUInt32, ViUInt32*) = nullptr;
    ViStatus (*viClear)(ViSession) = nullptr;
};
// Stops the build on a platform whose handle, status or attribute widths differ from these
// hand-written declarations.
static_assert(sizeof(ViAttrState) == 8 && sizeof(ViSession) == 4 && sizeof(ViStatus) == 4);

namespace {
template <typename T> bool bind(void* handle, const char* name, T& out) {
    out = reinterpret_cast<T>(::dlsym(handle, name));
    return out != nullptr;
}
} // namespace

std::shared_ptr<VendorVisa> VendorVisa::load(const std::string& path, std::string* problem) {
    // Loaded for the process's life: vendor libraries run threads of their own
    // and are not safe to unload.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (problem) *problem = "VISA library " + path + " cannot be loaded: " + ::dlerror();
        return nullptr;
    }
    auto api = std::make_unique<Api>();
    // The && chain stops at the first missing symbol, and the problem text does not say which
    // entry point was lacking.
    const bool complete = bind(handle, "viOpenDefaultRM", api->viOpenDefaultRM) &&
                          bind(handle, "viFindRsrc", api->viFindRsrc) && bind(handle, "viFindNext", api->viFindNext) &&
                          bind(handle, "viOpen", api->viOpen) && bind(handle, "viClose", api->viClose) &&
                          bind(handle, "viSetAttribute", api->viSetAttribute) && bind(handle, "viRead", api->viRead) &&
                          bind(handle, "viWrite", api->viWrite) && bind(handle, "viClear", api->viClear);
    if (!complete) {
        if (problem) *problem = "VISA library " + path + " lacks entry points of the VISA standard";
        return nullptr;
    }
    ViSession manager = VI_NULL;
    const ViStatus st = api->viOpenDefaultRM(&manager);
    if (failed(st)) {
        if (problem) *problem = "VISA library " + path + " opens no resource manager (status " + std::to_string(st) + ")";
        return nullptr;
    }
    return std::shared_ptr<VendorVisa>(new VendorVisa(path, std::move(api), manager));
}

std::shared_ptr<VendorVisa> VendorVisa::loadFromEnvironment(std::string* problem) {
    // A non-empty RV_VISA_LIBRARY that fails to load returns that failure without trying the usual
    // names.
    if (const char* chosen = std::getenv("RV_VISA_LIBRARY"); chosen && *chosen) return load(chosen, problem);
    for (const char* name : {"libvisa.so.7", "libvisa.so", "libvisa64.so", "libvisa32.so",
                             "/usr/local/vxipnp/linux/bin/libvisa.so.7"}) {
        // Failures of the usual names are discarded, so a machine without a VISA library gets
        // nullptr with `problem` left untouched.
        std::string ignored;
        if (auto library = load(name, &ignored)) return library;
    }
    return nullptr;
}

VendorVisa::VendorVisa(std::string path, std::unique_ptr<Api> api, ViSession manager)
    : path_(std::move(path)), api_(std::move(api)), manager_(manager) {}

// Each VendorConnection holds a shared_ptr to this object, so the manager closes only after every
// such connection is gone.
VendorVisa::~VendorVisa() { api_->viClose(manager_); }

ViStatus VendorVisa::findAll(std::vector<std::string>* names) {
    names->clear();
    // One byte larger than the library's buffer, so the terminator forced below always fits.
    char desc[VI_FIND_BUFLEN + 1] = {};
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    // viFindRsrc writes the first description into `desc` and the total into `count`; viFindNext
    // fills `desc` for each further one.
    const ViStatus st = api_->viFindRsrc(manager_, "?*", &list, &count, desc);
    if (st == VI_ERROR_RSRC_NFOUND) return VI_SUCCESS;
    if (failed(st)) return st;
    for (ViUInt32 i = 0; i < count; ++i) {
        // If viFindNext fails, the list ends early, but the names already read are kept and
        // success is still returned.
        if (i > 0 && failed(api_->viFindNext(list, desc))) break;
        desc[VI_FIND_BUFLEN] = '\0';
        names->emplace_back(desc);
    }
    // The find list is closed whether or not the loop ended early.
    if (list != VI_NULL) api_->viClose(list);
    return VI_SUCCESS;
}

ViStatus VendorVisa::open(const std::string& resourceName, ViUInt32 openTimeoutMs, ViSession* session) {
    *session = VI_NULL;
    // Access mode 0 asks for no lock; the open time-out is passed in milliseconds.
    return api_->viOpen(manager_, resourceName.c_str(), 0, openTimeoutMs, session);
}
ViStatus VendorVisa::close(ViSession session) { return api_->viClose(session); }
ViStatus VendorVisa::setAttribute(ViSession session, ViAttr attribute, ViAttrState value) {
    return api_->viSetAttribute(session, attribute, value);
}
ViStatus VendorVisa::read(ViSession session, ViByte* buffer, ViUInt32 count, ViUInt32* got) {
    *got = 0;
    // The count is zeroed beforehand, so a library that leaves it unset on failure reports nothing
    // read.
    return api_->viRead(session, buffer, count, got);
}
ViStatus VendorVisa::write(ViSession session, const ViByte* data, ViUInt32 count, ViUInt32* written) {
    *written = 0;
    // The same zeroing applies here, so *written reads 0 when the library leaves it unset.
    return api_->viWrite(session, data, count, written);
}
ViStatus VendorVisa::clear(ViSession session) { return api_->viClear(session); }

} // namespace visa::backends
