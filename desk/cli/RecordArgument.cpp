#include "desk/cli/RecordArgument.h"

#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"

#include <charconv>
#include <ostream>

namespace desk::cli {

std::optional<OpenedRecord> OpenRecordArgument(const std::string& command, const std::string& numberText,
                                               std::ostream& err, int& status) {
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


} // namespace desk::cli
