// `rvctl list` tells the user about a meter whose usbtmc node exists but may
// not be opened, instead of a bare "No Device Connected". The program runs as
// a child that has given up root (file modes do not stop root).
#include "FakeUsbBus.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the built rvctl binary's `list` command in a forked child against a fake USB bus whose one
// node the child may not open. It then checks that the output names the node, its USB identity,
// the reason and the udev rule, alongside the usual no-device line. `runRvctlListUnprivileged`
// gathers the child's stdout and stderr through one pipe into `ChildRun`, then waits for its exit
// status. As root, the child switches to an unprivileged group and user before exec, so file modes
// apply to it.
struct ChildRun {
    int status = -1;
    std::string out;
};

ChildRun runRvctlListUnprivileged(const std::string& devRoot, const std::string& sysRoot) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        // The group is dropped before the user, because a process that is no longer root may not
        // change its group. Exit 90 lets the parent tell a failed drop from a failure of rvctl
        // itself.
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(90);
        ::setenv("RV_USBTMC_DEV_ROOT", devRoot.c_str(), 1);
        ::setenv("RV_USBTMC_SYSFS_ROOT", sysRoot.c_str(), 1);
        ::setenv("RV_GPIB_DEV_ROOT", devRoot.c_str(), 1);
        ::setenv("RV_VISA_RESOURCES", "", 1);
        ::setenv("HOME", "/nonexistent", 1);
        ::unsetenv("RV_VISA_SIM");
        ::unsetenv("RV_VISA_LIBRARY");
        ::execl(RVCTL_PATH, "rvctl", "--timeout", "500", "list", static_cast<char*>(nullptr));
        ::_exit(91);
    }
    ::close(fds[1]);
    ChildRun run;
    char buffer[1024];
    // EOF comes only once every copy of the write end is closed. The parent closed its own copy
    // above, so the loop ends when rvctl exits.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

TEST(RvctlAccess, ListNamesTheNodeTheUserMayNotOpenAndHowToFixIt) {
    transport_test::FakeUsbBus bus;
    // As root, mode 0600 on the root-owned node still shuts out the dropped user; otherwise mode 0
    // shuts out the current user.
    const std::string node = bus.addDevice(0, "5256", "7320", "SN1");
    ::chmod(node.c_str(), ::geteuid() == 0 ? 0600 : 0);

    const auto run = runRvctlListUnprivileged(bus.devRoot(), bus.sysRoot());
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    ASSERT_NE(WEXITSTATUS(run.status), 90) << "the child could not give up root";
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
    EXPECT_NE(run.out.find("rvctl: " + node + " (USB 0x5256:0x7320 SN1): permission denied"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("70-rvbench-usbtmc.rules"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("re-plug the meter"), std::string::npos) << run.out;
    // The permission report comes in addition to the no-device line, not instead of it.
    EXPECT_NE(run.out.find("No Device Connected"), std::string::npos) << run.out;
}

} // namespace
