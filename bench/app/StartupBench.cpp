// RV-DESK's start-up beside two plain Qt Widgets programs', in one run:
//
//   rvdesk --simulate   until it has painted its panel with the meters the
//                       simulated bench's search found
//   bench_minimal_window until it has painted its main window, once at its
//                       own small size and once as large as RV-DESK's
//                       window (painting a large window costs its own)
//   bench_plain_widgets_window
//                       until it has painted the same widgets RV-DESK's panel
//                       showed (their kinds, places, fonts and texts, written
//                       by RV-DESK's first run here), made by a plain program
//                       without RV-DESK's own logic: what the same work costs
//                       through the same library
//
// Every program stamps the moment with the RV_STARTUP_STAMP probe (the
// monotonic clock and the processor time used, read in the program, once the
// first paint of the whole window is over) and ends there; the wall time is
// from just before the process is spawned to that stamp. The processor time
// is the steadier figure on a busy machine. Runs alternate which program goes
// first; medians and their ratios are printed. Without a display the
// offscreen platform is used. QT_QPA_PLATFORM is kept when set, so with
// QT_QPA_PLATFORM=xcb under xvfb-run the X server's round trips count too, as
// they do for a user; give the X server -noreset then, as a desktop's server
// that always has other clients: an X server left by its last client resets,
// and the next program to connect waits for that (tens of milliseconds).
// Pin it on a busy machine:
// taskset -c 1 bench_startup --rounds 11
//
//   bench_startup [--rounds R]
#include "../support/BenchTiming.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

using bench_timing::median;

struct StartUp {
    double wallMs = 0, cpuMs = 0;
    int width = 0, height = 0;  // of the stamped window
};

// Milliseconds from spawning `argv` to the stamp it writes, and the processor
// time it used until then; the program is ended if it has not stamped within
// 30 s (a dialog waiting for an answer).
StartUp startUp(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) std::abort();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    const long long start = monotonicNs();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    long long stamp = 0, cpu = 0;
    int width = 0, height = 0;
    const long long deadline = start + 30'000'000'000LL;
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        const long long left = (deadline - monotonicNs()) / 1'000'000;
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[4096];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<std::size_t>(got));
        if (const auto at = output.find("startup-stamp "); at != std::string::npos && output.find('\n', at) != std::string::npos) {
            char* end = nullptr;
            stamp = std::strtoll(output.c_str() + at + 14, &end, 10);
            cpu = std::strtoll(end, &end, 10);
            width = static_cast<int>(std::strtol(end, &end, 10));
            height = static_cast<int>(std::strtol(end, nullptr, 10));
            break;
        }
    }
    ::close(pipeFds[0]);
    if (!stamp) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!stamp) {
        std::fprintf(stderr, "%s did not stamp its first paint:\n%s\n", args[0], output.c_str());
        std::exit(1);
    }
    return {static_cast<double>(stamp - start) / 1e6, static_cast<double>(cpu) / 1e6, width, height};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 11;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: bench_startup [--rounds R]\n");
            return 0;
        } else {
            std::fprintf(stderr, "bench_startup: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    ::setenv("RV_STARTUP_STAMP", "1", 1);
    // A first start: the user's own settings (a statistics window left open,
    // say) do not count, and nothing of the user's is changed.
    char home[] = "/tmp/bench_startup-XXXXXX";
    if (!::mkdtemp(home)) {
        std::perror("bench_startup: a temporary home folder");
        return 1;
    }
    ::setenv("HOME", home, 1);
    ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::vector<std::string> ours{RVDESK_PATH, "--simulate"}, anchor{MINIMAL_WINDOW_PATH};
    // The first runs only fill the page cache; RV-DESK's also writes the
    // widgets its panel showed, for the plain program to build.
    const std::string widgets = std::string(home) + "/widgets.json";
    ::setenv("RV_STARTUP_WIDGETS", widgets.c_str(), 1);
    const StartUp first = startUp(ours);
    ::unsetenv("RV_STARTUP_WIDGETS");
    startUp(anchor);
    const std::string size = std::to_string(first.width) + "x" + std::to_string(first.height);
    const std::vector<std::string> sameSize{MINIMAL_WINDOW_PATH, "--size", size};
    const std::vector<std::string> sameWidgets{PLAIN_WIDGETS_WINDOW_PATH, widgets};
    startUp(sameWidgets);
    std::vector<double> oursWall, oursCpu, anchorWall, anchorCpu, sameWall, sameCpu, plainWall, plainCpu;
    const auto run = [&](const std::vector<std::string>& program, std::vector<double>& wall, std::vector<double>& cpu) {
        const StartUp s = startUp(program);
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
    };
    for (int r = 0; r < rounds; ++r) {
        // Each round runs the four in another order.
        for (int k = 0; k < 4; ++k) {
            switch ((r + k) % 4) {
            case 0: run(ours, oursWall, oursCpu); break;
            case 1: run(anchor, anchorWall, anchorCpu); break;
            case 2: run(sameSize, sameWall, sameCpu); break;
            default: run(sameWidgets, plainWall, plainCpu); break;
            }
        }
    }
    const double ow = median(oursWall), oc = median(oursCpu);
    const auto report = [&](const char* name, const std::vector<double>& wall, const std::vector<double>& cpu) {
        const double aw = median(wall), ac = median(cpu);
        std::printf("rvdesk --simulate to its painted panel vs %s: wall: ours %6.1f ms  anchor %6.1f ms  ratio %.2f x"
                    " | cpu: ours %6.1f ms  anchor %6.1f ms  ratio %.2f x\n",
                    name, ow, aw, ow / aw, oc, ac, oc / ac);
    };
    report("a minimal Qt window", anchorWall, anchorCpu);
    report(("the same window at " + size).c_str(), sameWall, sameCpu);
    report("a plain Qt program showing the same widgets", plainWall, plainCpu);
    std::printf("(goal <= 1.2 x, median of %d, platform %s)\n", rounds, std::getenv("QT_QPA_PLATFORM"));
    std::error_code ignored;  // a folder left in /tmp is no reason to fail the measurement
    std::filesystem::remove_all(home, ignored);
    return 0;
}
