#pragma once
// The command line of a logging run: `cellpump log --resource R --interval MS
// (--count N | --until TIME | --trigger) --chart none|all|strip --points N
// [--in-sheet] --out FILE.xlsx`.
#include <optional>
#include <string>
#include <vector>

namespace cellpump::host {

struct LogOptions {
    std::string resource;
    int interval = 1000;
    int count = 0;          // stop after this many readings (0: not by count)
    std::string until;      // "yyyy/mm/dd hh:nn:ss" or "hh:nn:ss" today
    std::string at;         // start at this time (same forms)
    bool trigger = false;   // start on an external trigger
    short chartMode = 0;    // none 0, all 1, strip 2
    int points = 50;        // strip-chart window
    bool inSheet = false;
    std::string out;
    bool replace = false;   // an existing workbook may be replaced
};

// The options, or nullopt with `error` naming what is wrong.
std::optional<LogOptions> ParseLogOptions(const std::vector<std::string>& arguments, std::string* error);

} // namespace cellpump::host
