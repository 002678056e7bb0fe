/*
 * Waits out a lost meter for a logging run. MeterReconnect::Wait closes the session, then searches
 * for the same identity every kSearchEvery until the meter answers, reopens the session on the
 * resource where it was found, and reports how long it was away and how many readings the file
 * lacks. The resource found replaces resource_, so a later loss is searched from there.
 * strangersTold_ lasts as long as the object, so each stranger is reported once over all waits.
 * The caller's callbacks decide when to stop and count the record's rows.
 */
#include "desk/cli/LogReconnect.h"

#include "desk/cli/TerminalText.h"
#include "desk/link/MeterSearch.h"
#include "desk/records/store/MultipleReadings.h"
#include "desk/records/store/RecordTime.h"

#include <cstdio>
#include <ostream>
#include <thread>

namespace desk::cli {

// Two-digit fields from SystemNow: 9:05:03 becomes "09:05:03", well inside the 32-byte buffer.
std::string LocalClockText() {
    const LocalDateTime now = SystemNow();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text;
}

bool MeterReconnect::Wait(DirectSession& session, const std::function<bool()>& stopRequested,
                          const std::function<std::int64_t()>& rowsInFile, std::int64_t rowsExpected) {
    using Steady = std::chrono::steady_clock;
    // Taken before the close and the first search, so the reported outage includes both.
    const Steady::time_point lost = Steady::now();
    session.Close();
    err_ << MeterShortName(identity_) << " lost at " << LocalClockText() << ", searching" << std::endl;
    // round is each search's deadline, kSearchEvery after the previous deadline rather than after
    // the previous search ended. A search that outlasts the period is followed at once by the next
    // one, with no nap.
    for (Steady::time_point round = Steady::now();; round += kSearchEvery) {
        // Short naps, so Ctrl-C ends the wait at once.
        while (Steady::now() < round) {
            if (stopRequested()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Checked again because the naps may be skipped and a search can take up to the time-out;
        // a stop asked for meanwhile must not lead to a reopen.
        if (stopRequested()) return false;
        const MeterSearchResult found = SearchMeter(identity_, resource_, timeoutMs_);
        for (const std::string& stranger : found.strangers)
            if (strangersTold_.insert(stranger).second)
                err_ << "rvctl: " << Printable(stranger) << " is not " << MeterShortName(identity_)
                     << "; not taken" << std::endl;
        if (stopRequested()) return false;
        if (!found.found()) continue;
        // One reading per "read?" again: the meter may have been switched off and on.
        if (!session.Open(found.resource, timeoutMs_) || !session.Write(kSampleCountOne)) {
            // A failed open or setup is closed and tried again next round, so no half-open session
            // is carried into the next attempt.
            session.Close();
            continue;
        }
        if (found.resource != resource_)
            err_ << "rvctl: " << MeterShortName(identity_) << " answers at " << Printable(found.resource)
                 << " now" << std::endl;
        resource_ = found.resource;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Steady::now() - lost).count();
        const std::int64_t rows = rowsInFile();
        // A negative count, or one above the expected count, reports 0 rather than a wrong number.
        // For example, 120 expected and 117 in the file gives "3 readings lost".
        const std::int64_t missing = rows < 0 || rows > rowsExpected ? 0 : rowsExpected - rows;
        err_ << "back at " << LocalClockText() << " after " << seconds << " s, " << missing
             << (missing == 1 ? " reading" : " readings") << " lost in the file" << std::endl;
        return true;
    }
}

} // namespace desk::cli
