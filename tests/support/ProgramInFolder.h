#pragma once
// A built program run as a process of its own, in a folder of the test's
// choice, ended when the test no longer needs it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testing_support {

// `program` started in `folder` with both output streams into the file `log`
// (nothing kept by default). A process still running when this ends is killed.
class ProgramInFolder {
public:
    ProgramInFolder(const std::string& program, const std::string& folder, const std::vector<std::string>& args,
                    const std::string& log = "/dev/null") {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~ProgramInFolder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramInFolder(const ProgramInFolder&) = delete;
    ProgramInFolder& operator=(const ProgramInFolder&) = delete;

    pid_t pid() const { return pid_; }

    // True once the program has ended; its status is then kept for Wait().
    bool Ended() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        end_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        pid_ = -1;
        return true;
    }
    // Sends `signal`, then waits for the end as Wait() does.
    int Stop(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
        return Wait();
    }
    // The exit status the program chose, or minus the number of the signal
    // that ended it: a program that catches SIGINT and exits 130 is told
    // apart from one that SIGINT killed. -1000 when it could not be started.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_)
                end_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            pid_ = -1;
        }
        return end_;
    }

private:
    pid_t pid_ = -1;
    int end_ = -1000;
};

} // namespace testing_support
