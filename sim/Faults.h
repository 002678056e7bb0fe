#pragma once
// Misbehaviour a simulated meter can be told to show on its link.
#include <chrono>
#include <string>

namespace sim {

struct Faults {
    std::chrono::milliseconds replyDelay{0};  // every reply becomes ready this late
    bool silent = false;                      // queries are executed but never answered
    int dropAfter = 0;                        // the link drops after this many lines (0: never)
    bool garbage = false;                     // replies are replaced by bytes that are no reply
    bool overlong = false;                    // replies run on far past their usual length

    bool any() const { return replyDelay.count() > 0 || silent || dropAfter > 0 || garbage || overlong; }
};

// The bytes that go out for a reply under the content faults (garbage,
// overlong); the plain reply plus its line feed otherwise.
std::string replyOnTheWire(const std::string& reply, const Faults& faults);

} // namespace sim
