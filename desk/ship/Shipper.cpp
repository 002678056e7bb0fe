#include "desk/ship/Shipper.h"

#include "desk/records/store/RecordNames.h"
#include "desk/ship/ShipSchema.h"
#include "platform/pg/PgAddress.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace desk::ship {

namespace {

std::string recordName(RecordNumber number) { return "record " + std::to_string(number); }

void appendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
    } else {
        char text[32];
        auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        out.append(text, ec == std::errc{} ? end : text);
    }
}

void appendInteger(std::string& out, std::int64_t value) {
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, ec == std::errc{} ? end : text);
}

// Milliseconds since the epoch as seconds with three decimals, exact in text:
// the server takes them with to_timestamp() and no arithmetic of its own.
void appendSeconds(std::string& out, std::int64_t ms) {
    // The magnitude is taken unsigned: the most negative value has no positive twin.
    std::uint64_t magnitude = static_cast<std::uint64_t>(ms);
    if (ms < 0) {
        out += '-';
        magnitude = 0 - magnitude;
    }
    appendInteger(out, static_cast<std::int64_t>(magnitude / 1000));
    const auto digit = [](std::uint64_t n) { return static_cast<char>('0' + n % 10); };
    const char fraction[5] = {'.', digit(magnitude / 100), digit(magnitude / 10), digit(magnitude), '\0'};
    out += fraction;
}

std::string timeText(const TimeOfDay& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

// Array literals in PostgreSQL's text form ("{1,NULL,3}"), one per column of
// a batch: the whole batch travels as a handful of bound parameters.
struct BatchArrays {
    std::string positions = "{", taken = "{", times = "{", stamps = "{", values = "{", seconds = "{";

    void add(const RecordRow& row, std::int64_t takenMs) {
        const bool first = positions.size() == 1;
        if (!first)
            for (std::string* column : {&positions, &taken, &times, &stamps, &values, &seconds}) *column += ',';
        appendInteger(positions, row.position);
        appendSeconds(taken, takenMs);
        times += row.time ? timeText(*row.time) : "NULL";
        if (row.stampMs) appendSeconds(stamps, *row.stampMs);
        else stamps += "NULL";
        if (row.value) appendNumber(values, *row.value);
        else values += "NULL";
        // The record's marker for "no second value" is a missing value here.
        if (row.secondValue && *row.secondValue != NoSecondValue) appendNumber(seconds, *row.secondValue);
        else seconds += "NULL";
    }
    void close() {
        for (std::string* column : {&positions, &taken, &times, &stamps, &values, &seconds}) *column += '}';
    }
};

// A batch goes in as a plain INSERT first: the rows are those after the
// server's last one, so nothing is in the way unless another shipper of this
// bench got there first. Then the unique key refuses the statement whole and
// the batch goes again skipping the rows that are there; so does every later
// batch of that record. The plain insert spares the server the check before
// each row, which costs it about as much as the row itself.
constexpr char kInsertReadings[] =
    "INSERT INTO rv_readings (bench, record, started, position, meter, taken_at, read_time, read_stamp, value, "
    "second_value) "
    "SELECT $1, $2, $3::timestamp, u.p, $4, to_timestamp(u.t), u.rt, to_timestamp(u.s), u.v, u.v2 "
    "FROM unnest($5::bigint[], $6::float8[], $7::time[], $8::float8[], $9::float8[], $10::float8[]) "
    "AS u(p, t, rt, s, v, v2)";
const std::string kInsertReadingsSkipping = std::string(kInsertReadings) + " ON CONFLICT DO NOTHING";
constexpr char kUniqueViolation[] = "23505";

// rv_records.first_position of a start that takes the file from its first
// row on, whatever that row's position: the value every start registered
// since shipping began holds unless it continues an earlier start.
constexpr std::int64_t kWholeFile = 1;
constexpr std::int64_t kLowestPosition = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighestPosition = std::numeric_limits<std::int64_t>::max();

std::int64_t shipFromOf(std::int64_t firstPosition) {
    return firstPosition == kWholeFile ? kLowestPosition : firstPosition;
}

} // namespace

std::string DefaultBenchName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "bench";
    return name;
}

Shipper::Shipper(ShipSettings settings) : settings_(std::move(settings)) {
    if (settings_.batchRows < 1) settings_.batchRows = 1;
}

std::string Shipper::shownAddress() const { return pg::MaskedAddress(settings_.address); }

