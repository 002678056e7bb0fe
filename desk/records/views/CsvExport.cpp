#include "desk/records/views/CsvExport.h"

#include "desk/records/store/ReadingStamps.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/files/OutputFile.h"

#include <charconv>
#include <filesystem>

namespace desk {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::int64_t kProgressEvery = 1 << 16;

void appendNumber(std::string& out, double value) {
    char digits[400];  // the largest double with 14 decimals needs about 325
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 14);
    if (ec == std::errc{}) out.append(digits, end);
}

void appendTwoDigits(std::string& out, int n) {
    if (n < 0 || n > 99) {
        out += std::to_string(n);
        return;
    }
    out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
}

bool writeAll(const CsvSink& sink, const std::string& bytes, std::string& error) {
    return bytes.empty() || sink(bytes, error);
}

} // namespace

std::string CsvHeading(std::string_view recordLabel) {
    const std::size_t open = recordLabel.find('(');
    const std::string_view date = open == std::string_view::npos ? std::string_view() : recordLabel.substr(open);
    return "Time,Value,Value_2ND, ,DateTime : " + std::string(date);
}

void AppendCsvLine(std::string& out, const StoredReading& reading) {
    out += '"';
    if (reading.time) {
        appendTwoDigits(out, reading.time->hour);
        out += " : ";
        appendTwoDigits(out, reading.time->minute);
        out += " : ";
        appendTwoDigits(out, reading.time->second);
    }
    out += "\",";
    if (reading.value) {
        if (*reading.value == OverloadValue) out += "OVLD";
        else appendNumber(out, *reading.value);
    }
    out += ',';
    if (reading.secondValue) {
        if (*reading.secondValue == OverloadValue) out += "OVLD";
        else if (*reading.secondValue == NoSecondValue) out += ' ';
        else appendNumber(out, *reading.secondValue);
    }
}

std::string CsvTargetPath(const std::string& chosenPath) {
    const std::filesystem::path chosen(chosenPath);
    return (chosen.parent_path() / (chosen.filename().string() + ".csv")).string();
}

CsvExportReport WriteRecordCsv(db::Connection& record, std::string_view recordLabel, const CsvSink& out,
                               const CsvExportHooks& hooks) {
    CsvExportReport report;
    auto fail = [&report](std::string error) {
        report.end = CsvExportReport::End::Failed;
        report.error = std::move(error);
        return report;
    };
    std::string buffer = CsvHeading(recordLabel) + kCsvLineEnd;
    std::string stampColumn = "NULL";
    if (hooks.preciseTimes) {
        const RecordRead<bool> stamped = HasStampColumn(record);
        if (!stamped.ok()) return fail(stamped.error);
        if (stamped.value) stampColumn = kStampColumn;
        report.unstamped = !stamped.value;
        buffer.replace(buffer.find(", ,"), 3, ",LocalDateTime,");
    }
    // One read transaction for the count and the rows, so both see the same readings.
    if (!record.execute("BEGIN")) return fail(record.error());
    struct EndRead {
        db::Connection& c;
        ~EndRead() { c.execute("COMMIT"); }
    } endRead{record};

    auto counted = CountReadings(record);
    if (!counted.ok()) return fail(counted.error);
    const std::int64_t total = counted.value;
    db::Statement rows = record.prepare("SELECT read_value, read_value_2ND, read_time, " + stampColumn +
                                        " FROM read ORDER BY rowid LIMIT ?1");
    if (!rows.ok() || !rows.bind(1, db::Value(total))) return fail(rows.error());

    buffer.reserve(kFlushBytes + 1024);
    db::StepResult step;
    while ((step = rows.step()) == db::StepResult::Row) {
        StoredReading r;
        r.value = rows.columnNumber(0);
        r.secondValue = rows.columnNumber(1);
        if (auto t = ParseStoredDateTime(rows.columnText(2))) r.time = t->timeOfDay();
        AppendCsvLine(buffer, r);
        if (hooks.preciseTimes) {
            buffer += ',';
            if (const auto stamp = rows.column(3).toInteger()) buffer += FormatIsoLocal(*stamp);
        }
        buffer += kCsvLineEnd;
        ++report.lines;
        if (buffer.size() >= kFlushBytes) {
            if (!writeAll(out, buffer, report.error)) return fail(report.error);
            buffer.clear();
        }
        if (hooks.progress && report.lines % kProgressEvery == 0 && !hooks.progress(report.lines, total)) {
            report.end = CsvExportReport::End::Cancelled;
            return report;
        }
    }
    if (step == db::StepResult::Error) return fail(rows.error());
    if (!writeAll(out, buffer, report.error)) return fail(report.error);
    if (hooks.progress) hooks.progress(report.lines, total);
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
    const CsvSink sink = [&out](std::string_view bytes, std::string& error) { return out.write(bytes, &error); };
    report = WriteRecordCsv(record, recordLabel, sink, hooks);
    if (report.end == CsvExportReport::End::Done || report.end == CsvExportReport::End::NoData) {
        if (!out.commit(&report.error)) report.end = CsvExportReport::End::Failed;
    }
    // Anything not committed (a failure, a cancel) is removed with `out`.
    return report;
}

} // namespace desk
