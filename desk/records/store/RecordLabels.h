#pragma once
// The labels by which lists show record files, read from their start dates.
// Every file is opened for reading only and closed before returning; a file
// that cannot be read is reported and the other records are still listed.
#include "desk/records/store/RecordOutcome.h"
#include "desk/records/store/RecordTime.h"
#include "platform/db/Connection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

// The start date of an open record: nothing when the file has no date row.
RecordRead<std::optional<LocalDateTime>> ReadStartDate(db::Connection& record);

// The label of record `recordNumber`; no label (and no error) for an empty
// slot or a file without a date row; an error naming the file when it is not
// a record file or cannot be read.
RecordRead<std::optional<std::string>> ReadRecordLabel(const std::string& folder, int recordNumber,
                                                       std::string_view word = "Record");

struct ListedRecord {
    int number = 0;
    std::string label;
};

struct RecordListing {
    std::vector<ListedRecord> records;   // started records, in number order
    std::vector<std::string> problems;   // one message per unreadable file
};

// Records 1 to 10 that have been started, as the viewer and the chart list them.
RecordListing ListStartedRecords(const std::string& folder);

// All ten slots as the mode dialog and the multiple-readings dialog list them:
// the label of a started record, else "<word> <n>". Entry k is record k + 1.
std::vector<std::string> ListAllSlots(const std::string& folder, std::string_view word,
                                      std::vector<std::string>* problems = nullptr);

} // namespace desk
