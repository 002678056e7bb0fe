/*
 * Builds each record's list label from its first start date, and gathers labels for record numbers
 * kFirstRecord to kLastRecord. ReadRecordLabel opens a file for reading and asks ReadStartDate for
 * the date. ListStartedRecords keeps only the started records and collects the errors, while
 * ListAllSlots gives one entry per number.
 */
#include "desk/records/store/RecordLabels.h"

#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/db/ResultSet.h"

namespace desk {

RecordRead<std::optional<LocalDateTime>> ReadStartDate(db::Connection& record) {
    RecordRead<std::optional<LocalDateTime>> read;
    // The row inserted first (the lowest rowid) holds the start date; any later rows are ignored.
    db::ResultSet rs = record.query("SELECT r_date FROM read_date ORDER BY rowid LIMIT 1");
    if (!rs.ok()) {
        read.error = rs.error();
        return read;
    }
    // With no row, the value and the error both stay empty, which callers treat as an unstarted
    // record.
    if (rs.isEmpty()) return read;
    const db::Value date = rs.field("r_date");
    read.value = ParseStoredDateTime(date.text());
    // A date that is present but cannot be parsed is an error that quotes the stored text.
    if (!read.value) read.error = "the start date \"" + date.text() + "\" is not a date";
    return read;
}

RecordRead<std::optional<std::string>> ReadRecordLabel(const std::string& folder, int recordNumber,
                                                       std::string_view word) {
    RecordRead<std::optional<std::string>> read;
    const std::string path = RecordFilePath(folder, recordNumber);
    // An invalid number or a missing file is an empty slot, not an error.
    if (!IsRecordNumber(recordNumber) || !RecordExists(path)) return read;
    db::Connection record;
    if (RecordOutcome opened = OpenRecordForReading(record, path); !opened.ok()) {
        read.error = "Record " + std::to_string(recordNumber) + ": " + opened.error;
        return read;
    }
    auto date = ReadStartDate(record);
    if (!date.ok()) {
        read.error = "Record " + std::to_string(recordNumber) + " (" + path + "): " + date.error;
        return read;
    }
    if (date.value) read.value = RecordLabel(recordNumber, *date.value, word);
    return read;
}

RecordListing ListStartedRecords(const std::string& folder) {
    RecordListing listing;
    for (int n = kFirstRecord; n <= kLastRecord; ++n) {
        auto label = ReadRecordLabel(folder, n);
        if (!label.ok()) listing.problems.push_back(label.error);
        else if (label.value) listing.records.push_back({n, *label.value});
    }
    return listing;
}

std::vector<std::string> ListAllSlots(const std::string& folder, std::string_view word,
                                      std::vector<std::string>* problems) {
    std::vector<std::string> slots;
    for (int n = kFirstRecord; n <= kLastRecord; ++n) {
        auto label = ReadRecordLabel(folder, n, word);
        if (!label.ok() && problems) problems->push_back(label.error);
        // Even an unreadable record gets a slot, so entry k always matches record kFirstRecord +
        // k.
        slots.push_back(label.value ? *label.value : EmptySlotLabel(n, word));
    }
    return slots;
}

} // namespace desk
