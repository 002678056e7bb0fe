// Reading records from the command line: text export, statistics, range
// search and the chart picture, each the same as the record dialogs give.
// They only read, so they work on a record that is being written.
#include "desk/cli/Progress.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/app/MeasurementTables.h"
#include "desk/records/views/ChartPicture.h"
#include "desk/records/views/CsvExport.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/views/RecordGrid.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/views/StatisticsQuery.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace desk::cli {

namespace {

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
        err << "rvctl: " << kRecordFolderNotFound << " (" << folder.reason << ")\n";
        return std::nullopt;
    }
    auto label = ReadRecordLabel(folder.path, number);
    if (!label.ok()) {
        err << "rvctl: " << label.error << "\n";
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
        err << "rvctl: " << o.error << "\n";
        return std::nullopt;
    }
    return opened;
}

} // namespace

int CommandExport(const Options& options, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
    if (args.size() != 2) {
        err << "rvctl export: needs N FILE.csv (- for standard output)\n";
        return 2;
    }
    int status = 0;
    auto record = openRecord("export", args[0], err, status);
    if (!record) return status;
    const std::string& target = args[1];
    CsvExportReport report;
    if (target == "-") {
        const CsvSink sink = [&out](std::string_view bytes, std::string& error) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (out.good()) return true;
            error = "cannot write to standard output";
            return false;
        };
        report = WriteRecordCsv(record->connection, record->label, sink);
        out.flush();
    } else {
        ProgressLine progress(err, options.errorIsTerminal, "rvctl export record " + args[0], 0);
        CsvExportHooks hooks;
        hooks.progress = [&progress](std::int64_t done, std::int64_t) {
            progress.update(done);
            return true;
        };
        report = ExportRecordCsv(record->connection, record->label, target, hooks);
        progress.finish();
    }
    if (report.end == CsvExportReport::End::Failed) {
        err << "rvctl: " << report.error << "\n";
        return 1;
    }
    if (report.end == CsvExportReport::End::NoData) err << "rvctl: No data in file (record " << args[0] << ")\n";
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
        err << "rvctl: record " << args[0] << ": " << statistics.error << "\n";
        return 1;
    }
    const StatisticsTexts texts = FormatStatistics(statistics.value);
    out << "count " << texts.count << "\n"
        << "max " << texts.maximum << "\n"
        << "min " << texts.minimum << "\n"
        << "average " << texts.average << "\n";
    return 0;
}

int CommandSearch(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 3) {
        err << "rvctl search: needs N LOW HIGH\n";
        return 2;
    }
    const SearchBounds bounds = CheckSearchBounds(args[1], args[2]);
    if (bounds.problem == SearchBounds::Problem::NotFinite) {
        err << "rvctl search: Please input a valid value. (LOW and HIGH must be finite numbers)\n";
        return 2;
    }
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
        err << "rvctl: record " << args[0] << ": " << found.error << "\n";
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
            if (i + 1 >= args.size()) {
                err << "rvctl chart: " << args[i] << " needs a reading number\n";
                return 2;
            }
            (args[i] == "--from" ? from : to) = args[i + 1];
            ++i;
        } else if (args[i].starts_with("--")) {
            err << "rvctl chart: unknown option \"" << args[i] << "\"\n";
            return 2;
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2 || from.has_value() != to.has_value()) {
        err << "rvctl chart: needs N FILE.png [--from A --to B]\n";
        return 2;
    }
    int status = 0;
    auto record = openRecord("chart", plain[0], err, status);
    if (!record) return status;
    auto counts = CountReadingsAndRows(record->connection);
    if (!counts.ok()) {
        err << "rvctl: record " << plain[0] << ": " << counts.error << "\n";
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
        err << "rvctl: record " << plain[0] << ": " << learned.error << "\n";
        return 1;
    }
    QImage image = ChartBackground();
    const ChartDrawReport report =
        DrawRecordChart(record->connection, positions, span, DivisionTable[kDefaultDivisionRow].factor,
                        {ChartSeries{ReadingColumn::Value, kChartLineColour},
                         ChartSeries{ReadingColumn::SecondValue, kChartSecondLineColour}},
                        image);
    if (report.end == ChartDrawReport::End::Failed) {
        err << "rvctl: record " << plain[0] << ": " << report.error << "\n";
        return 1;
    }
    if (!image.save(QString::fromStdString(plain[1]), "PNG")) {
        err << "rvctl: cannot write the picture " << plain[1] << "\n";
        return 1;
    }
    out << "record " << plain[0] << ": " << report.readings << " readings drawn into " << plain[1] << "\n";
    return 0;
}

} // namespace desk::cli
