#pragma once
// Whether each device slot's range is automatic, as the Setting Device dialog
// last set it and the function buttons of the panel set it; the panel's range
// text reads it. Four slots: slots outside 0..3 are ignored on write and read
// as 0, so a fifth meter or "no selection" can never index past the end.
#include <array>
#include <cstdint>

namespace desk {

class AutoRangeFlags {
public:
    static constexpr int kSlots = 4;

    std::uint8_t get(int slot) const {
        return slot >= 0 && slot < kSlots ? flags_[static_cast<std::size_t>(slot)] : 0;
    }
    void set(int slot, std::uint8_t value) {
        if (slot >= 0 && slot < kSlots) flags_[static_cast<std::size_t>(slot)] = value;
    }

private:
    std::array<std::uint8_t, kSlots> flags_{};
};

} // namespace desk
