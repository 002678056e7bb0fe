// "rvctl chart": a record drawn into a PNG picture as the chart dialog draws it.
#include "desk/cli/RecordArgument.h"
#include "desk/cli/RvctlCommands.h"
#include "desk/app/MeasurementTables.h"
#include "desk/records/views/ChartPicture.h"
#include "desk/records/views/RowPositions.h"
#include "desk/cli/TerminalText.h"
#include "platform/files/OutputFile.h"

#include <QBuffer>
#include <QByteArray>

#include <optional>
#include <ostream>

namespace desk::cli {

// Reads N FILE.png and an optional pair --from A --to B, draws either every reading or readings A
// to B of record N onto the chart background, encodes the picture as PNG in memory, and writes it
// to the file or to standard output. Argument and range errors give 2; record, drawing and writing
// failures give 1.
int CommandChart(const Options&, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> plain;
    std::optional<std::string> from, to;
    // Options may stand anywhere among the plain words. --from and --to take the next word as
    // their value unchecked, even one that starts with "--".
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
    // Exactly two plain words, and --from and --to together or not at all: a lone --from is
    // refused here, not drawn from A to the end.
    if (plain.size() != 2 || from.has_value() != to.has_value()) {
        err << "rvctl chart: needs N FILE.png [--from A --to B]\n";
        return 2;
    }
    std::string target = plain[1];
    // Made absolute before OpenRecordArgument moves the current directory. A target that names
    // standard output is left as it is.
    if (!files::IsStandardOutput(target) && !StartFolderPath(target, err)) return 1;
    int status = 0;
    auto record = OpenRecordArgument("chart", plain[0], err, status);
    if (!record) return status;
    // The default division row gives the scale factor. The value and the second value are drawn as
    // two series, each in its own colour.
    const double factor = DivisionTable[kDefaultDivisionRow].factor;
    const std::initializer_list<ChartSeries> series{ChartSeries{ReadingColumn::Value, kChartLineColour},
                                                    ChartSeries{ReadingColumn::SecondValue, kChartSecondLineColour}};
    QImage image = ChartBackground();
    ChartDrawReport report;
    if (!from) {
        // Every reading: drawn in one pass, counted on the way.
        std::int64_t readings = 0;
        // The whole-record drawing counts the readings itself, so this path makes no separate
        // count.
        report = DrawWholeRecordChart(record->connection, factor, series, image, readings);
        // On this path an empty record shows up in the report's end; on the range path it shows up
        // in the count.
        if (report.end == ChartDrawReport::End::NoReadings) {
            err << "rvctl: No data in file (record " << plain[0] << ")\n";
            return 1;
        }
    } else {
        auto counts = CountReadingsAndRows(record->connection);
        if (!counts.ok()) {
            err << "rvctl: record " << plain[0] << ": " << ShownText(counts.error, kMessageBytes) << "\n";
            return 1;
        }
        const std::int64_t count = counts.value.readings;
        // The span starts as the whole record, readings 0 to count - 1, and CheckChartRange gets
        // FROM, TO and the count to judge it against.
        ChartSpan span{0, count - 1, false};
        switch (CheckChartRange(*from, *to, count, &span)) {
        case ChartRangeProblem::None:
            break;
        case ChartRangeProblem::NotValid:
            err << "rvctl chart: The value is error ! Please re-enter. (FROM and TO are reading numbers, TO above "
                   "FROM)\n";
            return 2;
        case ChartRangeProblem::OverRange:
            err << "rvctl chart: Over-range! Please re-enter. (record " << plain[0] << " has " << count
                << " readings)\n";
            return 2;
        }
        // Checked after the range, so on an empty record a range problem is reported as such, with
        // status 2.
        if (count == 0) {
            err << "rvctl: No data in file (record " << plain[0] << ")\n";
            return 1;
        }
        RowPositions positions;
        // The reading count for the range and the row count for the positions both come from the
        // one CountReadingsAndRows call.
        if (RecordOutcome learned = positions.Learn(record->connection, counts.value.rows); !learned.ok()) {
            err << "rvctl: record " << plain[0] << ": " << ShownText(learned.error, kMessageBytes) << "\n";
            return 1;
        }
        report = DrawRecordChart(record->connection, positions, span, factor, series, image);
    }
    // A failure from either drawing path stops here with status 1, before anything is encoded or
    // written.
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
    // The view points into png, which lives until the function returns, so the view is valid for
    // every write below.
    const std::string_view bytes(png.constData(), static_cast<std::size_t>(png.size()));
    // Standard output gets only the picture's bytes. The summary line is skipped there so it does
    // not end up inside the PNG data.
    if (files::IsStandardOutput(target)) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out.good()) {
            err << "rvctl: cannot write the picture to standard output\n";
            return 1;
        }
        return 0;
    }
    std::string problem;
    files::OutputFile file;
    // open, write and commit run in that order and stop at the first failure, whose reason is left
    // in problem.
    if (!file.open(target, &problem) || !file.write(bytes, &problem) || !file.commit(&problem)) {
        err << "rvctl: cannot write the picture: " << ShownText(problem, kMessageBytes) << "\n";
        return 1;
    }
    // The summary names the file as the user gave it, not the absolute target.
    out << "record " << plain[0] << ": " << report.readings << " readings drawn into " << ShownText(plain[1], kMessageBytes) << "\n";
    return 0;
}

} // namespace desk::cli
