/*
 * Opens a saved zip package through the libzip calls loaded at run time, lists and reads its
 * parts, stages new contents for parts and writes them out on Commit. The constructor fails with
 * kFileAccess when libzip cannot be loaded or the file cannot be opened, and Read, Write and
 * Commit fail the same way on libzip errors. Write keeps each contents string in buffers_, because
 * libzip takes the data from it only when Commit closes the archive. A ZipPackage destroyed before
 * a successful Commit discards the archive, and with it every staged change.
 */
#include "platform/sheet/ZipPackage.h"

#include "platform/sheet/AutomationError.h"

#include "platform/sheet/ZipLibrary.h"

namespace sheet {

namespace {

// The member initializers run this before the archive is opened, and zip_ binds to its result. A
// load failure is reported as a file-access failure that names the path and the loader's reason.
const ZipCalls& LoadedZip(const std::string& path) {
    std::string why;
    const ZipCalls* calls = Zip(&why);
    if (!calls) Fail(errors::kFileAccess, "Cannot open the saved package " + path + ": " + why);
    return *calls;
}

}  // namespace

ZipPackage::ZipPackage(const std::string& path) : path_(path), zip_(LoadedZip(path)) {
    int error = 0;
    // With flags 0 the file must already exist, because no ZIP_CREATE flag is passed.
    archive_ = zip_.open(path.c_str(), 0, &error);
    if (!archive_) {
        // Turns the integer error code into text. The text is copied into a std::string before
        // errorFini releases the error.
        zip_error_t e;
        zip_.errorInitWithCode(&e, error);
        const std::string text = zip_.errorStrerror(&e);
        zip_.errorFini(&e);
        Fail(errors::kFileAccess, "Cannot open the saved package " + path + ": " + text);
    }
}

// Closes without writing, so anything written but not committed is dropped. After a successful
// Commit, archive_ is null and nothing is done here.
ZipPackage::~ZipPackage() {
    if (archive_) zip_.discard(archive_);
}

std::vector<std::string> ZipPackage::PartNames() const {
    std::vector<std::string> names;
    // Added entries count too. Entries whose name comes back null, such as deleted ones, are
    // skipped.
    const zip_int64_t n = zip_.getNumEntries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_.getName(archive_, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    return names;
}

std::optional<std::string> ZipPackage::Read(const std::string& part) const {
    zip_stat_t st;
    zip_.statInit(&st);
    // Any stat failure gives nullopt, and that includes a part that is not in the archive.
    if (zip_.stat(archive_, part.c_str(), 0, &st) != 0) return std::nullopt;
    zip_file_t* f = zip_.fopen(archive_, part.c_str(), 0);
    if (!f) Fail(errors::kFileAccess, "Cannot read " + part + " of " + path_ + ": " + zip_.strerror(archive_));
    // The buffer is sized from the uncompressed size that stat reported, so a short read counts as
    // a failure.
    std::string data(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = zip_.fread(f, data.data(), st.size);
    // The file is closed before the count is checked, so the handle is released on both outcomes.
    zip_.fclose(f);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
        Fail(errors::kFileAccess, "Cannot read " + part + " of " + path_);
    return data;
}

void ZipPackage::Write(const std::string& part, std::string contents) {
    // A deque never moves its elements when it grows at the back, so the data pointers already
    // handed to earlier sources stay valid until Commit. With freep 0, libzip does not free the
    // buffer.
    buffers_.push_back(std::move(contents));
    const std::string& data = buffers_.back();
    zip_source_t* src = zip_.sourceBuffer(archive_, data.data(), data.size(), 0);
    if (!src) Fail(errors::kFileAccess, "Cannot write " + part + " into " + path_ + ": " + zip_.strerror(archive_));
    // ZIP_FL_OVERWRITE replaces a part of the same name. If adding fails, the archive has not
    // taken the source, so the source is freed here.
    if (zip_.fileAdd(archive_, part.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_.sourceFree(src);
        Fail(errors::kFileAccess, "Cannot write " + part + " into " + path_ + ": " + zip_.strerror(archive_));
    }
}

void ZipPackage::Commit() {
    // zip_close writes every staged change. If it fails, the archive stays open and the destructor
    // discards it. If it succeeds, libzip has freed the archive, so archive_ is cleared to stop a
    // second release.
    if (zip_.close(archive_) != 0) {
        const std::string text = zip_.strerror(archive_);
        Fail(errors::kFileAccess, "Cannot write the package " + path_ + ": " + text);
    }
    archive_ = nullptr;
}

}  // namespace sheet
