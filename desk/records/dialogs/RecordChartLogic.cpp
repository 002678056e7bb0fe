/*
 * Holds the record chart's decisions: the record list, the chosen record and its reading count,
 * division, mode and colour, drawing into a kept picture, marking a reading, and saving as PNG.
 * Open, ChooseRecord, Draw and the marker each fetch the record folder again through RecordFolder
 * and stop when there is none. Every record read opens its own connection, which lasts only for
 * that call. kept collects drawings over the background, and shown is kept plus at most one
 * marker. Draw remembers its span, column and factor, so marker reads match the drawing even after
 * the division changes.
 */
#include "desk/records/dialogs/RecordChartLogic.h"

#include "desk/app/LanguageText.h"
#include "desk/records/dialogs/ReplaceQuestion.h"
#include "desk/app/MeasurementTables.h"
#include "desk/app/NumberText.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/files/OutputFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace desk {

using ui::PromptIcon;

// A default division and background picture let the dialog show a plot before Open runs.
RecordChartLogic::RecordChartLogic(ui::Prompter& prompter) : prompter_(prompter) {
    state_.divisionRow = kDefaultDivisionRow;
    state_.factor = DivisionTable[kDefaultDivisionRow].factor;
    state_.kept = ChartBackground();
    state_.shown = state_.kept;
}

void RecordChartLogic::Open() {
    // The whole state is reset, including the mode, colour, marker and drawn flag; the division
    // and picture are then set explicitly.
    state_ = RecordChartState{};
    auto folder = RecordFolder(prompter_, record_caption::kChartOpening);
    folder_ = folder ? *folder : std::string();
    if (!folder_.empty()) {
        const RecordListing listing = ListStartedRecords(folder_);
        for (const auto& r : listing.records) state_.records.push_back(r.label);
        // Each problem found while listing is shown as its own warning; the records that were read
        // are still listed.
        for (const std::string& p : listing.problems) prompter_.tell(p, {}, PromptIcon::Warning);
    }
    state_.recordPrompt = state_.records.empty() ? GetText("1024", "No records were found.")
                                                 : GetText("1013", "Please select a record.");
    recordNumber_ = 0;
    readingCount_ = 0;
    state_.divisionRow = kDefaultDivisionRow;
    state_.factor = DivisionTable[kDefaultDivisionRow].factor;
    state_.kept = ChartBackground();
    state_.shown = state_.kept;
}

void RecordChartLogic::ChooseRecord(const std::string& label) {
    auto folder = RecordFolder(prompter_, record_caption::kChartDrawing);
    if (!folder) return;
    folder_ = *folder;
    // An unreadable label returns here, and the previously chosen record stays chosen.
    const auto number = ParseRecordNumber(label);
    if (!number) return;
    recordNumber_ = *number;
    const std::string path = RecordFilePath(folder_, *number);
    // A record that has gone since the list was made keeps the count shown.
    if (RecordExists(path)) {
        db::Connection record;
        if (RecordOutcome opened = OpenRecordForReading(record, path); !opened.ok()) {
            prompter_.tell(opened.error, {}, PromptIcon::Error);
            return;
        }
        auto counts = CountReadingsAndRows(record);
        // Counting gives the rows that positions_ learns from, which later draws and marker reads
        // use.
        RecordOutcome learned = counts.ok() ? positions_.Learn(record, counts.value.rows) : RecordOutcome{counts.error};
        if (!learned.ok()) {
            prompter_.tell("Record " + std::to_string(*number) + ": " + learned.error, {}, PromptIcon::Error);
            return;
        }
        readingCount_ = counts.value.readings;
        state_.countText = std::to_string(readingCount_);
        // The second-values draw is enabled only once a record has actually been opened and
        // counted.
        state_.secondDrawEnabled = true;
    }
    state_.drawEnabled = true;
}

void RecordChartLogic::ChooseDivision(int row) {
    // Out-of-range rows are pulled to the nearest table row, for example 99 becomes
    // kLastDivisionRow.
    state_.divisionRow = std::clamp(row, 0, kLastDivisionRow);
    state_.factor = DivisionTable[state_.divisionRow].factor;
}

