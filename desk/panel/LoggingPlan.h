#pragma once
// Which saved positions a run can log. A position logs only with a record
// number of 1-10, and two positions never write one record: the later of two
// that share one is left out. START tells the user about every position left
// out, so saving is never dropped without a word.
#include "desk/panel/ModeState.h"

#include <functional>
#include <string>
#include <vector>

namespace desk::panel {

struct UnloggedPosition {
    int position = 0;
    int record = 0;       // the record it was meant to write (0: none chosen)
    int sharedWith = -1;  // the earlier position that writes that record; -1: no record
};

// The saved positions among the first `polledCount` that a run does not log.
std::vector<UnloggedPosition> UnloggedPositions(const ModeState& mode, int polledCount);
bool IsUnlogged(const std::vector<UnloggedPosition>& unlogged, int position);

// One line a position: "<name> is not saved: Record 4 is saved by <name>." or
// "<name> is not saved: no record is chosen.". `name` gives the meter of a position.
std::string UnloggedMessage(const std::vector<UnloggedPosition>& unlogged,
                            const std::function<std::string(int position)>& name);

} // namespace desk::panel
