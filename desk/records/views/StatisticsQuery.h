#pragma once
// The statistics of a record's main values (count, maximum, minimum, mean),
// worked out inside the database engine in one pass as an aggregate, by the
// same ReadingStatistics that live statistics use.
#include "desk/records/views/ReadingStatistics.h"
#include "desk/records/store/RecordOutcome.h"
#include "platform/db/Connection.h"

#include <string>

namespace desk {

// Every non-NULL `read_value` of the open record, in logged order. The same
// pass counts the rows of `read` into `rowCount` when one is given.
RecordRead<ReadingStatistics> QueryStatistics(db::Connection& record, std::int64_t* rowCount = nullptr);

// How the viewer and "rvctl stats" show the statistics: the count with "%d",
// the others with "%.7f" cut to their first 12 characters. A record without
// readings shows the count 0 and empty texts for the rest.
struct StatisticsTexts {
    std::string count;
    std::string maximum;
    std::string minimum;
    std::string average;
};
StatisticsTexts FormatStatistics(const ReadingStatistics& statistics);

// "%.7f" cut to its first 12 characters (123456.123 shows as 123456.12300).
std::string StatisticText(double value);

} // namespace desk