void RecordChartLogic::Draw(ReadingColumn column, const std::string& from, const std::string& to,
                            const ChartProgressHooks& progress) {
    auto folder = RecordFolder(prompter_, record_caption::kChartDrawing);
    if (!folder) return;
    folder_ = *folder;
    // Cleared first, so any early return below leaves the slider marking nothing.
    state_.drawn = false;
    ChartSpan span{0, readingCount_ - 1, false};
    if (state_.mode == ChartMode::Range) {
        // The range is checked before the record is looked at, so a bad range is reported even
        // with no record chosen.
        switch (CheckChartRange(from, to, readingCount_, &span)) {
        case ChartRangeProblem::None:
            break;
        case ChartRangeProblem::NotValid:
            prompter_.tell("The value is error ! Please re-enter.", {}, PromptIcon::Error);
            return;
        case ChartRangeProblem::OverRange:
            prompter_.tell(GetText("1027", "Over-range! Please re-enter."), "ERROR", PromptIcon::Error);
            return;
        }
    }
    const std::string path = RecordFilePath(folder_, recordNumber_);
    if (recordNumber_ == 0 || !RecordExists(path)) return;
    if (readingCount_ == 0) {
        prompter_.tell(GetText("1020", "No data in file"), {}, PromptIcon::Warning);
        return;
    }
    db::Connection record;
    if (RecordOutcome opened = OpenRecordForReading(record, path); !opened.ok()) {
        prompter_.tell(opened.error, {}, PromptIcon::Error);
        return;
    }
    state_.sliderMaximum = span.span;
    state_.sliderPosition = 0;
    // The bar runs to span.span + 1 while the slider runs from 0 to span.span.
    if (progress.begin) progress.begin(span.span + 1);
    ChartDrawHooks hooks;
    // In Range mode progress is reported every 10000 readings, and in All mode every 20000.
    hooks.progressEvery = span.range ? 10000 : 20000;
    hooks.progress = progress.advance;
    // Drawing happens on a copy, so a failed draw leaves kept unchanged.
    QImage picture = state_.kept;
    // A span of 0 draws nothing, but it still counts as drawn and can be marked.
    if (span.span > 0) {
        const ChartDrawReport report = DrawRecordChart(record, positions_, span, state_.factor,
                                                       {ChartSeries{column, state_.colour}}, picture, hooks);
        if (report.end == ChartDrawReport::End::Failed) {
            prompter_.tell("Record " + std::to_string(recordNumber_) + ": " + report.error, {}, PromptIcon::Error);
            return;
        }
    }
    record.close();
    state_.kept = picture;
    state_.shown = state_.kept;
    drawnSpan_ = span;
    drawnColumn_ = column;
    drawnFactor_ = state_.factor;
    state_.drawn = true;
    // The slider stands at the first reading of the new drawing: mark it, so
    // the labels never show a reading of an earlier drawing.
    MoveSlider(0);
}

void RecordChartLogic::Clear() {
    // Marker texts and the slider position are left as they are.
    state_.kept = ChartBackground();
    state_.shown = state_.kept;
    state_.drawn = false;
}

void RecordChartLogic::MoveSlider(std::int64_t position) {
    // The position is stored even when nothing is drawn.
    state_.sliderPosition = position;
    if (!state_.drawn) return;
    // Starting from kept removes the previous marker. If the record cannot be opened or read, the
    // plot stays unmarked and the marker texts keep their earlier values.
    state_.shown = state_.kept;
    const std::string path = RecordFilePath(folder_, recordNumber_);
    db::Connection record;
    if (recordNumber_ == 0 || !RecordExists(path) || !OpenRecordForReading(record, path).ok()) return;
    // The record chosen now is read, as the slider always did; the span and
    // the start are those of the drawing.
    auto marker = ReadChartMarker(record, positions_, drawnSpan_, drawnColumn_, drawnFactor_, position);
    if (!marker.ok() || !marker.value) return;
    state_.marker = {marker.value->number, marker.value->value, marker.value->date};
    DrawChartMarker(state_.shown, marker.value->box);
}

std::string RecordChartLogic::ImageTargetPath(const std::string& chosenPath) {
    const std::string_view suffix = ".png";
    const bool hasSuffix =
        chosenPath.size() >= suffix.size() &&
        std::equal(suffix.begin(), suffix.end(), chosenPath.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return hasSuffix ? chosenPath : chosenPath + ".png";
}

// kept is saved, not shown, so the marker never appears in the file.
void RecordChartLogic::SaveImage(const std::string& chosenPath) {
    const std::string target = ImageTargetPath(chosenPath);
    // The file dialog asked about the name it saw, not about one with ".png" added.
    if (RecordExists(target) &&
        prompter_.ask(ReplaceQuestion(target), {}, PromptIcon::Warning,
                      ui::PromptButtons::YesNo) != ui::PromptAnswer::Yes)
        return;
    QByteArray png;
    QBuffer buffer(&png);
    // Preset so that an encoding failure is reported; it is cleared before the file steps, and
    // each of them sets it when it fails.
    std::string problem = "the picture cannot be encoded";
    if (buffer.open(QIODevice::WriteOnly) && state_.kept.save(&buffer, "PNG")) {
        // Through a temporary file: a failure leaves the earlier file, and
        // what is not a regular file at the name is refused, never written into.
        problem.clear();
        files::OutputFile file;
        const std::string_view bytes(png.constData(), static_cast<std::size_t>(png.size()));
        if (file.open(target, &problem) && file.write(bytes, &problem)) file.commit(&problem);
    }
    if (!problem.empty())
        prompter_.tell(FillText(GetText("1072", "Cannot write the picture %1."), {target}) + "\n" + problem, "Error",
                       PromptIcon::Error);
}

// A NaN from TextToNumber gives "0". Other values are truncated toward zero and capped to the int
// range, for example -3.9 gives "-3" and 5e12 gives "2147483647".
std::string RecordChartLogic::TidyRangeText(const std::string& text) {
    const double v = TextToNumber(text);
    if (std::isnan(v)) return "0";
    const double clamped = std::clamp(std::trunc(v), -2147483648.0, 2147483647.0);
    return std::to_string(static_cast<long long>(clamped));
}

} // namespace desk
