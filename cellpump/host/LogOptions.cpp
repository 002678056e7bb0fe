/*
 * Turns the arguments of a logging run into LogOptions, or into the first error found. Each option
 * starting with "--" may appear only once. The three flags take no value. Every other known option
 * consumes the next argument as its value, whatever that argument looks like. Numbers must be
 * whole decimal integers within fixed ranges. After the loop the rules that involve more than one
 * option are checked: resource and out are required, out must end in .xlsx, and count/until and
 * at/trigger are each mutually exclusive.
 */
#include "cellpump/host/LogOptions.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <iterator>

namespace cellpump::host {
namespace {

// Accepts only text that is entirely a decimal integer within [low, high]. "250" passes, while
// "250ms", " 250" and "+250" fail. A value too large for int fails through ec, and *out is left
// unchanged on any failure.
bool ParseInt(const std::string& text, int low, int high, int* out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    *out = value;
    return true;
}

} // namespace

std::optional<LogOptions> ParseLogOptions(const std::vector<std::string>& arguments, std::string* error) {
    LogOptions options;
    auto fail = [&](const std::string& text) -> std::optional<LogOptions> {
        *error = text;
        return std::nullopt;
    };
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // A second --count would silently win over the first: one of each.
        if (name.starts_with("--") && !given.insert(name).second) return fail(name + " is given twice");
        auto value = [&]() -> const std::string* {
            // Advances i past the value it returns, so the loop does not read the value again as
            // an option name.
            return i + 1 < arguments.size() ? &arguments[++i] : nullptr;
        };
        if (name == "--in-sheet") { options.inSheet = true; continue; }
        if (name == "--trigger") { options.trigger = true; continue; }
        if (name == "--replace") { options.replace = true; continue; }
        // Any bare word is rejected, including a value given to a flag such as "--trigger yes".
        if (name.rfind("--", 0) != 0) return fail("unexpected argument " + name);
        static const char* const kValued[] = {"--resource", "--out", "--until", "--at", "--interval",
                                              "--count", "--points", "--chart"};
        if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued))
            return fail("unknown option " + name);
        const std::string* text = value();
        if (!text) return fail(name + " needs a value");
        if (name == "--resource") options.resource = *text;
        else if (name == "--out") options.out = *text;
        else if (name == "--until") options.until = *text;
        else if (name == "--at") options.at = *text;
        else if (name == "--interval") {
            // Allowed range is 10 ms up to 86400000 ms (one day).
            if (!ParseInt(*text, 10, 86400000, &options.interval)) return fail("--interval takes 10 to 86400000 ms");
        } else if (name == "--count") {
            if (!ParseInt(*text, 1, 1048575, &options.count)) return fail("--count takes 1 to 1048575 readings");
        } else if (name == "--points") {
            if (!ParseInt(*text, 1, 29998, &options.points)) return fail("--points takes 1 to 29998");
        } else if (name == "--chart") {
            if (*text == "none") options.chartMode = 0;
            else if (*text == "all") options.chartMode = 1;
            else if (*text == "strip") options.chartMode = 2;
            else return fail("--chart takes none, all or strip");
        } else {
            return fail("unknown option " + name);
        }
    }
    if (options.resource.empty()) return fail("--resource is needed");
    if (options.out.empty()) return fail("--out FILE.xlsx is needed");
    // The check is case-sensitive, so "run.XLSX" is refused, and so is a bare ".xlsx" with no name
    // before it (size 5 passes, but see the size check for shorter names).
    if (options.out.size() < 5 || options.out.substr(options.out.size() - 5) != ".xlsx")
        return fail("--out must name an .xlsx file");
    // The bool count > 0 and the bool for a non-empty until add up to 2 only when both are given.
    // Since --count cannot be 0 after parsing, count > 0 means it was given. For example, "--count
    // 5 --until 12:00:00" gives 1 + 1 = 2 and fails.
    if ((options.count > 0) + !options.until.empty() > 1) return fail("give --count or --until, not both");
    if (options.trigger && !options.at.empty()) return fail("give --at or --trigger, not both");
    return options;
}

} // namespace cellpump::host
