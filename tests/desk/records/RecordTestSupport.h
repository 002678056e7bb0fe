#pragma once
// Helpers for record-store tests: a record folder in a temporary folder, a
// clock the test sets, the current directory put back afterwards, a way to
// act as an ordinary user when the tests run as root, and running a program.
#include "support/Unprivileged.h"
#include "desk/records/store/RecordTime.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"
#include "support/TempFolder.h"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace records_test {

// Puts the current directory back when the test ends (the folder rule changes it).
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentDirectoryGuard() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }

private:
    std::filesystem::path saved_;
};

struct SetClock {
    desk::LocalDateTime now{2024, 5, 17, 14, 3, 9};
    desk::Clock clock() {
        return [this] { return now; };
    }
};

// Opens a record file the way a user's tool would: read-only, for checking.
inline db::Connection OpenForCheck(const std::string& path) {
    db::Connection c;
    db::OpenOptions o;
    o.mode = db::OpenMode::ReadOnly;
    c.open(path, o);
    return c;
}

inline std::int64_t RowCount(const std::string& path, const char* table = "read") {
    db::Connection c = OpenForCheck(path);
    db::ResultSet rs = c.query(std::string("SELECT count(*) FROM ") + table);
    return rs.field(0).toInteger().value_or(-1);
}

struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs a program with arguments (no shell) in `folder` and collects its output.
inline ProgramRun RunProgram(const std::string& folder, const std::vector<std::string>& argv) {
    ProgramRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct BoundedRun {
    bool finished = false;  // false: killed at the deadline
    int status = -1;
    std::string out;
};

// Runs `work` in a child process and collects what it returns; a child that
// has not finished by `deadline` is killed. For work that must not hang: the
// test itself can never hang on it.
inline BoundedRun RunWithDeadline(const std::function<std::string()>& work, std::chrono::milliseconds deadline) {
    BoundedRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const std::string out = work();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool eof = false;
    while (!eof) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) eof = true;
        else run.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!eof) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.finished = eof && WIFEXITED(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A child process that holds record `n` open for writing until it is told to
// let go (the write end of its pipe closes).
class WriterProcess {
public:
    WriterProcess(const std::string& folder, int n) {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            desk::RecordWriter writer;
            const bool opened = desk::OpenRecordForWriting(writer, folder, n).ok() &&
                                desk::AppendReading(writer, 7.0, std::nullopt, {1, 2, 3}).ok();
            const char answer = opened ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(3);
            char c;
            while (::read(hold[0], &c, 1) > 0) {
            }
            ::_exit(opened ? 0 : 2);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char answer = 0;
        opened_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~WriterProcess() { finish(); }
    bool opened() const { return opened_; }
    pid_t pid() const { return pid_; }
    int finish() {
        if (pid_ <= 0) return -1;
        ::close(hold_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool opened_ = false;
};

} // namespace records_test
