/*
 * Turns a record's readings into comma-separated text. WriteRecordCsv opens a read transaction and
 * takes a count from the rowid ends for progress. It then walks the read table in rowid order,
 * building each line with AppendCsvLine into a buffer that goes to the sink about every megabyte.
 * TimeColumn remembers the last parsed date, so most rows need only their time digits read.
 * ExportRecordCsv points the sink at an output file and commits it only after a Done or NoData
 * result.
 */
#include "desk/records/views/CsvExport.h"

#include "desk/records/store/ReadingStamps.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/db/RowFields.h"
#include "platform/files/OutputFile.h"
#include "desk/records/views/FixedDecimals.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <charconv>
#include <filesystem>

namespace desk {

namespace {

// The buffer goes to the sink once it reaches this size; the check follows each whole line, so a
// piece may run a line past it.
constexpr std::size_t kFlushBytes = 1 << 20;
// Progress is told whenever the line count is a multiple of this (65536).
constexpr std::int64_t kProgressEvery = 1 << 16;

// The time of day of a stored date and time. Successive readings mostly
// share their date, so a text whose date part matches the last one parsed
// needs only its time digits read.
class TimeColumn {
public:
    std::optional<TimeOfDay> parse(std::string_view text) {
        // Fast path: a 19-character text whose first 11 characters equal the remembered date, with
        // colons at 13 and 16, is read as two digits at 11, 14 and 17.
        if (text.size() == 19 && haveDate_ && std::memcmp(text.data(), date_, 11) == 0 && text[13] == ':' &&
            text[16] == ':') {
            int hour = 0, minute = 0, second = 0;
            if (twoDigits(text, 11, hour) && twoDigits(text, 14, minute) && twoDigits(text, 17, second) &&
                hour <= 23 && minute <= 59 && second <= 60)
                return TimeOfDay{hour, minute, second};
            // A bad time on the fast path makes the time missing; the full parser is not tried.
            return std::nullopt;
        }
        // Any other text goes through the full parser, and only a successful parse replaces the
        // remembered date, so a bad text never becomes the match for later rows.
        const std::optional<LocalDateTime> parsed = ParseStoredDateTime(text);
        if (!parsed) return std::nullopt;
        std::memcpy(date_, text.data(), 11);
        haveDate_ = true;
        return parsed->timeOfDay();
    }

private:
    static bool twoDigits(std::string_view text, std::size_t at, int& n) {
        const char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        n = (a - '0') * 10 + (b - '0');
        return true;
    }
    char date_[11] = {};
    bool haveDate_ = false;
};

bool writeAll(const CsvSink& sink, const std::string& bytes, std::string& error) {
    // An empty buffer is not passed on, so the sink never sees zero bytes.
    return bytes.empty() || sink(bytes, error);
}

} // namespace

std::string CsvHeading(std::string_view recordLabel) {
    // Everything from the label's first '(' on is the date; a label without one gives a heading
    // ending in "DateTime : ".
    const std::size_t open = recordLabel.find('(');
    const std::string_view date = open == std::string_view::npos ? std::string_view() : recordLabel.substr(open);
    return "Time,Value,Value_2ND, ,DateTime : " + std::string(date);
}

void AppendCsvLine(std::string& out, const StoredReading& reading) {
    // Made in one piece on the stack, then added to `out` at once.
    // Two numbers, the time (three whole numbers at most) and the separators.
    char line[2 * kFixed14MaxChars + 64];
    char* at = line;
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    *at++ = '"';
    if (reading.time) {
        const TimeOfDay& t = *reading.time;
        // The unsigned cast turns negatives into huge numbers, so one compare keeps each field in
        // 0..99, the range two digits can show; anything else is written with to_string.
        const auto inRange = [](int n) { return static_cast<unsigned>(n) <= 99u; };
        if (inRange(t.hour) && inRange(t.minute) && inRange(t.second)) {
            const auto twoDigits = [&at](int n) {
                *at++ = static_cast<char>('0' + n / 10);
                *at++ = static_cast<char>('0' + n % 10);
            };
            twoDigits(t.hour);
            put(" : ");
            twoDigits(t.minute);
            put(" : ");
            twoDigits(t.second);
        } else {
            put(std::to_string(t.hour) + " : " + std::to_string(t.minute) + " : " + std::to_string(t.second));
        }
    }
    put("\",");
    if (reading.value) {
        if (*reading.value == OverloadValue) put("OVLD");
        else at = WriteFixed14(at, *reading.value);
    }
    *at++ = ',';
    if (reading.secondValue) {
        if (*reading.secondValue == OverloadValue) put("OVLD");
        else if (*reading.secondValue == NoSecondValue) *at++ = ' ';
        else at = WriteFixed14(at, *reading.secondValue);
    }
    out.append(line, at);
}

std::string CsvTargetPath(const std::string& chosenPath) {
    const std::filesystem::path chosen(chosenPath);
    // For example "/data/run" becomes "/data/run.csv".
    return (chosen.parent_path() / (chosen.filename().string() + ".csv")).string();
}

CsvExportReport WriteRecordCsv(db::Connection& record, std::string_view recordLabel, const CsvSink& out,
                               const CsvExportHooks& hooks) {
    CsvExportReport report;
    // Each failure path returns the report with Failed and the reason.
    auto fail = [&report](std::string error) {
        report.end = CsvExportReport::End::Failed;
        report.error = std::move(error);
        return report;
    };
    std::string buffer = CsvHeading(recordLabel) + kCsvLineEnd;
    // Without preciseTimes the fourth selected column is a literal NULL, so the query keeps the
    // same columns.
    std::string stampColumn = "NULL";
    if (hooks.preciseTimes) {
        const RecordRead<bool> stamped = HasStampColumn(record);
        if (!stamped.ok()) return fail(stamped.error);
        if (stamped.value) stampColumn = kStampColumn;
        report.unstamped = !stamped.value;
        // CsvHeading always contains ", ,", so this find cannot miss.
        buffer.replace(buffer.find(", ,"), 3, ",LocalDateTime,");
    }
    // One read transaction for the count and the rows, so both see the same readings.
    if (!record.execute("BEGIN")) return fail(record.error());
    // The COMMIT runs on every return, including failures and cancels; its result is not checked.
    struct EndRead {
        db::Connection& c;
        ~EndRead() { c.execute("COMMIT"); }
    } endRead{record};

    // The snapshot holds the readings there when the export began; the ends
    // of the table give their number for the progress without a walk (exact
    // for a record without gaps in its rowids, at most that otherwise).
    db::ResultSet ends = record.query("SELECT (SELECT max(rowid) FROM read) - (SELECT min(rowid) FROM read) + 1");
    if (!ends.ok()) return fail(ends.error());
    const std::int64_t total = ends.field(0).toInteger().value_or(0);
    // The ends query is closed before the row statement is prepared.
    ends.close();
    db::Statement rows = record.prepare("SELECT read_value, read_value_2ND, read_time, " + stampColumn +
                                        " FROM read ORDER BY rowid");
    if (!rows.ok()) return fail(rows.error());
    TimeColumn times;

    // Reserving past the flush mark gives most lines that cross it room without regrowing the
    // buffer.
    buffer.reserve(kFlushBytes + 1024);
    db::StepResult step;
    // The engine's own calls: this loop runs for every reading of the record.
    sqlite3_stmt* const fields = rows.handle();
    // Values and the time text are read through the raw handle; the stamp in column 3 goes through
    // rows.column.
    const auto number = [fields](int column) { return db::NumberField(fields, column); };
    while ((step = rows.step()) == db::StepResult::Row) {
        StoredReading r;
        r.value = number(0);
        r.secondValue = number(1);
        const auto* time = reinterpret_cast<const char*>(sqlite3_column_text(fields, 2));
        // A NULL time leaves r.time empty, so the quoted field is empty.
        if (time != nullptr)
            r.time = times.parse({time, static_cast<std::size_t>(sqlite3_column_bytes(fields, 2))});
        AppendCsvLine(buffer, r);
        if (hooks.preciseTimes) {
            buffer += ',';
            // A stamp that is not an integer leaves the fourth field empty.
            if (const auto stamp = rows.column(3).toInteger()) buffer += FormatIsoLocal(*stamp);
        }
        buffer += kCsvLineEnd;
        ++report.lines;
        if (buffer.size() >= kFlushBytes) {
            if (!writeAll(out, buffer, report.error)) return fail(report.error);
            buffer.clear();
        }
        // A false answer stops at once with Cancelled; lines still in the buffer are not sent.
        if (hooks.progress && report.lines % kProgressEvery == 0 && !hooks.progress(report.lines, total)) {
            report.end = CsvExportReport::End::Cancelled;
            return report;
        }
    }
    // The loop also ends on Error, and only that case fails here.
    if (step == db::StepResult::Error) return fail(rows.error());
    if (!writeAll(out, buffer, report.error)) return fail(report.error);
    // The last progress call's answer is ignored, since every line is already written.
    if (hooks.progress) hooks.progress(report.lines, total);
    // Zero readings give NoData, though the heading was written.
    report.end = report.lines == 0 ? CsvExportReport::End::NoData : CsvExportReport::End::Done;
    return report;
}

CsvExportReport ExportRecordCsv(db::Connection& record, std::string_view recordLabel, const std::string& path,
                                const CsvExportHooks& hooks) {
    CsvExportReport report;
    files::OutputFile out;
    if (!out.open(path, &report.error)) {
        report.end = CsvExportReport::End::Failed;
        return report;
    }
    // The sink hands each piece to the output file, passing back its error text.
    const CsvSink sink = [&out](std::string_view bytes, std::string& error) { return out.write(bytes, &error); };
    report = WriteRecordCsv(record, recordLabel, sink, hooks);
    // A commit failure turns Done or NoData into Failed with its reason.
    if (report.end == CsvExportReport::End::Done || report.end == CsvExportReport::End::NoData) {
        if (!out.commit(&report.error)) report.end = CsvExportReport::End::Failed;
    }
    // Anything not committed (a failure, a cancel) is removed with `out`.
    return report;
}

} // namespace desk
