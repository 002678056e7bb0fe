#pragma once
// The panel's reading log over record files: one record writer per logging
// position, opened at START, one committed row per reading, closed at STOP.
//
// The record folder is located (and made, when only the folder itself is
// missing) for every position that starts; when it cannot be entered the
// user is told under the caption "Database folder check" and that position
// is not logged during the run. A record that cannot be opened, or that
// refuses a row (disk full, file removed, locked or damaged), is reported
// once with the engine's own text; that position then stops logging for the
// rest of the run while the other positions go on. Rows already committed
// stay in the file.
#include "desk/panel/ModeState.h"
#include "desk/panel/ReadingLog.h"
#include "desk/records/store/RecordTime.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/ui/Prompter.h"

#include <array>

namespace desk::panel {

class RecordLog final : public ReadingLog {
public:
    explicit RecordLog(ui::Prompter& prompter, Clock now = SystemNow, RecordWriterOptions options = {});

    // A record that another writer holds (this program's multiple-readings
    // dialog, rvctl, another RV-DESK) is refused with a message naming it.
    Opened StartLogging(int position, int recordNumber) override;
    // The time of day comes from the clock. A record that refuses the row, or
    // whose file was deleted or moved, is reported once and closed.
    void LogReading(int position, double value, double secondValue) override;
    // Closes every record that is still open, releasing its lock.
    void CloseRecordFiles() override;
    // Counts the file's readings as any reader would.
    std::optional<std::int64_t> MissingReadings(int position) const override;

    bool logging(int position) const;
    // The file a logging position writes ("" when it is not logging).
    const std::string& path(int position) const;

private:
    static bool validPosition(int position) { return position >= 0 && position < kPositions; }
    void report(const std::string& engineText);

    ui::Prompter& prompter_;
    Clock now_;
    RecordWriterOptions options_;
    std::array<RecordWriter, kPositions> writers_;
    std::array<std::int64_t, kPositions> expected_{};  // readings each file should hold
    std::array<bool, kPositions> counted_{};           // expected_ is known
};

} // namespace desk::panel
