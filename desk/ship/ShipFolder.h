#pragma once
// One round of shipping over the record folder: every started record (or one
// named record), each caught up in turn.
#include "desk/ship/Shipper.h"

#include <optional>
#include <string>
#include <vector>

namespace desk::ship {

struct FolderShipReport {
    std::int64_t added = 0;
    std::int64_t sent = 0;
    std::int64_t behind = 0;            // rows of the records not on the server after the round
    std::vector<std::string> problems;  // records that could not be read; the others were shipped
    ShipOutcome server;                 // the server's failure that ended the round, if any
    bool ok() const { return problems.empty() && server.ok(); }
};

// Hooks get the record number of the record being shipped first.
struct FolderHooks {
    std::function<bool()> stopRequested;
    std::function<void(RecordNumber, std::int64_t position, std::int64_t lastPosition)> committed;
};

// `only`: ship that record alone; its file missing is then a problem. Without
// it, missing records are skipped.
FolderShipReport ShipFolder(Shipper& shipper, const std::string& folder, std::optional<RecordNumber> only,
                            const FolderHooks& hooks = {});

} // namespace desk::ship