ShipOutcome Shipper::failure(ShipOutcome::Kind kind, const std::string& what, const std::string& detail) {
    ShipOutcome outcome;
    outcome.kind = kind;
    outcome.message = pg::HideSecrets(what + (detail.empty() ? "" : ": " + detail), settings_.address);
    if (kind != ShipOutcome::Kind::Record) {
        // What the server holds is found out again after any trouble with it.
        states_.clear();
        if (server_.isLost()) Disconnect();
    }
    return outcome;
}

ShipOutcome Shipper::serverFailure(const std::string& what, const pg::Result& result) {
    if (server_.isLost())
        return failure(ShipOutcome::Kind::Lost,
                       "the connection to the server at " + shownAddress() + " broke (" + what + ")",
                       server_.error());
    return failure(ShipOutcome::Kind::Server, "the server at " + shownAddress() + " refused to " + what,
                   result.error().empty() ? server_.error() : result.error());
}

void Shipper::Disconnect() {
    server_.close();
    states_.clear();
}

ShipOutcome Shipper::Connect() {
    states_.clear();
    if (!server_.open(settings_.address, settings_.connectTimeoutSeconds)) {
        const std::string shown = shownAddress();
        switch (server_.failure()) {
        case pg::Failure::BadAddress:
            return failure(ShipOutcome::Kind::BadAddress, "\"" + shown + "\" is not a PostgreSQL address",
                           server_.error());
        case pg::Failure::Unreachable:
            return failure(ShipOutcome::Kind::Unreachable, "no PostgreSQL server answers at " + shown,
                           server_.error());
        case pg::Failure::LoginRefused:
            return failure(ShipOutcome::Kind::LoginRefused, "the server at " + shown + " refused the login",
                           server_.error());
        default:
            return failure(ShipOutcome::Kind::Unreachable, "cannot connect to " + shown, server_.error());
        }
    }
    const SchemaCheck schema = EnsureShipSchema(server_);
    if (!schema.ok()) {
        const ShipOutcome::Kind kind = schema.wrongShape ? ShipOutcome::Kind::WrongTables
                                       : server_.isLost() ? ShipOutcome::Kind::Lost
                                                          : ShipOutcome::Kind::Server;
        ShipOutcome outcome = failure(kind, shownAddress(), schema.error);
        server_.close();
        return outcome;
    }
    return {};
}

ShipOutcome Shipper::prepareStart(RecordNumber number, const LocalDateTime& started,
                                  const std::optional<std::string>& meter, RecordRowReader& reader,
                                  RecordState& state) {
    const std::string start = FormatStoredDateTime(started);
    const std::vector<pg::Param> key = {settings_.bench, std::to_string(number), start};
    state = {};
    state.started = started;
    state.lastTaken = started;

    pg::Result known = server_.execute(
        "SELECT first_position FROM rv_records WHERE bench = $1 AND record = $2 AND started = $3::timestamp", key);
    if (!known.ok()) return serverFailure("read rv_records", known);
    std::int64_t firstPosition = kWholeFile;
    std::optional<std::int64_t> continued;  // the earlier start's last row, when this start goes on after it
    bool askedForEarlier = false;
    if (known.rows() > 0) {
        firstPosition = known.integer(0, 0).value_or(kWholeFile);
    } else {
        if (ShipOutcome asked = findContinuedStart(number, key, reader, continued); !asked.ok()) return asked;
        askedForEarlier = true;
        // Nothing can follow the highest position in order; its row is then the one shipped twice.
        if (continued) firstPosition = *continued == kHighestPosition ? *continued : *continued + 1;
        pg::Result added = server_.execute(
            "INSERT INTO rv_records (bench, record, started, meter, first_position) "
            "VALUES ($1, $2, $3::timestamp, $4, $5) ON CONFLICT DO NOTHING",
            {settings_.bench, std::to_string(number), start, meter, std::to_string(firstPosition)});
        if (!added.ok()) return serverFailure("add to rv_records", added);
        // Another shipper may have been first; its word holds.
        pg::Result agreed = server_.execute(
            "SELECT first_position FROM rv_records WHERE bench = $1 AND record = $2 AND started = $3::timestamp", key);
        if (!agreed.ok()) return serverFailure("read rv_records", agreed);
        firstPosition = agreed.integer(0, 0).value_or(firstPosition);
    }
    state.shipFrom = shipFromOf(firstPosition);
    if (firstPosition == kWholeFile) {
        // 1 is also what follows an earlier start that ends at row 0; the rows
        // up to there are that start's, not this one's.
        if (!askedForEarlier) {
            if (ShipOutcome asked = findContinuedStart(number, key, reader, continued); !asked.ok()) return asked;
        }
        if (continued == 0) state.shipFrom = 1;
    }

    pg::Result end = server_.execute(
        "SELECT position, (extract(epoch FROM taken_at) * 1000)::bigint FROM rv_readings "
        "WHERE bench = $1 AND record = $2 AND started = $3::timestamp ORDER BY position DESC LIMIT 1",
        key);
    if (!end.ok()) return serverFailure("read rv_readings", end);
    if (end.rows() > 0) {
        if (const auto position = end.integer(0, 0); position && *position >= state.shipFrom)
            state.serverEnd = *position;
        if (auto ms = end.integer(0, 1))
            if (auto local = EpochMsToLocal(*ms)) state.lastTaken = *local;
    }
    if (!state.serverEnd) return {};

    // A shipper that began every record at position 1 left the rows at or
    // below zero behind: when the file has rows of this start below the
    // lowest one the server holds, this start is read again from its first
    // row, and the rows that are there are skipped.
    pg::Result lowest = server_.execute(
        "SELECT min(position) FROM rv_readings WHERE bench = $1 AND record = $2 AND started = $3::timestamp", key);
    if (!lowest.ok()) return serverFailure("read rv_readings", lowest);
    const RecordRead<RecordRows> first = reader.ReadFrom(state.shipFrom, 1);
    if (!first.ok()) return failure(ShipOutcome::Kind::Record, recordName(number), first.error);
    const std::optional<std::int64_t> lowestThere = lowest.integer(0, 0);
    if (lowestThere && !first.value.rows.empty() && first.value.rows.front().position < *lowestThere) {
        state.serverEnd.reset();
        state.lastTaken = started;
        state.contended = true;
    }
    return {};
}

