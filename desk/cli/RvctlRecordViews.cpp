// Reading records from the command line: text export, statistics, range
// search and the chart picture, each the same as the record dialogs give.
// They only read, so they work on a record that is being written.
#include "desk/cli/Interrupt.h"
#include "desk/cli/Progress.h"
#include "desk/cli/TerminalText.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/app/MeasurementTables.h"
#include "desk/records/views/ChartPicture.h"
#include "desk/records/views/CsvExport.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/views/RecordGrid.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/views/StampStatistics.h"
#include "desk/records/views/StatisticsQuery.h"
#include "platform/files/OutputFile.h"

#include <QBuffer>
#include <QByteArray>

#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>

namespace desk::cli {

namespace {

// Makes `path` absolute against the current directory, before the record
// folder is located; false with a message when it cannot be.
bool StartFolderPath(std::string& path, std::ostream& err) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec || path.empty()) {
        err << "rvctl: " << ShownText(path, kMessageBytes) << ": " << (ec ? ec.message() : "no file name was given") << "\n";
        return false;
    }
    path = absolute.string();
    return true;
}

struct OpenedRecord {
    int number = 0;
    std::string label;
    db::Connection connection;
};

// Reads "N" as a record number and opens that started record of the record
// folder of the current directory; says what is wrong otherwise.
std::optional<OpenedRecord> openRecord(const std::string& command, const std::string& numberText, std::ostream& err,
                                       int& status) {
    int number = 0;
    const auto [end, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
    if (ec != std::errc{} || end != numberText.data() + numberText.size() || !IsRecordNumber(number)) {
        err << "rvctl " << command << ": the record number must be 1 to 10, not \"" << numberText << "\"\n";
        status = 2;
        return std::nullopt;
    }
    status = 1;
    const FolderResult folder = LocateRecordFolder(FolderUse::Read);
    if (!folder.ok()) {
        err << "rvctl: " << kRecordFolderNotFound << " (" << ShownText(folder.reason, kMessageBytes) << ")\n";
        return std::nullopt;
    }
    auto label = ReadRecordLabel(folder.path, number);
    if (!label.ok()) {
        err << "rvctl: " << ShownText(label.error, kMessageBytes) << "\n";
        return std::nullopt;
    }
    if (!label.value) {
        err << "rvctl: record " << number << " has not been started (" << RecordFilePath(folder.path, number) << ")\n";
        return std::nullopt;
    }
    OpenedRecord opened;
    opened.number = number;
    opened.label = *label.value;
    if (RecordOutcome o = OpenRecordForReading(opened.connection, RecordFilePath(folder.path, number)); !o.ok()) {
        err << "rvctl: " << ShownText(o.error, kMessageBytes) << "\n";
        return std::nullopt;
    }
    return opened;
}

} // namespace

int CommandExport(const Options& options, const std::vector<std::string>& allArgs, std::ostream& out,
                  std::ostream& err) {
    std::vector<std::string> args;
    bool precise = false;
    for (const std::string& a : allArgs) {
        if (a == "--precise") precise = true;
        else if (a.starts_with("--")) {
            err << "rvctl export: unknown option \"" << a << "\"\n";
            return 2;
        } else args.push_back(a);
    }
    if (args.size() != 2) {
        err << "rvctl export: needs N FILE.csv [--precise] (- for standard output)\n";
        return 2;
    }
    // Locating the record folder changes the current directory: a relative
    // FILE names a place in the directory the command was started in.
    std::string target = args[1];
    if (!files::IsStandardOutput(target) && !StartFolderPath(target, err)) return 1;
    int status = 0;
    auto record = openRecord("export", args[0], err, status);
    if (!record) return status;
    CsvExportReport report;
    CsvExportHooks hooks;
    hooks.preciseTimes = precise;
    if (files::IsStandardOutput(target)) {
        const CsvSink sink = [&out](std::string_view bytes, std::string& error) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (out.good()) return true;
            error = "cannot write to standard output";
            return false;
        };
        report = WriteRecordCsv(record->connection, record->label, sink, hooks);
        out.flush();
    } else {
        ProgressLine progress(err, options.errorIsTerminal, "rvctl export record " + args[0], 0);
        hooks.progress = [&progress](std::int64_t done, std::int64_t) {
            progress.update(done);
            return !InterruptGuard::requested();
        };
        report = ExportRecordCsv(record->connection, record->label, target, hooks);
        progress.finish();
    }
    if (report.end == CsvExportReport::End::Cancelled || InterruptGuard::requested()) {
        err << "rvctl: interrupted; " << ShownText(args[1], kMessageBytes) << " was not written\n";
        return 128 + InterruptGuard::signalNumber();
    }
    if (report.end == CsvExportReport::End::Failed) {
        err << "rvctl: " << ShownText(report.error, kMessageBytes) << "\n";
        return 1;
    }
    if (report.end == CsvExportReport::End::NoData) err << "rvctl: No data in file (record " << args[0] << ")\n";
    if (report.unstamped)
        err << "rvctl: record " << args[0]
            << " was made before time stamps were kept; its LocalDateTime fields are empty\n";
    return 0;
}

