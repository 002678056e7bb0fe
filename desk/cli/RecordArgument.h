#pragma once
// The record argument "N" of the commands that read a record.
#include "platform/db/Connection.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace desk::cli {

struct OpenedRecord {
    int number = 0;
    std::string label;
    db::Connection connection;
};

// Reads "N" as a record number and opens that started record of the record
// folder of the current directory; says what is wrong otherwise and sets
// `status` to the exit status to give (2 for a bad argument, else 1).
std::optional<OpenedRecord> OpenRecordArgument(const std::string& command, const std::string& numberText,
                                               std::ostream& err, int& status);

// Makes an output `path` absolute against the directory the command was
// started in (locating the record folder changes the current directory);
// false with a message when it cannot be.
bool StartFolderPath(std::string& path, std::ostream& err);

} // namespace desk::cli
