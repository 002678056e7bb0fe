/*
 * Walks the record numbers in order and hands each record file that exists to Shipper::ShipRecord,
 * adding its added, sent and behind counts to one report. A record-level failure is noted and the
 * walk goes on; any other failure ends the round. The stop hook is checked before each record and
 * also passed down into the record's shipping.
 */
#include "desk/ship/ShipFolder.h"

#include "desk/records/store/RecordFolder.h"

namespace desk::ship {

FolderShipReport ShipFolder(Shipper& shipper, const std::string& folder, std::optional<RecordNumber> only,
                            const FolderHooks& hooks) {
    FolderShipReport report;
    for (RecordNumber number = kFirstRecord; number <= kLastRecord; ++number) {
        // With `only` set, every other number is passed over without touching its file.
        if (only && number != *only) continue;
        if (hooks.stopRequested && hooks.stopRequested()) break;
        const std::string path = RecordFilePath(folder, number);
        if (!RecordExists(path)) {
            if (only) report.problems.push_back("record " + std::to_string(number) + ": there is no " + path);
            continue;
        }
        ShipHooks recordHooks;
        recordHooks.stopRequested = hooks.stopRequested;
        // Adapts the per-record hook: the added and sent counts are dropped and the record number
        // is put in front of the positions.
        if (hooks.committed)
            recordHooks.committed = [&hooks, number](std::int64_t, std::int64_t, std::int64_t position,
                                                     std::int64_t lastPosition) {
                hooks.committed(number, position, lastPosition);
            };
        RecordShipReport shipped;
        const ShipOutcome outcome = shipper.ShipRecord(path, number, recordHooks, shipped);
        report.added += shipped.added;
        report.sent += shipped.sent;
        report.behind += shipped.behind;
        // A record that cannot be read is only noted; the next record is still shipped.
        if (outcome.kind == ShipOutcome::Kind::Record) {
            report.problems.push_back(outcome.message);
        } else if (!outcome.ok()) {
            // Counts from this record are already added above; records after it are not tried this
            // round.
            report.server = outcome;
            break;
        }
    }
    return report;
}

} // namespace desk::ship