ShipOutcome Shipper::findContinuedStart(RecordNumber number, const std::vector<pg::Param>& key,
                                        RecordRowReader& reader, std::optional<std::int64_t>& continued) {
    // A record restarted into its old file keeps the earlier readings: when
    // the file's row where the server's last earlier start ends is the very
    // reading the server holds, this start begins after it.
    continued.reset();
    pg::Result earlier = server_.execute(
        "SELECT position, value, read_time::text FROM rv_readings "
        "WHERE bench = $1 AND record = $2 AND started = (SELECT max(started) FROM rv_records "
        "WHERE bench = $1 AND record = $2 AND started < $3::timestamp) "
        "ORDER BY position DESC LIMIT 1",
        key);
    if (!earlier.ok()) return serverFailure("read rv_readings", earlier);
    if (earlier.rows() == 0) return {};
    const std::int64_t position = earlier.integer(0, 0).value_or(0);
    const RecordRead<RecordRows> there = reader.ReadFrom(position, 1);
    if (!there.ok()) return failure(ShipOutcome::Kind::Record, recordName(number), there.error);
    if (there.value.rows.empty() || there.value.rows.front().position != position) return {};
    const RecordRow& row = there.value.rows.front();
    const bool sameValue = earlier.isNull(0, 1)
                               ? !row.value
                               : row.value && std::strtod(earlier.text(0, 1).c_str(), nullptr) == *row.value;
    const bool sameTime = earlier.isNull(0, 2) ? !row.time : row.time && timeText(*row.time) == earlier.text(0, 2);
    if (sameValue && sameTime) continued = position;
    return {};
}

ShipOutcome Shipper::lostBatch(std::int64_t rows) {
    return failure(ShipOutcome::Kind::Lost,
                   "the connection to the server at " + shownAddress() + " broke during a batch of " +
                       std::to_string(rows) +
                       " rows; the server rolled that batch back, and shipping resumes where its rows end",
                   server_.error());
}

ShipOutcome Shipper::sendBatch(RecordNumber number, const RecordState& state, const std::optional<std::string>& meter,
                               const std::vector<RecordRow>& rows, ReadingClock& clock) {
    BatchArrays arrays;
    for (const RecordRow& row : rows) arrays.add(row, clock.Next(row.time, row.stampMs));
    arrays.close();
    batch_ = {settings_.bench, std::to_string(number), FormatStoredDateTime(state.started), meter,
              std::move(arrays.positions), std::move(arrays.taken), std::move(arrays.times),
              std::move(arrays.stamps), std::move(arrays.values), std::move(arrays.seconds)};
    if (!server_.send(state.contended ? kInsertReadingsSkipping : std::string(kInsertReadings), batch_))
        return lostBatch(static_cast<std::int64_t>(rows.size()));
    return {};
}

