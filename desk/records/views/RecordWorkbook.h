#pragma once
// A record written as a spreadsheet workbook: the heading row of the text
// export, one row per reading with the time of day as a real time and the
// values as numbers ("OVLD" for an overload, an empty cell for a missing
// second value), and a native line chart of the readings (second values on
// the secondary axis when the record has any). Rows stream from the record
// file into the workbook, so memory stays small for any record size.
//
// The chart draws a second sheet "Chart data": a copy of the readings where
// an overload is an empty cell, so that it shows as a gap and not as the 0
// that charts make of a text. A chart series holds at most kChartPointLimit
// points; past that, the copy is decimated: the readings are
// cut into equal buckets of consecutive readings and each bucket gives two
// points, its lowest and its highest value in the order they were taken
// (the second values likewise, each by its own extremes), so peaks and
// dips survive. The "Record N" sheet keeps every reading.
#include "desk/records/store/RecordOutcome.h"

#include <cstdint>
#include <functional>
#include <string>

namespace desk {

constexpr std::int64_t kChartPointLimit = 32000;

struct WorkbookExportHooks {
    // Readings written so far and the record's readings; false cancels the
    // export (an earlier file at the path stays as it was).
    std::function<bool(std::int64_t done, std::int64_t total)> progress;
};

struct WorkbookExportReport {
    std::string error;              // empty on success
    std::int64_t readings = 0;      // rows written below the heading
    bool hasSecondValues = false;
    std::int64_t chartPoints = 0;   // points per series in the chart
    std::int64_t bucketSize = 1;    // readings per decimation bucket (1: no decimation)
    bool ok() const { return error.empty(); }
};

// Writes record `recordNumber` of `folder` as an .xlsx workbook at `path`.
WorkbookExportReport ExportRecordToWorkbook(const std::string& folder, int recordNumber, const std::string& path,
                                            const WorkbookExportHooks& hooks = {});


}  // namespace desk
