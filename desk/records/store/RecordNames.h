#pragma once
// Names and markers shared by every writer and reader of record files: the
// ten record numbers, the file name, the labels lists show, and the values
// that stand for an overload and for a reading without a second value.
#include "desk/records/store/RecordTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace desk {

// A record number: 1 to 10. There are exactly ten record slots, and every
// listing walks them in ascending order.
using RecordNumber = int;
constexpr RecordNumber kFirstRecord = 1;
constexpr RecordNumber kLastRecord = 10;
constexpr int kRecordSlots = kLastRecord - kFirstRecord + 1;
constexpr bool IsRecordNumber(int n) { return n >= kFirstRecord && n <= kLastRecord; }

// Stored for a reading the meter reported as overloaded (its 9.9E37).
constexpr double OverloadValue = 9.9e37;
// Stored in the second field of a reading that has no second value.
constexpr double NoSecondValue = 9.9e21;

// "<folder>/DBfile_DB<n>.db".
std::string RecordFilePath(const std::string& folder, RecordNumber recordNumber);
// "<record file>.lock": the side file a writer holds locked while it writes.
std::string RecordLockPath(const std::string& recordPath);

// "Record 3            ( 24 / 05 / 17 -- 14 : 03 : 09 )": the record number,
// twelve blanks, and the start date in parentheses. `word` is "Record" in
// most lists; the multiple-readings dialog says "DBSfile".
std::string RecordLabel(RecordNumber recordNumber, const LocalDateTime& started, std::string_view word = "Record");
// "Record 3": a slot without a start date, where a list shows all ten.
std::string EmptySlotLabel(RecordNumber recordNumber, std::string_view word = "Record");

// The record number of a label: the 8th and 9th characters read as a decimal
// number ("3 " gives 3, "10" gives 10). Anything that does not give 1 to 10,
// such as a prompt text shown in a list, gives nothing.
std::optional<RecordNumber> ParseRecordNumber(std::string_view label);

} // namespace desk
