#pragma once
// A throwaway PostgreSQL cluster in a temporary folder: initdb, then a server
// on a free loopback port and a Unix socket in that folder, stopped and
// removed at the end. The server refuses to run as root, so when the tests run
// as root the cluster belongs to the unprivileged user "nobody" and every
// server program runs as that user.
//
// The cluster's superuser is "rvtest" with password "secret": logins over TCP
// must give it (so a wrong one is refused), logins over the socket are trusted.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

class PgCluster {
public:
    static constexpr const char* kUser = "rvtest";
    static constexpr const char* kPassword = "secret";

    PgCluster() = default;
    ~PgCluster() {
        if (running_) Stop();
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Where the server programs are; empty when PostgreSQL is not installed.
    static std::string BinFolder() {
        if (const char* set = std::getenv("RV_PG_BIN")) return set;
        for (const char* folder : {"/usr/lib/postgresql/17/bin", "/usr/lib/postgresql/16/bin",
                                   "/usr/lib/postgresql/15/bin", "/usr/local/pgsql/bin", "/usr/local/bin", "/usr/bin"})
            if (::access((std::string(folder) + "/initdb").c_str(), X_OK) == 0 &&
                ::access((std::string(folder) + "/pg_ctl").c_str(), X_OK) == 0)
                return folder;
        return {};
    }

    // Makes and starts the cluster; false with error() set when that failed.
    // `durable` keeps the server's flushes to disk (benchmarks); tests go
    // without them. A commit always reaches the server's log before it is
    // acknowledged, so stopping the server loses no committed row.
    bool Start(bool durable = false) {
        bin_ = BinFolder();
        if (bin_.empty()) {
            error_ = "PostgreSQL's server programs (initdb, pg_ctl) are not installed";
            return false;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "rvpg-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return fail("cannot make a temporary folder");
        folder_ = pattern;
        ::chmod(folder_.c_str(), 0755);
        if (::geteuid() == 0 && ::chown(folder_.c_str(), kNobody, kNobody) != 0) return fail("cannot give the folder to nobody");
        {
            std::ofstream(folder_ + "/pw") << kPassword << "\n";
            if (::geteuid() == 0 && ::chown((folder_ + "/pw").c_str(), kNobody, kNobody) != 0) return fail("chown");
        }
        port_ = FreePort();
        options_ = "-p " + std::to_string(port_) + " -k " + folder_ +
                   " -c listen_addresses=127.0.0.1 -c max_connections=40" +
                   (durable ? "" : " -c fsync=off -c full_page_writes=off");
        if (Run({bin_ + "/initdb", "-D", data(), "-U", kUser, "--auth-local=trust", "--auth-host=scram-sha-256",
                 "--pwfile=" + folder_ + "/pw", "-E", "UTF8", "--no-locale", "--no-sync"},
                folder_ + "/initdb.log") != 0)
            return fail("initdb failed: " + ReadLog("initdb.log"));
        return StartServer();
    }

    // Starts the server again after Stop(), on the same port.
    bool StartServer() {
        if (Run({bin_ + "/pg_ctl", "-D", data(), "-l", folder_ + "/server.log", "-o", options_, "-w", "-t", "60",
                 "start"},
                folder_ + "/pg_ctl.log") != 0)
            return fail("the server did not start: " + ReadLog("pg_ctl.log") + ReadLog("server.log"));
        running_ = true;
        return true;
    }

    // Stops the server at once, breaking every connection.
    bool Stop() {
        running_ = false;
        return Run({bin_ + "/pg_ctl", "-D", data(), "-m", "immediate", "-w", "-t", "60", "stop"},
                   folder_ + "/pg_ctl.log") == 0;
    }

    const std::string& error() const { return error_; }
    int port() const { return port_; }
    const std::string& bin() const { return bin_; }
    const std::string& folder() const { return folder_; }

    // A URL over TCP for `database`, with the right password unless told otherwise.
    std::string Url(const std::string& database = "postgres", const std::string& password = kPassword) const {
        return "postgresql://" + std::string(kUser) + ":" + password + "@127.0.0.1:" + std::to_string(port_) + "/" +
               database;
    }

    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(s);
        return port;
    }

    // Runs a program (as nobody when running as root) with its output into
    // `log`; gives its exit status, or -1.
    static int Run(const std::vector<std::string>& argv, const std::string& log) {
        const pid_t child = ::fork();
        if (child < 0) return -1;
        if (child == 0) {
            if (::geteuid() == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                    ::setresuid(kNobody, kNobody, kNobody) != 0)
                    ::_exit(125);
            }
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            const int none = ::open("/dev/null", O_RDONLY);
            if (none >= 0) ::dup2(none, 0);
            ::setenv("LC_ALL", "C", 1);
            ::unsetenv("PGPASSWORD");
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            // The server's own programs would stay attached to the test's
            // folder otherwise.
            if (::chdir("/") != 0) ::_exit(126);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static constexpr uid_t kNobody = 65534;

    std::string data() const { return folder_ + "/data"; }
    std::string ReadLog(const std::string& name) const {
        std::ifstream in(folder_ + "/" + name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    std::string bin_;
    std::string folder_;
    std::string options_;
    std::string error_;
    int port_ = 0;
    bool running_ = false;
};

} // namespace testing_support
