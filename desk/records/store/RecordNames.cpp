#include "desk/records/store/RecordNames.h"

namespace desk {

std::string RecordFilePath(const std::string& folder, RecordNumber recordNumber) {
    return folder + "/DBfile_DB" + std::to_string(recordNumber) + ".db";
}

std::string RecordLockPath(const std::string& recordPath) { return recordPath + ".lock"; }

std::string RecordLabel(RecordNumber recordNumber, const LocalDateTime& started, std::string_view word) {
    return std::string(word) + " " + std::to_string(recordNumber) + "            ( " + FormatLabelDateTime(started) +
           " )";
}

std::string EmptySlotLabel(RecordNumber recordNumber, std::string_view word) {
    return std::string(word) + " " + std::to_string(recordNumber);
}

std::optional<RecordNumber> ParseRecordNumber(std::string_view label) {
    if (label.size() < 8) return std::nullopt;
    const std::string_view field = label.substr(7, 2);
    // Like the old reading of the two characters: leading blanks are passed
    // over and the digits end at the first character that is not one.
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    int number = 0;
    std::size_t digitsRead = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i, ++digitsRead)
        number = number * 10 + (field[i] - '0');
    if (digitsRead == 0 || !IsRecordNumber(number)) return std::nullopt;
    return number;
}

} // namespace desk
