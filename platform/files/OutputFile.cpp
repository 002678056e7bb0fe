/*
 * Writes a named output through a locked temporary in the target's folder and renames it over the
 * target on commit. open resolves the path, refuses anything at the name that is not a regular
 * file and checks the folder. It also deletes unlocked leftovers of killed runs, records the
 * existing file's permission bits and creates a fresh temporary with O_EXCL, holding its flock.
 * commit rechecks the target, applies the saved bits, fsyncs and renames, while discard closes and
 * unlinks whatever temporary remains.
 */
#include "platform/files/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace files {

namespace {

constexpr std::string_view kTemporaryPrefix = ".rv.part";
// Both kinds of temporary name end in this many random letters, and IsOurTemporaryName matches on
// exact length.
constexpr std::size_t kRandomLetters = 6;

std::string Reason(int error) { return std::strerror(error); }

// What lives at a path that is not a regular file, in words.
std::string KindProblem(const std::string& path, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        // lstat saw the link itself; stat follows it to tell a dangling link from a live one.
        if (::stat(path.c_str(), &target) != 0)
            return path + ": is a dangling symbolic link; name the file itself";
        return path + ": is a symbolic link; name the file itself, not a link to it";
    }
    if (S_ISDIR(st.st_mode)) return path + ": is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return path + ": is a FIFO, not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return path + ": is a device, not a regular file";
    if (S_ISSOCK(st.st_mode)) return path + ": is a socket, not a regular file";
    return path + ": is not a regular file";
}

bool IsOurTemporaryName(std::string_view name, std::string_view targetName) {
    // A name matches only with the prefix plus exactly six more characters, so ".rv.partAB12cd"
    // matches and ".rv.partAB" does not.
    if (name.size() == kTemporaryPrefix.size() + kRandomLetters && name.starts_with(kTemporaryPrefix)) return true;
    // Earlier versions named the temporary after the target.
    const std::string older = std::string(targetName) + ".part";
    // With an empty target name, as RemoveStaleTemporaries passes, only the prefix form can match.
    return !targetName.empty() && name.size() == older.size() + kRandomLetters && name.starts_with(older);
}

std::string RandomLetters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // The array holds 62 letters and its NUL, so sizeof is 63 and picks run from 0 through 61,
    // never reaching the terminator.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string out;
    for (std::size_t i = 0; i < kRandomLetters; ++i) out += letters[pick(generator)];
    return out;
}

void RemoveStaleIn(const std::string& folder, std::string_view targetName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!IsOurTemporaryName(name, targetName)) continue;
        // O_NOFOLLOW and O_NONBLOCK keep a link or a FIFO with a matching name from being followed
        // or from blocking the scan; the fstat below then skips anything that is not a regular
        // file.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A writer alive holds its temporary locked; a killed one left it free.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

bool IsStandardOutput(std::string_view name) { return name == "-"; }

std::string OutputTargetProblem(const std::string& path) {
    if (path.empty()) return "no file name was given";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return path + ": " + Reason(errno);
    }
    if (S_ISREG(st.st_mode)) return {};
    return KindProblem(path, st);
}

void RemoveStaleTemporaries(const std::string& folder) { RemoveStaleIn(folder, {}); }

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, std::string* problem) {
    discard();
    std::error_code ec;
    // absolute resolves a relative path against the current folder, so the folder checks and the
    // rename work on a full path.
    const std::filesystem::path target = std::filesystem::absolute(path, ec);
    if (ec || path.empty()) {
        *problem = path + ": " + (ec ? ec.message() : "no file name was given");
        return false;
    }
    if (std::string wrong = OutputTargetProblem(target.string()); !wrong.empty()) {
        *problem = wrong;
        return false;
    }
    const std::string folder = target.parent_path().string();
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0) {
        *problem = target.string() + ": the folder " + folder + ": " + Reason(errno);
        return false;
    }
    if (!S_ISDIR(folderStat.st_mode)) {
        *problem = target.string() + ": " + folder + " is not a folder";
        return false;
    }
    RemoveStaleIn(folder, target.filename().string());
    struct stat existing {};
    // Keeps the permission bits of an existing file to carry over at commit; 0 when the target is
    // new, leaving the umask result.
    mode_ = ::lstat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0;
    // Up to 100 random names are tried: a name already taken (EEXIST) or one whose lock is refused
    // moves on to the next.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "/" + std::string(kTemporaryPrefix) + RandomLetters();
        // 0666 under the umask: the new file gets the usual permissions.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *problem = target.string() + ": cannot create a file in " + folder + ": " + Reason(errno);
            return false;
        }
        // Taking the lock at once tells RemoveStaleIn in another run that this temporary is live.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            ::unlink(name.c_str());
            continue;
        }
        fd_ = fd;
        temporary_ = name;
        target_ = target.string();
        return true;
    }
    *problem = target.string() + ": cannot make a temporary file in " + folder;
    return false;
}

bool OutputFile::write(std::string_view bytes, std::string* problem) {
    if (fd_ < 0) {
        *problem = target_ + ": the file is not open";
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            *problem = target_ + ": " + Reason(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::commit(std::string* problem) {
    if (fd_ < 0) {
        *problem = target_ + ": the file is not open";
        return false;
    }
    auto fail = [&](std::string text) {
        *problem = std::move(text);
        discard();
        return false;
    };
    // Something planted at the name while the file was written is refused too.
    if (std::string wrong = OutputTargetProblem(target_); !wrong.empty()) return fail(wrong);
    // fchmod on the open descriptor gives the temporary the target's old bits before it takes the
    // name.
    if (mode_ != 0 && ::fchmod(fd_, mode_) != 0) return fail(target_ + ": " + Reason(errno));
    // A full disk or a failing device may only show when the data reach it.
    if (::fsync(fd_) != 0) return fail(target_ + ": " + Reason(errno));
    // The lock is kept until the rename, so no cleaner takes the file for a
    // leftover in between.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(target_ + ": " + Reason(errno));
    // The temporary name is gone after the rename, so clearing it keeps discard, run by the
    // destructor, from unlinking that name again.
    temporary_.clear();
    const int fd = fd_;
    fd_ = -1;
    // A close error still reports failure, although the file already bears the target's name.
    if (::close(fd) != 0) {
        *problem = target_ + ": " + Reason(errno);
        return false;
    }
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace files
