/*
 * Logs each position's readings into its own record writer and checks afterwards that the files
 * kept them. StartLogging closes any writer the position still holds, finds the record folder,
 * opens the record and counts the readings already in it. LogReading appends one row per reading
 * and adds each committed row to the position's expected count. MissingReadings counts the file
 * again and compares it with that expected count. Any failure is reported through the prompter,
 * and the position then stops logging while the other positions go on.
 */
#include "desk/panel/RecordLog.h"

#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordQueries.h"
#include "desk/records/store/RecordSchema.h"

namespace desk::panel {

namespace {

// Opens the record again for reading only to count its rows; nullopt when it cannot be opened or
// counted, which keeps "unknown" apart from zero.
std::optional<std::int64_t> readingsIn(const std::string& path) {
    db::Connection record;
    if (!OpenRecordForReading(record, path).ok()) return std::nullopt;
    const RecordRead<std::int64_t> count = CountReadings(record);
    if (!count.ok()) return std::nullopt;
    return count.value;
}

} // namespace

RecordLog::RecordLog(ui::Prompter& prompter, Clock now, RecordWriterOptions options)
    : prompter_(prompter), now_(std::move(now)), options_(options) {}

bool RecordLog::logging(int position) const {
    return validPosition(position) && writers_[static_cast<std::size_t>(position)].isOpen();
}

const std::string& RecordLog::path(int position) const {
    static const std::string none;
    return logging(position) ? writers_[static_cast<std::size_t>(position)].path() : none;
}

void RecordLog::report(const std::string& engineText) {
    prompter_.ask(engineText, "", ui::PromptIcon::Error, ui::PromptButtons::Ok);
}

ReadingLog::Opened RecordLog::StartLogging(int position, int recordNumber) {
    // An out-of-range position gets the default Opened, so the panel treats it as not logging.
    if (!validPosition(position)) return {};
    RecordWriter& writer = writers_[static_cast<std::size_t>(position)];
    // A writer left open for this position is closed first; if the folder or the open then fails,
    // the position stays closed and logging() is false for the run.
    writer.Close();
    const auto folder = RecordFolder(prompter_, record_caption::kLoggingStart, FolderUse::Write);
    if (!folder) return {};
    const OpenRecordResult opened = OpenRecordForWriting(writer, *folder, recordNumber, now_, options_);
    if (!opened.ok()) {
        report(opened.error + "\nThis meter's readings are not saved during this run.");
        return {};
    }
    // The count starts from what the file already holds, e.g. 120 readings from an earlier run;
    // when counting fails, counted_ stays false and MissingReadings gives nothing instead of a
    // wrong difference.
    const auto before = readingsIn(writer.path());
    expected_[static_cast<std::size_t>(position)] = before.value_or(0);
    counted_[static_cast<std::size_t>(position)] = before.has_value();
    return {true, opened.existed};
}

void RecordLog::LogReading(int position, double value, double secondValue) {
    if (!logging(position)) return;
    RecordWriter& writer = writers_[static_cast<std::size_t>(position)];
    const RecordOutcome appended = AppendReading(writer, value, secondValue, now_().timeOfDay());
    if (appended.ok()) {
        // Only committed rows raise the expected count.
        ++expected_[static_cast<std::size_t>(position)];
        return;
    }
    // Closed before the message: the reading timer keeps running while the
    // message box is up, and its next ticks must find nothing to write.
    writer.Close();
    report(appended.error + "\nThis meter's readings are no longer saved during this run.");
}

std::optional<std::int64_t> RecordLog::MissingReadings(int position) const {
    if (!logging(position) || !counted_[static_cast<std::size_t>(position)]) return std::nullopt;
    const auto held = readingsIn(path(position));
    if (!held) return std::nullopt;
    const std::int64_t expected = expected_[static_cast<std::size_t>(position)];
    // Never negative: a file holding more than expected counts as 0 missing. With 125 expected and
    // 122 held, the result is 3.
    return *held >= expected ? 0 : expected - *held;
}

void RecordLog::CloseRecordFiles() {
    for (RecordWriter& writer : writers_) {
        // Appends look for a moved file only every so often: the last
        // readings of a run are told lost, never passed over in silence.
        const RecordOutcome placed = writer.isOpen() ? writer.CheckInPlace() : RecordOutcome{};
        writer.Close();
        if (!placed.ok()) report(placed.error + "\nThis meter's readings are no longer saved during this run.");
    }
}

} // namespace desk::panel