ShipOutcome Shipper::takeBatch(RecordState& state, std::int64_t sent, std::int64_t position,
                               std::int64_t lastPosition, const ShipHooks& hooks, RecordShipReport& report) {
    pg::Result result = server_.take();
    if (!result.ok() && !state.contended && result.sqlState() == kUniqueViolation) {
        // Another shipper of this bench is at work on the record.
        state.contended = true;
        if (!server_.send(kInsertReadingsSkipping, batch_)) return lostBatch(sent);
        result = server_.take();
    }
    if (!result.ok()) {
        if (server_.isLost()) return lostBatch(sent);
        return failure(ShipOutcome::Kind::Server, "the server at " + shownAddress() + " refused a batch of " +
                                                      std::to_string(sent) + " rows",
                       result.error());
    }
    report.added += result.affectedRows();
    report.sent += sent;
    if (hooks.committed) hooks.committed(result.affectedRows(), sent, position, lastPosition);
    return {};
}

ShipOutcome Shipper::ShipRecord(const std::string& path, RecordNumber number, const ShipHooks& hooks,
                                RecordShipReport& report) {
    report = {};
    if (!connected()) {
        if (ShipOutcome connected = Connect(); !connected.ok()) return connected;
    }
    RecordRowReader reader;
    if (RecordOutcome opened = reader.Open(path); !opened.ok())
        return failure(ShipOutcome::Kind::Record, recordName(number), opened.error);

    constexpr std::int64_t kNoRows = std::numeric_limits<std::int64_t>::max();
    for (;;) {  // once for each start the record shows while it is shipped
        const RecordRead<RecordRows> head = reader.ReadAfter(kNoRows, 0);
        if (!head.ok()) return failure(ShipOutcome::Kind::Record, recordName(number), head.error);
        if (!head.value.started)
            return failure(ShipOutcome::Kind::Record, recordName(number),
                           path + " has no start date, so its rows have no key; it is not shipped");
        const LocalDateTime started = *head.value.started;
        const std::optional<std::string> meter = head.value.meter;
        auto found = states_.find(path);
        if (found == states_.end() || found->second.started != started) {
            RecordState fresh;
            if (ShipOutcome prepared = prepareStart(number, started, meter, reader, fresh); !prepared.ok())
                return prepared;
            found = states_.insert_or_assign(path, fresh).first;
        }
        RecordState& state = found->second;
        ReadingClock clock(state.lastTaken);

        // The next batch is read from the file while the server takes the one before.
        std::optional<std::int64_t> after = state.serverEnd;
        std::int64_t pendingEnd = 0, pendingRows = 0;
        LocalDateTime pendingTaken;
        bool restarted = false;
        std::int64_t lastPosition = head.value.lastPosition;
        for (;;) {
            const bool stop = hooks.stopRequested && hooks.stopRequested();
            RecordRead<RecordRows> batch;
            if (!stop)
                batch = after ? reader.ReadAfter(*after, settings_.batchRows)
                              : reader.ReadFrom(state.shipFrom, settings_.batchRows);
            if (pendingRows > 0) {
                if (ShipOutcome taken = takeBatch(state, pendingRows, pendingEnd, std::max(lastPosition, pendingEnd), hooks, report);
                    !taken.ok())
                    return taken;
                state.serverEnd = pendingEnd;
                state.lastTaken = pendingTaken;
                pendingRows = 0;
            }
            if (stop) break;
            if (!batch.ok()) return failure(ShipOutcome::Kind::Record, recordName(number), batch.error);
            lastPosition = batch.value.lastPosition;
            if (batch.value.started != started) {
                restarted = true;
                break;
            }
            if (batch.value.rows.empty()) break;
            if (ShipOutcome sent = sendBatch(number, state, meter, batch.value.rows, clock); !sent.ok()) return sent;
            pendingRows = static_cast<std::int64_t>(batch.value.rows.size());
            pendingEnd = batch.value.rows.back().position;
            pendingTaken = clock.previous();
            after = pendingEnd;
        }
        // Counted, not taken from positions: rows may lie far apart.
        const RecordRead<std::int64_t> behind =
            state.serverEnd ? reader.CountAfter(*state.serverEnd) : reader.CountFrom(state.shipFrom);
        if (!behind.ok()) return failure(ShipOutcome::Kind::Record, recordName(number), behind.error);
        report.behind = behind.value;
        if (!restarted) return {};
    }
}

} // namespace desk::ship
