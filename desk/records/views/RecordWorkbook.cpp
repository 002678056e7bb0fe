#include "desk/records/views/RecordWorkbook.h"

#include "desk/records/store/ReadingStamps.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/store/RecordTime.h"
#include "platform/db/RowFields.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>

namespace desk {

namespace {

using sheet::Variant;

// Extremes of one bucket of readings, each with where it came.
struct Extremes {
    std::optional<double> low, high;
    std::int64_t lowAt = 0, highAt = 0;
    double lowTime = 0, highTime = 0;
    void Add(double v, std::int64_t at, double time) {
        if (!low || v < *low) low = v, lowAt = at, lowTime = time;
        if (!high || v > *high) high = v, highAt = at, highTime = time;
    }
};

// One row of the chart's copy: a time and the values drawn at it (none
// where the bucket had none). Kept as plain numbers, millions of readings
// pass through here.
struct ChartRow {
    double time = 0;
    std::optional<double> value, second;
};

class Decimator {
public:
    Decimator(std::int64_t bucketSize, std::int64_t readings) : size_(bucketSize) {
        rows_.reserve(static_cast<std::size_t>((bucketSize == 1 ? 1 : 2) * ((readings + bucketSize - 1) / bucketSize)));
    }
    void Add(std::int64_t index, double time, std::optional<double> value, std::optional<double> second) {
        if (size_ == 1) {
            // One reading a bucket: the reading itself.
            rows_.push_back({time, value, second});
            return;
        }
        if (inBucket_ == 0) bucketTime_ = time;
        if (value) value_.Add(*value, index, time);
        if (second) second_.Add(*second, index, time);
        if (++inBucket_ == size_) Flush();
    }
    // The two chart rows of a bucket: the earlier extreme first.
    void Flush() {
        if (inBucket_ == 0) return;
        ChartRow first{bucketTime_, {}, {}}, last{bucketTime_, {}, {}};
        if (value_.low) {
            const bool lowFirst = value_.lowAt <= value_.highAt;
            first.time = lowFirst ? value_.lowTime : value_.highTime;
            last.time = lowFirst ? value_.highTime : value_.lowTime;
            first.value = lowFirst ? value_.low : value_.high;
            last.value = lowFirst ? value_.high : value_.low;
        }
        if (second_.low) {
            const bool lowFirst = second_.lowAt <= second_.highAt;
            first.second = lowFirst ? second_.low : second_.high;
            last.second = lowFirst ? second_.high : second_.low;
            if (!value_.low) {
                first.time = lowFirst ? second_.lowTime : second_.highTime;
                last.time = lowFirst ? second_.highTime : second_.lowTime;
            }
        }
        rows_.push_back(first);
        rows_.push_back(last);
        value_ = {};
        second_ = {};
        inBucket_ = 0;
    }
    const std::vector<ChartRow>& Rows() const { return rows_; }

private:
    std::int64_t size_;
    std::int64_t inBucket_ = 0;
    double bucketTime_ = 0;
    Extremes value_, second_;
    std::vector<ChartRow> rows_;
};

double TimeSerial(const std::optional<TimeOfDay>& t) {
    if (!t) return 0;
    return (t->hour * 3600.0 + t->minute * 60.0 + t->second) / 86400.0;
}

// A stamp as a spreadsheet date serial of the local date and time, milliseconds
// included; nothing for a stamp no date cell can hold.
std::optional<double> StampSerial(std::int64_t stampMs) {
    const std::optional<LocalStamp> s = ToLocalStamp(stampMs);
    if (!s) return std::nullopt;
    return sheet::DateSerial(s->at.year, s->at.month, s->at.day, s->at.hour, s->at.minute,
                             s->at.second + s->millisecond / 1000.0);
}

// Whether any reading carries a second value (the chart then has two series).
// Asked of the engine alone: it stops at the first one, and a record without
// any is walked without a row leaving the engine.
RecordRead<bool> HasSecondValues(db::Connection& record) {
    RecordRead<bool> read;
    db::ResultSet rs = record.query("SELECT 1 FROM read WHERE read_value_2ND IS NOT NULL AND read_value_2ND <> ?1 "
                                    "AND typeof(read_value_2ND) IN ('real', 'integer') LIMIT 1",
                                    {db::Value(NoSecondValue)});
    if (!rs.ok()) read.error = rs.error();
    else read.value = !rs.isEmpty();
    return read;
}

// The number of readings to write, from the ends of the table: exact for a
// record without gaps in its rowids (every record our writers made), more
// than there are otherwise, which the export then finds out as it goes.
RecordRead<std::int64_t> RowidSpan(db::Connection& record) {
    RecordRead<std::int64_t> read;
    db::ResultSet rs = record.query("SELECT (SELECT max(rowid) FROM read) - (SELECT min(rowid) FROM read) + 1");
    if (!rs.ok()) read.error = rs.error();
    else read.value = rs.field(0).toInteger().value_or(0);
    return read;
}

WorkbookExportReport writeWorkbook(db::Connection& record, int recordNumber, const std::optional<std::string>& label,
                                   std::int64_t n, bool hasSecondValues, const std::string& path,
                                   const WorkbookExportHooks& hooks);

}  // namespace

WorkbookExportReport ExportRecordToWorkbook(const std::string& folder, int recordNumber, const std::string& path,
                                            const WorkbookExportHooks& hooks) {
    WorkbookExportReport report;
    const std::string file = RecordFilePath(folder, recordNumber);
    if (!std::filesystem::exists(file)) {
        report.error = "Record " + std::to_string(recordNumber) + " has not been started (no " + file + ")";
        return report;
    }
    const auto label = ReadRecordLabel(folder, recordNumber);
    if (!label.ok()) {
        report.error = label.error;
        return report;
    }
    // A file without its date row is no record yet, as every other reader says.
    if (!label.value) {
        report.error = "Record " + std::to_string(recordNumber) + " has not been started (" + file + ")";
        return report;
    }
    db::Connection record;
    if (const RecordOutcome opened = OpenRecordForReading(record, file); !opened.ok()) {
        report.error = opened.error;
        return report;
    }
    // One read snapshot for everything below, so a writer appending
    // meanwhile changes nothing of what is written.
    if (!record.execute("BEGIN")) {
        report.error = record.error();
        return report;
    }
    struct EndRead {
        db::Connection& c;
        ~EndRead() { c.execute("COMMIT"); }
    } endRead{record};
    const auto span = RowidSpan(record);
    if (!span.ok()) {
        report.error = span.error;
        return report;
    }
    const auto second = HasSecondValues(record);
    if (!second.ok()) {
        report.error = second.error;
        return report;
    }
    // A record with gaps is written a second time with the number of rows it
    // turned out to have; one too large for a sheet is counted first.
    std::optional<std::int64_t> known;
    if (span.value + 1 > sheet::kMaxRows) {
        db::ResultSet counted = record.query("SELECT count(*) FROM read");
        if (!counted.ok()) {
            report.error = counted.error();
            return report;
        }
        known = counted.field(0).toInteger().value_or(0);
    }
    for (;;) {
        const std::int64_t n = known.value_or(span.value);
        report = writeWorkbook(record, recordNumber, label.value, n, second.value, path, hooks);
        if (!report.ok() || report.readings == n || known) return report;
        known = report.readings;
    }
}

namespace {

WorkbookExportReport writeWorkbook(db::Connection& record, int recordNumber, const std::optional<std::string>& label,
                                   std::int64_t n, bool hasSecondValues, const std::string& path,
                                   const WorkbookExportHooks& hooks) {
    WorkbookExportReport report;
    if (n + 1 > sheet::kMaxRows) {
        report.error = "Record " + std::to_string(recordNumber) + " has " + std::to_string(n) +
                       " readings; a worksheet holds " + std::to_string(sheet::kMaxRows - 1) + " below its heading";
        return report;
    }
    auto stamped = HasStampColumn(record);
    if (stamped.ok() && stamped.value) {
        db::ResultSet any = record.query("SELECT 1 FROM read WHERE read_stamp IS NOT NULL LIMIT 1");
        if (!any.ok()) stamped.error = any.error();
        else stamped.value = !any.isEmpty();
    }
    if (!stamped.ok()) {
        report.error = stamped.error;
        return report;
    }
    // Readings with a stamp are placed by date and time to the millisecond;
    // older records keep their time of day.
    const char* timeFormat = stamped.value ? "yyyy-mm-dd hh:mm:ss.000" : "hh:mm:ss";
    report.hasSecondValues = hasSecondValues;
    report.bucketSize = n > kChartPointLimit ? (n + kChartPointLimit / 2 - 1) / (kChartPointLimit / 2) : 1;

    try {
        // The application state (command bars) is not touched by an export;
        // the profile path is only named, never created.
        sheet::Application app;
        sheet::Workbook& book = app.Workbooks().Add();
        sheet::Worksheet& ws = book.Sheets().Item(1);
        ws.SetName("Record " + std::to_string(recordNumber));

        // Heading row as the text export writes it.
        std::string started = label.value_or("");
        if (const auto paren = started.find('('); paren != std::string::npos) started = started.substr(paren);
        const char* headings[] = {"Time", "Value", "Value_2ND", " "};
        for (int c = 0; c < 4; ++c) ws.Cells(1, c + 1).SetStoredValue(Variant::Text(headings[c]));
        ws.Cells(1, 5).SetStoredValue(Variant::Text("DateTime : " + started));
        ws.Range("A1", "E1").Font().SetBold(true);
        ws.Range("A1", "E1").EntireColumn().AutoFit();
        const double timeWidth = stamped.value ? 24.0 : 10.0;
        ws.SetColumnWidth(1, std::max(ws.ColumnWidth(1).value_or(0), timeWidth));
        ws.SetColumnWidth(2, std::max(ws.ColumnWidth(2).value_or(0), 22.0));
        ws.SetColumnWidth(3, std::max(ws.ColumnWidth(3).value_or(0), 22.0));

        // The readings, straight from the record file, read with the
        // engine's own calls: this runs for every reading.
        db::Statement rows = record.prepare(std::string("SELECT read_value, read_value_2ND, read_time") +
                                            (stamped.value ? ", read_stamp" : "") + " FROM read ORDER BY rowid");
        if (!rows.ok()) {
            report.error = rows.error();
            return report;
        }
        sqlite3_stmt* const fields = rows.handle();
        const auto number = [fields](int column) { return db::NumberField(fields, column); };
        const auto timeOfDay = [fields]() -> std::optional<TimeOfDay> {
            if (sqlite3_column_type(fields, 2) != SQLITE_TEXT) return std::nullopt;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(fields, 2));
            const auto parsed = ParseStoredDateTime({text, static_cast<std::size_t>(sqlite3_column_bytes(fields, 2))});
            if (!parsed) return std::nullopt;
            return parsed->timeOfDay();
        };
        Decimator decimator(report.bucketSize, n);
        std::int64_t written = 0;
        bool atEnd = false;
        sheet::StreamedRows stream;
        stream.firstRow = 2;
        stream.columnFormats.resize(3);
        stream.columnFormats[0].numberFormat = timeFormat;
        stream.expectedRows = n;
        stream.next = [&](std::vector<Variant>& cells) {
            if (written >= n || atEnd) return false;
            const db::StepResult step = rows.step();
            if (step == db::StepResult::Error)  // a failed read leaves any earlier file at `path` as it was
                sheet::Fail(sheet::errors::kFileAccess,
                            "Reading record " + std::to_string(recordNumber) + " failed: " + rows.error());
            if (step == db::StepResult::Done) {
                atEnd = true;
                return false;
            }
            const std::optional<double> readValue = number(0), readSecond = number(1);
            const std::optional<TimeOfDay> readTime = timeOfDay();
            const std::optional<std::int64_t> stamp =
                stamped.value && sqlite3_column_type(fields, 3) == SQLITE_INTEGER
                    ? std::optional<std::int64_t>(sqlite3_column_int64(fields, 3))
                    : std::nullopt;
            const std::optional<double> stampTime = stamp ? StampSerial(*stamp) : std::nullopt;
            // A stamp beyond the dates a cell holds is shown as its stored number, and the chart
            // places that reading by its time of day.
            const double time = stampTime ? *stampTime : TimeSerial(readTime);
            if (stamp && !stampTime) cells[0] = Variant::Text(std::to_string(*stamp));
            else if (stamp || readTime) cells[0] = Variant::Date(time);
            std::optional<double> value, secondValue;
            if (readValue) {
                if (*readValue == OverloadValue) cells[1] = Variant::Text("OVLD");
                else cells[1] = Variant::Number(*readValue), value = readValue;
            }
            if (readSecond && *readSecond != NoSecondValue) {
                if (*readSecond == OverloadValue) cells[2] = Variant::Text("OVLD");
                else cells[2] = Variant::Number(*readSecond), secondValue = readSecond;
            }
            decimator.Add(written, time, value, secondValue);
            ++written;
            return true;
        };
        ws.SetStreamedRows(std::move(stream));

        // The chart draws a copy of the readings on a sheet of its own, where
        // an overload is an empty cell (a gap) and not a text that charts
        // would draw as 0; past the chart's capacity the copy is decimated.
        sheet::Worksheet* source = &ws;
        std::int64_t points = n;
        std::size_t chartRow = 0;
        {
            const bool decimate = report.bucketSize > 1;
            sheet::Worksheet& cd = book.Sheets().Add();
            cd.SetName("Chart data");
            const char* cdHeadings[] = {"Time", "Value", "Value_2ND"};
            for (int c = 0; c < 3; ++c) cd.Cells(1, c + 1).SetStoredValue(Variant::Text(cdHeadings[c]));
            cd.Cells(1, 5).SetStoredValue(Variant::Text(
                decimate ? "Lowest and highest reading of every " + std::to_string(report.bucketSize) +
                               " consecutive readings of sheet " + ws.Name() + ", in the order they were taken" +
                               " (overloads left out)"
                         : "The readings of sheet " + ws.Name() + " as the chart draws them (overloads left out)"));
            cd.Range("A1", "C1").Font().SetBold(true);
            cd.SetColumnWidth(1, timeWidth);
            sheet::StreamedRows copy;
            copy.firstRow = 2;
            copy.columnFormats.resize(3);
            copy.columnFormats[0].numberFormat = timeFormat;
            points = decimate ? 2 * ((n + report.bucketSize - 1) / report.bucketSize) : n;
            copy.expectedRows = points;
            copy.next = [&](std::vector<Variant>& cells) {
                if (chartRow == 0) decimator.Flush();
                if (chartRow >= decimator.Rows().size()) return false;
                const ChartRow& r = decimator.Rows()[chartRow++];
                cells[0] = Variant::Date(r.time);
                if (r.value) cells[1] = Variant::Number(*r.value);
                if (r.second) cells[2] = Variant::Number(*r.second);
                return true;
            };
            cd.SetStreamedRows(std::move(copy));
            source = &cd;
        }
        report.chartPoints = points;
        if (n > 0) {
            sheet::Chart& chart = book.Charts().Add();
            chart.SetChartType(n <= 200 ? sheet::xlLineMarkers : sheet::xlLine);
            const std::string s = source->FormulaName() + "!";
            const std::string last = std::to_string(points + 1);
            sheet::Series& first = chart.NewSeries();
            first.SetName("=" + s + "R1C2");
            first.SetValues("=" + s + "R2C2:R" + last + "C2");
            first.SetXValues("=" + s + "R2C1:R" + last + "C1");
            if (report.hasSecondValues) {
                sheet::Series& two = chart.NewSeries();
                two.SetName("=" + s + "R1C3");
                two.SetValues("=" + s + "R2C3:R" + last + "C3");
                two.SetXValues("=" + s + "R2C1:R" + last + "C1");
                two.SetAxisGroup(sheet::xlSecondary);
            }
            chart.ChartTitle().SetText("Record " + std::to_string(recordNumber) + " " + started);
            chart.Axes(sheet::xlCategory).SetTickLabelPosition(sheet::xlTickLabelPositionLow);
            chart.Location(sheet::xlLocationAsObject, ws.Name());
            sheet::Shape& shape = *chart.HostShape();
            shape.SetLeft(ws.Columns(7).Left());
            shape.SetTop(ws.Rows(2).Top());
            shape.SetWidth(540);
            shape.SetHeight(300);
        }

        sheet::SaveOptions options;
        options.constantMemory = true;
        // Progress in readings of the record, whatever else the file holds.
        options.progress = [&](std::int64_t, std::int64_t) { return !hooks.progress || hooks.progress(written, n); };
        book.SaveAs(path, options);
        report.readings = written;
    } catch (const sheet::AutomationError& e) {
        report.error = e.description();
    }
    return report;
}

}  // namespace

}  // namespace desk
