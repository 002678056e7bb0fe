/*
 * Decides which saved positions a run leaves unlogged and words a message about them.
 * UnloggedPositions walks the polled positions in order and uses IsUnlogged to skip earlier
 * positions already left out; UnloggedMessage turns the result into one line per entry.
 */
#include "desk/panel/LoggingPlan.h"

#include "desk/app/LanguageText.h"
#include "desk/records/store/RecordNames.h"

#include <algorithm>

namespace desk::panel {

std::vector<UnloggedPosition> UnloggedPositions(const ModeState& mode, int polledCount) {
    std::vector<UnloggedPosition> unlogged;
    // Out-of-range counts are clamped, so a negative count gives an empty list and a count above
    // kPositions checks every position.
    const int count = std::clamp(polledCount, 0, kPositions);
    for (int p = 0; p < count; ++p) {
        const auto at = static_cast<std::size_t>(p);
        if (!mode.saveFlags[at]) continue;
        const int record = mode.recordNumbers[at];
        if (!IsRecordNumber(record)) {
            unlogged.push_back({p, record, -1});
            continue;
        }
        // Only an earlier position that is itself logged can claim the record: with positions 0, 1
        // and 2 all on one record, 1 and 2 both list 0 as sharedWith.
        for (int q = 0; q < p; ++q) {
            const auto earlier = static_cast<std::size_t>(q);
            if (mode.saveFlags[earlier] && mode.recordNumbers[earlier] == record && !IsUnlogged(unlogged, q)) {
                unlogged.push_back({p, record, q});
                break;
            }
        }
    }
    return unlogged;
}

bool IsUnlogged(const std::vector<UnloggedPosition>& unlogged, int position) {
    return std::any_of(unlogged.begin(), unlogged.end(),
                       [position](const UnloggedPosition& u) { return u.position == position; });
}

std::string UnloggedMessage(const std::vector<UnloggedPosition>& unlogged,
                            const std::function<std::string(int position)>& name) {
    std::string text;
    for (const UnloggedPosition& u : unlogged) {
        if (!text.empty()) text += "\n";
        if (u.sharedWith < 0)
            text += FillText(GetText("1040", "%1 is not saved: no record is chosen."), {name(u.position)});
        else
            text += FillText(GetText("1041", "%1 is not saved: Record %2 is saved by %3."),
                             {name(u.position), std::to_string(u.record), name(u.sharedWith)});
    }
    return text;
}

} // namespace desk::panel
