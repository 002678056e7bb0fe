#pragma once
// What the record viewer's grid shows: the page list, the readings of one
// page or of a range search, and the text of each cell.
#include "desk/records/store/RecordOutcome.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/views/RowPositions.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

enum class GridColumn { Value, SecondValue };

// A reading's value as its grid cell shows it: "OVLD" beyond +-9.9e25 (and
// for anything that is not a number), "%.1f" above 1,000,000, "%.3f" above
// 1000, else "%.6f" (so negative values always get six decimals). A second
// value of exactly 9.9e21 (none) and a missing field give an empty cell.
std::string FormatGridValue(std::optional<double> value, GridColumn column);
// "%H : %M : %S"; empty for a missing time.
std::string FormatGridTime(const std::optional<TimeOfDay>& time);

// " %d - %d " for every full page of 10,000 readings and one for the rest;
// a record without readings gets the single entry " 1 - 0 ".
std::vector<std::string> PageLabels(std::int64_t readingCount);

// Page `pageIndex` (from 0) of the record: the readings from position
// pageIndex x pageSize on, read as one range of rowids.
RecordRead<std::vector<StoredReading>> ReadPageAt(db::Connection& record, RowPositions& positions,
                                                  std::int64_t pageIndex, std::int64_t pageSize = kReadingsPerPage);

// The search's limits as the user typed them into "Greater than" and
// "Less than".
struct SearchBounds {
    // NotFinite: a bound beyond the double range ("1e999"), which would
    // otherwise search as infinity or 0.
    enum class Problem { None, Empty, NotFinite, NotAbove };
    Problem problem = Problem::None;
    double above = 0;   // readings must be greater than this ...
    double below = 0;   // ... and less than this
    // The edits rewritten with "%f"; the numbers above are these texts read
    // back, so the search finds what the edits show.
    std::string aboveText;
    std::string belowText;
};
SearchBounds CheckSearchBounds(std::string_view greaterThan, std::string_view lessThan);

// The "%f" rewrite of one edit (the Enter key in "Greater than").
std::string RewriteSearchText(std::string_view text);

struct SearchResult {
    std::vector<StoredReading> readings;  // in logged order
    bool capped = false;                  // the list stopped at the 10,000 limit
};
inline constexpr std::int64_t kSearchLimit = 10000;
// Readings whose main value lies strictly between the bounds, at most
// kSearchLimit of them; `capped` once the limit is reached, even when no
// further reading would match.
RecordRead<SearchResult> SearchReadings(db::Connection& record, double above, double below);

} // namespace desk
