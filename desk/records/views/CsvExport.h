#pragma once
// A record written out as comma-separated text: a heading line naming the
// record's start, then one line per reading with its time in double quotes,
// the main value and the second value. Every line ends with "\r\n", as the
// files made by the older program did, so tools that read those read these.
#include "desk/records/store/RecordOutcome.h"
#include "desk/records/store/RecordQueries.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace desk {

inline constexpr char kCsvLineEnd[] = "\r\n";

// "Time,Value,Value_2ND, ,DateTime : ( 24 / 05 / 17 -- 14 : 03 : 09 )" with
// the part of the record label from its opening parenthesis on.
std::string CsvHeading(std::string_view recordLabel);
// One reading's line without its line end: "\"14 : 03 : 09\",1.50000000000000, ".
// A value of exactly 9.9e37 is "OVLD"; a second value of exactly 9.9e21 is a
// single blank; other numbers have 14 decimals. Missing fields stay empty.
void AppendCsvLine(std::string& out, const StoredReading& reading);

// The name the export writes to: the name the user gave, without its folder,
// with ".csv" appended in every case ("x.csv" becomes "x.csv.csv"), in the
// folder the user chose.
std::string CsvTargetPath(const std::string& chosenPath);

struct CsvExportReport {
    enum class End { Done, NoData, Cancelled, Failed };
    End end = End::Done;
    std::int64_t lines = 0;  // reading lines written
    std::string error;       // for Failed
    bool unstamped = false;  // preciseTimes on a record made before stamps were kept
};

struct CsvExportHooks {
    // Told the lines written so far, now and then; false cancels the export.
    std::function<bool(std::int64_t written, std::int64_t total)> progress;
    // Each line gets a fourth field, the reading's stamp as a local ISO 8601
    // date-time with milliseconds (empty for a reading without one), under
    // the heading "LocalDateTime" in place of the blank one. Without it the
    // text is exactly what the record viewer writes.
    bool preciseTimes = false;
};

// Takes the next bytes of the text; false (with the reason) when they could
// not be written.
using CsvSink = std::function<bool(std::string_view bytes, std::string& error)>;

// Writes the heading and at most as many readings as the record counted when
// the export began (a writer may be appending meanwhile), in pieces of about
// a megabyte. Every write is checked.
CsvExportReport WriteRecordCsv(db::Connection& record, std::string_view recordLabel, const CsvSink& sink,
                               const CsvExportHooks& hooks = {});

// The whole export into a file: written beside the target and renamed over
// it only once complete, so a failed or cancelled export leaves no half file
// and never spoils a file that was there.
CsvExportReport ExportRecordCsv(db::Connection& record, std::string_view recordLabel, const std::string& path,
                                const CsvExportHooks& hooks = {});

} // namespace desk