int CommandStats(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "rvctl stats: needs N\n";
        return 2;
    }
    int status = 0;
    auto record = openRecord("stats", args[0], err, status);
    if (!record) return status;
    auto statistics = QueryStatistics(record->connection);
    if (!statistics.ok()) {
        err << "rvctl: record " << args[0] << ": " << ShownText(statistics.error, kMessageBytes) << "\n";
        return 1;
    }
    const StatisticsTexts texts = FormatStatistics(statistics.value);
    out << "count " << texts.count << "\n"
        << "max " << texts.maximum << "\n"
        << "min " << texts.minimum << "\n"
        << "average " << texts.average << "\n";
    // Records that keep time stamps also tell when and how fast they were taken.
    const auto span = ReadStampSpan(record->connection);
    if (!span.ok()) {
        err << "rvctl: record " << args[0] << ": " << span.error << "\n";
        return 1;
    }
    if (span.value)
        for (const std::string& line : StampSpanLines(*span.value)) out << line << "\n";
    return 0;
}

int CommandSearch(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 3) {
        err << "rvctl search: needs N LOW HIGH\n";
        return 2;
    }
    const SearchBounds bounds = CheckSearchBounds(args[1], args[2]);
    if (bounds.problem != SearchBounds::Problem::None) {
        err << "rvctl search: " << (bounds.problem == SearchBounds::Problem::Empty ? "Please input a valid value."
                                                                                   : "Please re-enter the value.")
            << " (HIGH must be above LOW)\n";
        return 2;
    }
    int status = 0;
    auto record = openRecord("search", args[0], err, status);
    if (!record) return status;
    auto found = SearchReadings(record->connection, bounds.above, bounds.below);
    if (!found.ok()) {
        err << "rvctl: record " << args[0] << ": " << ShownText(found.error, kMessageBytes) << "\n";
        return 1;
    }
    std::int64_t row = 0;
    for (const StoredReading& r : found.value.readings)
        out << ++row << '\t' << FormatGridValue(r.value, GridColumn::Value) << '\t'
            << FormatGridValue(r.secondValue, GridColumn::SecondValue) << '\t' << FormatGridTime(r.time) << '\n';
    if (found.value.capped) err << "rvctl: Please narrow the searching range. (the first " << kSearchLimit
                                << " matches are listed)\n";
    return 0;
}

int CommandChart(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> plain;
    std::optional<std::string> from, to;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--from" || args[i] == "--to") {
            if ((args[i] == "--from" ? from : to).has_value()) {
                err << "rvctl chart: " << args[i] << " is given twice\n";
                return 2;
            }
            if (i + 1 >= args.size()) {
                err << "rvctl chart: " << args[i] << " needs a reading number\n";
                return 2;
            }
            (args[i] == "--from" ? from : to) = args[i + 1];
            ++i;
        } else if (args[i].starts_with("--")) {
            err << "rvctl chart: unknown option \"" << ShownText(args[i], kMessageBytes) << "\"\n";
            return 2;
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2 || from.has_value() != to.has_value()) {
        err << "rvctl chart: needs N FILE.png [--from A --to B]\n";
        return 2;
    }
    std::string target = plain[1];
    if (!files::IsStandardOutput(target) && !StartFolderPath(target, err)) return 1;
    int status = 0;
    auto record = openRecord("chart", plain[0], err, status);
    if (!record) return status;
    auto counts = CountReadingsAndRows(record->connection);
    if (!counts.ok()) {
        err << "rvctl: record " << plain[0] << ": " << ShownText(counts.error, kMessageBytes) << "\n";
        return 1;
    }
    const RecordRead<std::int64_t> count{counts.value.readings, {}};
    ChartSpan span{0, count.value - 1, false};
    if (from) {
        switch (CheckChartRange(*from, *to, count.value, &span)) {
        case ChartRangeProblem::None:
            break;
        case ChartRangeProblem::NotValid:
            err << "rvctl chart: The value is error ! Please re-enter. (FROM and TO are reading numbers, TO above "
                   "FROM)\n";
            return 2;
        case ChartRangeProblem::OverRange:
            err << "rvctl chart: Over-range! Please re-enter. (record " << plain[0] << " has " << count.value
                << " readings)\n";
            return 2;
        }
    }
    if (count.value == 0) {
        err << "rvctl: No data in file (record " << plain[0] << ")\n";
        return 1;
    }
    RowPositions positions;
    if (RecordOutcome learned = positions.Learn(record->connection, counts.value.rows); !learned.ok()) {
        err << "rvctl: record " << plain[0] << ": " << ShownText(learned.error, kMessageBytes) << "\n";
        return 1;
    }
    QImage image = ChartBackground();
    const ChartDrawReport report =
        DrawRecordChart(record->connection, positions, span, DivisionTable[kDefaultDivisionRow].factor,
                        {ChartSeries{ReadingColumn::Value, kChartLineColour},
                         ChartSeries{ReadingColumn::SecondValue, kChartSecondLineColour}},
                        image);
    if (report.end == ChartDrawReport::End::Failed) {
        err << "rvctl: record " << plain[0] << ": " << ShownText(report.error, kMessageBytes) << "\n";
        return 1;
    }
    // Encoded in memory, then written through the output file: a FIFO or a
    // link at the name is refused rather than opened, and a full disk is
    // seen.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        err << "rvctl: cannot encode the picture\n";
        return 1;
    }
    const std::string_view bytes(png.constData(), static_cast<std::size_t>(png.size()));
    std::string problem;
    if (files::IsStandardOutput(target)) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out.good()) {
            err << "rvctl: cannot write the picture to standard output\n";
            return 1;
        }
        return 0;
    }
    files::OutputFile file;
    if (!file.open(target, &problem) || !file.write(bytes, &problem) || !file.commit(&problem)) {
        err << "rvctl: cannot write the picture: " << ShownText(problem, kMessageBytes) << "\n";
        return 1;
    }
    out << "record " << plain[0] << ": " << report.readings << " readings drawn into " << ShownText(plain[1], kMessageBytes) << "\n";
    return 0;
}

} // namespace desk::cli
