/*
 * Implements list, query and write, the commands that talk to instruments directly. list builds an
 * InstrumentLink with its default search or, for --all, with patterns over USB, GPIB and TCP/IP
 * that keep every candidate. It then prints any access problems, followed by one label per device
 * found. query and write share exchange, which opens a DirectSession on the resource and sends the
 * text with a line feed; for query it checks the reply before printing it.
 */
#include "desk/cli/RvctlCommands.h"

#include "desk/cli/TerminalText.h"
#include "desk/link/DeviceLabel.h"
#include "desk/link/DirectSession.h"
#include "desk/link/InstrumentLink.h"

#include <ostream>

namespace desk::cli {

namespace {

// The console's way of finding instruments: every candidate is listed,
// whatever it answered.
LinkOptions everyInstrument(const Options& options) {
    // Each group gives two resource patterns and a number, passed as they stand to InstrumentLink.
    LinkOptions link;
    link.groups = {{"USB[0-9]::?*INSTR", "USB0?*INSTR", 0},
                   {"GPIB?*INSTR", "GPIB0?*INSTR", 1},
                   {"TCPIP?*SOCKET", "", 1},
                   {"TCPIP?*INSTR", "", 1}};
    // Keeping every name means no candidate is dropped for what it answered.
    link.keep = [](const std::string&) { return true; };
    link.timeoutMs = options.timeoutMs;
    return link;
}

} // namespace

int CommandList(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool all = false;
    bool verbose = false;
    for (const auto& a : args) {
        if (a == "--all") all = true;
        else if (a == "--verbose" || a == "-v") verbose = true;
        else {
            err << "rvctl list: unknown option \"" << ShownText(a, kMessageBytes) << "\"\n";
            return 2;
        }
    }
    LinkOptions linkOptions;
    linkOptions.timeoutMs = options.timeoutMs;
    // Without --all the default LinkOptions is used, changed only in its time-out.
    InstrumentLink link(all ? everyInstrument(options) : linkOptions);
    link.DiscoverMeters();
    // Identities, serial numbers and device names come from the instruments.
    for (const auto& problem : link.accessProblems()) err << "rvctl: " << Printable(problem) << "\n";
    for (const auto& device : link.devices()) {
        out << Printable(MakeDeviceLabel(device.resourceName, device.identity));
        if (verbose) out << '\t' << Printable(device.resourceName) << '\t' << Printable(device.identity);
        out << '\n';
    }
    // An empty bench is reported on err, but the status stays 0: finding nothing is not a failure
    // of list.
    if (link.noDevice()) err << "No Device Connected\n";
    return 0;
}

namespace {

int exchange(const Options& options, const std::vector<std::string>& args, bool query,
             std::ostream& out, std::ostream& err) {
    const char* name = query ? "query" : "write";
    // TEXT must be a single argument. "*IDN?" works, but unquoted words with blanks arrive as
    // several arguments and are refused.
    if (args.size() != 2) {
        err << "rvctl " << name << ": needs RESOURCE and TEXT (quote TEXT when it has blanks)\n";
        return 2;
    }
    DirectSession session;
    if (!session.Open(args[0], options.timeoutMs)) {
        err << "rvctl: " << ShownText(session.error(), kMessageBytes) << "\n";
        return 1;
    }
    // The line feed is added here, so the user never types the terminator.
    const std::string command = args[1] + "\n";
    if (!query) {
        if (!session.Write(command)) {
            err << "rvctl: " << ShownText(session.error(), kMessageBytes) << "\n";
            return 1;
        }
        return 0;
    }
    const std::string reply = session.Query(command);
    // A reply cut short (the link dropped or timed out in the middle) is no
    // reply: what arrived is said, never printed as if it were whole.
    if (visa::failed(session.lastStatus()) && !reply.empty()) {
        err << "rvctl: the reply from " << ShownText(args[0], kMessageBytes) << " was cut short (" << ShownText(session.error(), kMessageBytes) << "); "
            << reply.size() << " bytes arrived: \"" << ShownText(reply) << "\"\n";
        return 1;
    }
    // Nothing at all came back; the session's error is added when it has one.
    if (reply.empty()) {
        err << "rvctl: no reply from " << ShownText(args[0], kMessageBytes);
        if (!session.error().empty()) err << " (" << ShownText(session.error(), kMessageBytes) << ")";
        err << "\n";
        return 1;
    }
    // A reply cut at 1 MiB is still printed, then the status is 1, so a script gets both the data
    // and the failure.
    out << Printable(reply) << '\n';
    if (session.lastReplyTruncated()) {
        err << "rvctl: the reply was cut at 1 MiB\n";
        return 1;
    }
    return 0;
}

} // namespace

int CommandQuery(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return exchange(options, args, true, out, err);
}

int CommandWrite(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return exchange(options, args, false, out, err);
}

} // namespace desk::cli
