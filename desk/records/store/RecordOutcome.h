#pragma once
// What a record operation reports: nothing on success, else a message for
// the user that carries the engine's or the system's own text.
#include <string>

namespace desk {

struct RecordOutcome {
    std::string error;
    bool moved = false;  // the record file was deleted or moved under its writer
    bool ok() const { return error.empty(); }
};

// A value read from a record file, or the reason it could not be read.
template <class T>
struct RecordRead {
    T value{};
    std::string error;
    bool ok() const { return error.empty(); }
};

} // namespace desk
