/*
 * Runs the statistics of a record inside SQLite by registering a one-argument aggregate whose user
 * data is the ReadingStatistics being filled, so each step adds one value straight into that
 * object. QueryStatistics registers it, runs a single query over `read` that also counts every
 * row, and lets the registration be dropped when it returns. The statistics live in the object,
 * not in the SQL result. FormatStatistics then turns them into the texts shown.
 */
#include "desk/records/views/StatisticsQuery.h"

#include "desk/app/NumberText.h"
#include "platform/db/ResultSet.h"

#include <sqlite3.h>

namespace desk {

namespace {

constexpr char kFunctionName[] = "rv_reading_statistics";

void stepStatistics(sqlite3_context* context, int, sqlite3_value** args) {
    // NULL values are skipped, so rows without a main value add nothing, while count(*) in the
    // query still counts them.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) return;
    static_cast<ReadingStatistics*>(sqlite3_user_data(context))->Add(sqlite3_value_double(args[0]));
}

void finishStatistics(sqlite3_context* context) {
    // The aggregate's SQL result is only the count; QueryStatistics never reads this column, since
    // the totals are already in the object.
    sqlite3_result_int64(context, static_cast<ReadingStatistics*>(sqlite3_user_data(context))->count());
}

// The aggregate feeds the statistics object it was registered with; it is
// removed again when the query is done, so no pointer outlives the object.
class RegisteredAggregate {
public:
    RegisteredAggregate(sqlite3* db, ReadingStatistics* statistics) : db_(db) {
        ok_ = sqlite3_create_function_v2(db_, kFunctionName, 1, SQLITE_UTF8, statistics, nullptr, stepStatistics,
                                         finishStatistics, nullptr) == SQLITE_OK;
    }
    ~RegisteredAggregate() {
        if (ok_)
            sqlite3_create_function_v2(db_, kFunctionName, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    bool ok() const { return ok_; }

private:
    sqlite3* db_;
    bool ok_ = false;
};

} // namespace

RecordRead<ReadingStatistics> QueryStatistics(db::Connection& record, std::int64_t* rowCount) {
    RecordRead<ReadingStatistics> read;
    if (!record.isOpen()) {
        read.error = "the record is not open";
        return read;
    }
    RegisteredAggregate aggregate(record.handle(), &read.value);
    if (!aggregate.ok()) {
        read.error = sqlite3_errmsg(record.handle());
        return read;
    }
    // `rs` is declared after `aggregate`, so the statement is finished before the function is
    // removed.
    db::ResultSet rs = record.query(std::string("SELECT ") + kFunctionName + "(read_value), count(*) FROM read");
    if (!rs.ok()) {
        read.error = rs.error();
        // A failed query may have fed part of the values already; resetting keeps partial totals
        // from reaching the caller.
        read.value.Reset();
    } else if (rowCount) {
        *rowCount = rs.field(1).toInteger().value_or(0);
    }
    return read;
}

std::string StatisticText(double value) {
    std::string text = FormatFixed(value, 7);
    // Values that fit are left whole: 3.5 gives "3.5000000", nine characters, unchanged.
    if (text.size() > 12) text.resize(12);
    return text;
}

StatisticsTexts FormatStatistics(const ReadingStatistics& statistics) {
    StatisticsTexts texts;
    texts.count = std::to_string(statistics.count());
    // The maximum, minimum and mean are dereferenced only when something was counted.
    if (statistics.count() > 0) {
        texts.maximum = StatisticText(*statistics.maximum());
        texts.minimum = StatisticText(*statistics.minimum());
        texts.average = StatisticText(*statistics.mean());
    }
    return texts;
}

} // namespace desk
