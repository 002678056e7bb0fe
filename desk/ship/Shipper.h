#pragma once
// Ships the readings of record files into a lab's PostgreSQL server, each row
// exactly once. A row's key is (bench, record, record start, row position) and
// is unique on the server; a batch meeting rows that are there is sent again
// skipping them (INSERT ... ON CONFLICT DO NOTHING), so a re-run, a shipper
// killed in the middle of a batch, or two shippers at once never double a row. Each batch is
// one INSERT statement, so one transaction: a batch the server loses is
// rolled back whole. A record is taken up where the server's rows of it end.
//
// A record restarted into an existing file (its earlier readings kept, a new
// start date) continues the rows the server already holds under the earlier
// start: those are not shipped a second time under the new one.
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordRowReader.h"
#include "desk/ship/ReadingClock.h"
#include "platform/pg/PgConnection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desk::ship {

struct ShipSettings {
    std::string address;  // "postgresql://..." or libpq's key=value form
    std::string bench;    // names this bench on the server
    std::int64_t batchRows = 5000;
    int connectTimeoutSeconds = 10;
};

// The bench's host name: the default bench name.
std::string DefaultBenchName();

struct ShipOutcome {
    enum class Kind {
        None,
        BadAddress,   // the address cannot be read
        Unreachable,  // no server answers at the address
        LoginRefused, // the server refused the login
        Lost,         // the connection broke; the batch under way was rolled back
        WrongTables,  // a table of the same name has another shape
        Server,       // the server refused a statement
        Record,       // this record file could not be read; others go on
    };
    Kind kind = Kind::None;
    std::string message;
    bool ok() const { return kind == Kind::None; }
    // Whether the server side failed (as opposed to one record file).
    bool serverFailed() const { return kind != Kind::None && kind != Kind::Record; }
};

struct ShipHooks {
    std::function<bool()> stopRequested;  // looked at between batches
    // After each committed batch: rows the server took new, rows sent, the
    // record's position the server now holds, and the record's last row.
    std::function<void(std::int64_t added, std::int64_t sent, std::int64_t position, std::int64_t lastPosition)>
        committed;
};

struct RecordShipReport {
    std::int64_t added = 0;   // rows new to the server
    std::int64_t sent = 0;    // rows sent (a row another shipper had already sent is skipped)
    std::int64_t behind = 0;  // rows of the record not on the server when the run ended
};

class Shipper {
public:
    explicit Shipper(ShipSettings settings);

    const ShipSettings& settings() const { return settings_; }
    // The address as messages show it: the password masked.
    std::string shownAddress() const;

    // Connects and makes or checks the tables.
    ShipOutcome Connect();
    bool connected() const { return server_.isOpen() && !server_.isLost(); }
    void Disconnect();

    // Ships the rows of record `number` (its file at `path`) that the server
    // lacks, batch after batch, until the record is caught up or a stop is
    // requested.
    ShipOutcome ShipRecord(const std::string& path, RecordNumber number, const ShipHooks& hooks,
                           RecordShipReport& report);

private:
    // What is known of one record's start on the server.
    struct RecordState {
        LocalDateTime started;
        std::int64_t shipFrom = 0;        // the first position of the file that belongs to this start
        // The last position the server holds of this start; nothing while it
        // holds none, and shipping begins at shipFrom.
        std::optional<std::int64_t> serverEnd;
        LocalDateTime lastTaken;          // local time of the reading at serverEnd (the start when none)
        bool contended = false;           // another shipper sends rows of it too: skip what is there
    };
    ShipOutcome failure(ShipOutcome::Kind kind, const std::string& what, const std::string& detail);
    ShipOutcome serverFailure(const std::string& what, const pg::Result& result);
    ShipOutcome prepareStart(RecordNumber number, const LocalDateTime& started, const std::optional<std::string>& meter,
                             RecordRowReader& reader, RecordState& state);
    // The position of the earlier start's last row on the server when this
    // start of the file goes on after it; nothing in `continued` otherwise.
    ShipOutcome findContinuedStart(RecordNumber number, const std::vector<pg::Param>& key, RecordRowReader& reader,
                                   std::optional<std::int64_t>& continued);
    ShipOutcome lostBatch(std::int64_t rows);
    ShipOutcome sendBatch(RecordNumber number, const RecordState& state, const std::optional<std::string>& meter,
                          const std::vector<RecordRow>& rows, ReadingClock& clock);
    ShipOutcome takeBatch(RecordState& state, std::int64_t sent, std::int64_t position, std::int64_t lastPosition, const ShipHooks& hooks,
                          RecordShipReport& report);

    ShipSettings settings_;
    pg::Connection server_;
    std::vector<pg::Param> batch_;  // the batch on its way, kept to send again
    std::map<std::string, RecordState> states_;  // by record path
};

} // namespace desk::ship
