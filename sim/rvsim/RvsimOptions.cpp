/*
 * Turns rvsim's command-line words into a RvsimCommand and supplies the usage text that main
 * prints. parseRvsimArguments walks the words once. Flag faults are set directly, and each valued
 * option takes the next word as its value, which must pass the range helper or the serial and
 * maker character rules before it reaches the ServerOptions. The first problem stops the walk and
 * comes back as error text, and --help also stops it. Checks that involve two options, the
 * required model and the scanner restriction, run only after every word is read.
 */
#include "sim/rvsim/RvsimOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <iterator>

namespace sim {

namespace {

// Accepts only text that from_chars consumes whole as a base-10 integer within [min, max]. So
// "12x", "" and "+5" fail, and a value too big for long long fails through its error code. *out is
// written only on success, so the caller's old value stays otherwise.
bool number(const std::string& text, long long min, long long max, long long* out) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v < min || v > max) return false;
    *out = v;
    return true;
}

// A serial is 1 to 32 characters, each one that isalnum accepts (checked as unsigned char), '-' or
// '_'.
bool validSerial(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// A maker may hold spaces and most punctuation, but not ',', '"', ';' or bytes below 0x20, and
// must be 1 to 32 bytes long.
bool validMaker(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (c == ',' || c == '"' || c == ';' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

} // namespace

std::string rvsimUsage() {
    return "Usage: rvsim --model RV-7310|RV-7320 [options]\n"
           "Serves one simulated bench meter over TCP on 127.0.0.1 (SCPI lines ending in a line feed).\n"
           "\n"
           "Options:\n"
           "  --model M        RV-7310 or RV-7320 (required)\n"
           "  --scanner N      scanner card of 10 or 20 channels (RV-7320 only)\n"
           "  --serial S       serial number in the identity (letters, digits, '-', '_')\n"
           "  --maker NAME     maker in the identity (default RIVO)\n"
           "  --seed N         readings are the same for the same seed (default 1)\n"
           "  --port P         TCP port, 0 for any free one (default 5025)\n"
           "Faults:\n"
           "  --delay MS       every reply becomes ready MS milliseconds late\n"
           "  --silent         queries are executed but never answered\n"
           "  --drop N         the connection is closed after N lines\n"
           "  --garbage        replies are replaced by bytes that are no reply\n"
           "  --long           replies run on far past their usual length\n"
           "  --help           show this text\n"
           "\n"
           "Prints \"rvsim: listening on 127.0.0.1:PORT\" when ready; SIGTERM or SIGINT ends it.\n";
}

// A valued option given twice keeps its last value, because nothing records which options were
// already seen.
RvsimCommand parseRvsimArguments(const std::vector<std::string>& args) {
    RvsimCommand command;
    ServerOptions& o = command.server;
    bool modelGiven = false;
    // Held apart until every word is read, because --model may come after --scanner; 0 means no
    // card.
    long long scanner = 0;
    // Returns the command with the reason set, so partly filled server options come back too;
    // callers must look at error before using them.
    auto fail = [&](std::string why) {
        command.error = std::move(why);
        return command;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help returns at once, so "--help --bogus" shows help while "--bogus --help" is an error.
        if (a == "--help" || a == "-h") {
            command.help = true;
            return command;
        }
        if (a == "--silent") { o.faults.silent = true; continue; }
        if (a == "--garbage") { o.faults.garbage = true; continue; }
        if (a == "--long") { o.faults.overlong = true; continue; }
        // Each option listed here takes the following word as its value even when it starts with
        // "--", so "--serial --silent" sets the serial to "--silent".
        static const char* const withValue[] = {"--model", "--scanner", "--serial", "--maker", "--seed",
                                                "--port", "--delay", "--drop"};
        if (std::find(std::begin(withValue), std::end(withValue), a) == std::end(withValue))
            return fail("unknown option \"" + a + "\"");
        // A valued option given as the last word is refused rather than read past the end.
        if (i + 1 >= args.size()) return fail(a + " needs a value");
        const std::string& v = args[++i];
        long long n = 0;
        if (a == "--model") {
            if (v == "RV-7310") o.meter.model = Model::RV7310;
            else if (v == "RV-7320") o.meter.model = Model::RV7320;
            else return fail("--model must be RV-7310 or RV-7320, not \"" + v + "\"");
            modelGiven = true;
        } else if (a == "--scanner") {
            // First parsed into 0..20, then narrowed to the three allowed sizes; "15" passes the
            // range but is refused, and "0" is accepted as no card.
            if (!number(v, 0, 20, &scanner) || (scanner != 0 && scanner != 10 && scanner != 20))
                return fail("--scanner must be 10 or 20");
        } else if (a == "--serial") {
            if (!validSerial(v)) return fail("--serial takes up to 32 letters, digits, '-' or '_'");
            o.meter.serial = v;
        } else if (a == "--maker") {
            if (!validMaker(v)) return fail("--maker takes up to 32 characters without ',', ';' or '\"'");
            o.meter.maker = v;
        } else if (a == "--seed") {
            // The lower bound keeps n non-negative, so the cast to the unsigned seed keeps the
            // value; seeds above LLONG_MAX cannot be given.
            if (!number(v, 0, LLONG_MAX, &n)) return fail("--seed must be a whole number from 0");
            o.meter.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--port") {
            if (!number(v, 0, 65535, &n)) return fail("--port must be 0 to 65535");
            o.port = static_cast<std::uint16_t>(n);
        } else if (a == "--delay") {
            if (!number(v, 0, 600000, &n)) return fail("--delay must be 0 to 600000 milliseconds");
            o.faults.replyDelay = std::chrono::milliseconds(n);
        } else if (a == "--drop") {
            // The upper bound fits in an int, so the narrowing cast below keeps the value.
            if (!number(v, 1, 1000000000, &n)) return fail("--drop must be a positive number of lines");
            o.faults.dropAfter = static_cast<int>(n);
        }
    }
    if (!modelGiven) return fail("--model is required");
    // Checked only here, since the model may be named after the scanner card.
    if (scanner != 0 && o.meter.model != Model::RV7320) return fail("only an RV-7320 takes a scanner card");
    o.meter.scannerChannels = static_cast<int>(scanner);
    return command;
}

} // namespace sim
