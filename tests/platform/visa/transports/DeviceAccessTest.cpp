// The access diagnostics of device nodes: a node that exists but that this
// user may not open is named with the reason and the fix. File modes do not
// stop root, so the checks run in a child that gives up root first.
#include "platform/visa/backends/DeviceAccess.h"
#include "support/TempFolder.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace visa::backends;

TEST(DeviceAccess, GpibBoardWithoutPermissionIsNamedWithTheFix) {
    testing_support::TempFolder dev;
    ::chmod(dev.path().c_str(), 0755);
    const std::string locked = dev.write("gpib0", "");
    ::chmod(locked.c_str(), 0600);
    const std::string open = dev.write("gpib1", "");
    ::chmod(open.c_str(), 0666);
    const std::string root = dev.path();

    const auto report = testing_support::RunUnprivileged([&] {
        std::string out;
        for (const auto& p : GpibBoardAccessProblems(root, 4)) out += p + "\n";
        return out;
    });
    ASSERT_TRUE(report.has_value()) << "the child could not give up root";
    EXPECT_EQ(*report, locked + " (GPIB board 0): permission denied — this user may not open the GPIB board. "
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
