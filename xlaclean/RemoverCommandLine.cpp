/*
 * Decides from the arguments whether the program ends before any removal, and words the message
 * shown after one. HandleArguments returns nothing for an empty list, so the caller goes on to the
 * removal; any argument ends the program. RemovalSummary turns a RemovalCount into one sentence,
 * or into an empty string when both counts are zero.
 */
#include "xlaclean/RemoverCommandLine.h"

#include "xlaclean/AddInRemoval.h"

namespace xlaclean {

namespace {

constexpr const char* kUsage =
    "Usage: xlaclean [--help]\n"
    "Removes the RV-Sheet add-in from the spreadsheet application: deletes its\n"
    "command bar \"QUILM RV-Sheet\" and uninstalls RV-SHEET.XLA (the file stays).\n"
    "It takes no arguments; with --help it prints this and removes nothing.\n";

} // namespace

std::optional<int> HandleArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    // "--help" with more after it is refused too; the error names what is not known.
    const bool helpFirst = args[0] == "--help" || args[0] == "-h";
    // helpFirst can only be true here with at least two arguments, since a lone --help or -h has
    // already returned, so args[1] is in range: "--help x" names "x".
    err << "xlaclean: unknown argument '" << args[helpFirst ? 1 : 0] << "'\n" << kUsage;
    return 2;
}

std::string RemovalSummary(const RemovalCount& removed) {
    // With n = 1 this gives the singular phrase; with n = 3 it gives "3 command bars".
    const auto times = [](int n, const std::string& one, const std::string& many) {
        return n == 1 ? one : std::to_string(n) + " " + many;
    };
    std::string text;
    if (removed.commandBars > 0)
        text += times(removed.commandBars, "the command bar", "command bars") + " \"QUILM RV-Sheet\"";
    if (removed.addIns > 0) {
        if (!text.empty()) text += " and ";
        text += times(removed.addIns, "the add-in", "add-ins") + " " + kAddInFileName +
                " (uninstalled; the file stays on disk)";
    }
    // Kept empty when nothing was removed, so the caller can stay silent.
    return text.empty() ? text : "Removed " + text + ".";
}

} // namespace xlaclean
