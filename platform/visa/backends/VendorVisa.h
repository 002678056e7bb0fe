#pragma once
// A VISA library installed on the machine, bound by name at run time. The C
// declarations are written here from the VISA standard (LP64 Linux: 32-bit
// handles and statuses, 64-bit attribute values, cdecl); no vendor header is
// used. One resource manager of the library serves every search and session
// of this process; it closes, with every session the library still holds on
// it, when the last user lets go.
#include "platform/visa/VisaTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace visa::backends {

class VendorVisa {
public:
    // The library named by RV_VISA_LIBRARY, else the first of the usual names
    // (libvisa.so.7, libvisa.so, libvisa64.so, libvisa32.so, and libvisa.so.7
    // in /usr/local/vxipnp/linux/bin) that loads. nullptr when none does;
    // `problem` is then set only if RV_VISA_LIBRARY named one that failed.
    static std::shared_ptr<VendorVisa> loadFromEnvironment(std::string* problem);
    // The library at `path`; nullptr with `problem` when it cannot be used.
    static std::shared_ptr<VendorVisa> load(const std::string& path, std::string* problem);

    ~VendorVisa();
    VendorVisa(const VendorVisa&) = delete;
    VendorVisa& operator=(const VendorVisa&) = delete;

    const std::string& path() const { return path_; }

    // Every resource the library lists for "?*" (VI_ERROR_RSRC_NFOUND gives an
    // empty list and VI_SUCCESS).
    ViStatus findAll(std::vector<std::string>* names);
    ViStatus open(const std::string& resourceName, ViUInt32 openTimeoutMs, ViSession* session);
    ViStatus close(ViSession session);
    ViStatus setAttribute(ViSession session, ViAttr attribute, ViAttrState value);
    ViStatus read(ViSession session, ViByte* buffer, ViUInt32 count, ViUInt32* got);
    ViStatus write(ViSession session, const ViByte* data, ViUInt32 count, ViUInt32* written);
    ViStatus clear(ViSession session);

private:
    struct Api;
    VendorVisa(std::string path, std::unique_ptr<Api> api, ViSession manager);

    std::string path_;
    std::unique_ptr<Api> api_;
    ViSession manager_;
};

} // namespace visa::backends
