// The access diagnostics of device nodes: a node that exists but that this
// user may not open is named with the reason and the fix. File modes do not
// stop root, so the checks run in a child that gives up root first.
#include "platform/visa/backends/DeviceAccess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace visa::backends;

// Runs `body` as an unprivileged user and returns what it wrote.
template <typename Body>
std::string runUnprivileged(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(3);
        const std::string out = body();
        [[maybe_unused]] auto w = ::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child could not drop its rights";
    return out;
}

TEST(DeviceAccess, GpibBoardWithoutPermissionIsNamedWithTheFix) {
    testing_support::TempFolder dev;
    ::chmod(dev.path().c_str(), 0755);
    const std::string locked = dev.write("gpib0", "");
    ::chmod(locked.c_str(), 0600);
    const std::string open = dev.write("gpib1", "");
    ::chmod(open.c_str(), 0666);
    const std::string root = dev.path();

    const std::string report = runUnprivileged([&] {
        std::string out;
        for (const auto& p : GpibBoardAccessProblems(root, 4)) out += p + "\n";
        return out;
    });
    EXPECT_EQ(report, locked + " (GPIB board 0): permission denied — this user may not open the GPIB board. "
                      "Add the user to the group that owns " + locked +
                      " (linux-gpib's udev rules usually make it \"gpib\"), then log in again.\n");
}

TEST(DeviceAccess, ReadableOrMissingNodesAreNoProblem) {
    testing_support::TempFolder dev;
    const std::string node = dev.write("usbtmc0", "");
    ::chmod(node.c_str(), 0666);
    EXPECT_EQ(NodeAccessDenied(node), std::nullopt);
    EXPECT_EQ(NodeAccessDenied(dev.file("usbtmc9")), std::nullopt);
    EXPECT_TRUE(GpibBoardAccessProblems(dev.path(), 4).empty());
}

} // namespace
