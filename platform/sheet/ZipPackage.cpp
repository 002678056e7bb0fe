#include "platform/sheet/ZipPackage.h"

#include "platform/sheet/AutomationError.h"

#include <zip.h>

namespace sheet {

ZipPackage::ZipPackage(const std::string& path) : path_(path) {
    int error = 0;
    archive_ = zip_open(path.c_str(), 0, &error);
    if (!archive_) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        Fail(errors::kFileAccess, "Cannot open the saved package " + path + ": " + text);
    }
}

ZipPackage::~ZipPackage() {
    if (archive_) zip_discard(archive_);
}

std::vector<std::string> ZipPackage::PartNames() const {
    std::vector<std::string> names;
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    return names;
}

std::optional<std::string> ZipPackage::Read(const std::string& part) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive_, part.c_str(), 0, &st) != 0) return std::nullopt;
    zip_file_t* f = zip_fopen(archive_, part.c_str(), 0);
    if (!f) Fail(errors::kFileAccess, "Cannot read " + part + " of " + path_ + ": " + zip_strerror(archive_));
    std::string data(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
        Fail(errors::kFileAccess, "Cannot read " + part + " of " + path_);
    return data;
}

void ZipPackage::Write(const std::string& part, std::string contents) {
    buffers_.push_back(std::move(contents));
    const std::string& data = buffers_.back();
    zip_source_t* src = zip_source_buffer(archive_, data.data(), data.size(), 0);
    if (!src) Fail(errors::kFileAccess, "Cannot write " + part + " into " + path_ + ": " + zip_strerror(archive_));
    if (zip_file_add(archive_, part.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        Fail(errors::kFileAccess, "Cannot write " + part + " into " + path_ + ": " + zip_strerror(archive_));
    }
}

void ZipPackage::Commit() {
    if (zip_close(archive_) != 0) {
        const std::string text = zip_strerror(archive_);
        Fail(errors::kFileAccess, "Cannot write the package " + path_ + ": " + text);
    }
    archive_ = nullptr;
}

}  // namespace sheet
