#pragma once
// Automation error numbers the server raises itself.
#include "platform/sheet/AutomationError.h"

#include <cstdint>

namespace cellpump {

// The runtime's "Subscript out of range".
inline constexpr std::int32_t kSubscriptOutOfRange = static_cast<std::int32_t>(0x800A0009);

[[noreturn]] inline void FailSubscript() { sheet::Fail(kSubscriptOutOfRange, "Subscript out of range"); }

} // namespace cellpump
