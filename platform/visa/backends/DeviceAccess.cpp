/*
 * Turns an instrument device node the user cannot use into a sentence with its remedy. Only a
 * denied permission or a read-only file system counts as a problem; any other failure, such as a
 * missing node, stays silent. GPIB boards are checked as numbered nodes under a device root.
 */
#include "platform/visa/backends/DeviceAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace visa::backends {

std::optional<std::string> NodeAccessDenied(const std::string& node) {
    // AT_EACCESS checks with the effective ids, as open would. Read and write must both be
    // allowed, so a node that is readable but not writable still fails.
    if (::faccessat(AT_FDCWD, node.c_str(), R_OK | W_OK, AT_EACCESS) == 0) return std::nullopt;
    const int error = errno;
    if (error == EACCES || error == EPERM) return std::string("permission denied");
    if (error == EROFS) return std::string("read-only file system");
    return std::nullopt;  // gone, or no such node
}

// Built as "node (identity): reason — advice", with the udev rule named in the advice.
std::string UsbtmcAccessProblem(const std::string& node, const std::string& identity, const std::string& reason) {
    return node + " (" + identity + "): " + reason +
           " — this user may not read and write the meter's device node. Install the udev rule "
           "70-rvbench-usbtmc.rules (it comes with the program's package; it gives the logged-in user, "
           "or the plugdev group, access to usbtmc devices) and re-plug the meter.";
}

std::vector<std::string> GpibBoardAccessProblems(const std::string& devRoot, int boards) {
    std::vector<std::string> problems;
    for (int board = 0; board < boards; ++board) {
        // For example, devRoot "/dev" and board 2 give "/dev/gpib2".
        const std::string node = devRoot + "/gpib" + std::to_string(board);
        if (auto reason = NodeAccessDenied(node))
            problems.push_back(node + " (GPIB board " + std::to_string(board) + "): " + *reason +
                               " — this user may not open the GPIB board. Add the user to the group that owns " +
                               node + " (linux-gpib's udev rules usually make it \"gpib\"), then log in again.");
    }
    return problems;
}

} // namespace visa::backends
