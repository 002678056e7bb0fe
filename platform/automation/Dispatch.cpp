/*
 * Out-of-line helpers for the dispatch table: member names matched without regard to case, the two
 * lookup failures, and narrowing of whole-number arguments that raises Overflow when a value does
 * not fit.
 */
#include "platform/automation/Dispatch.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace automation {

bool SameMemberName(const std::string& a, const char* b) {
    const std::size_t length = std::strlen(b);
    // The length test comes first, so a name that is a prefix of another never matches; the cast
    // to unsigned char keeps tolower defined for bytes above 127.
    return a.size() == length && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void UnknownMember(const std::string& what) { Fail(errors::kMemberNotFound, "Member not found: " + what); }

void BadParameterCount() { Fail(errors::kBadParamCount, "Invalid number of parameters"); }

int ToInt32(const Variant& value) {
    const auto n = value.ToInteger();
    if (n < INT32_MIN || n > INT32_MAX) Fail(errors::kOverflow, "Overflow");
    return static_cast<int>(n);
}

// For example, 40000 raises Overflow while -32768 passes; text and doubles are rounded by
// ToInteger first.
short ToInt16(const Variant& value) {
    const auto n = value.ToInteger();
    if (n < INT16_MIN || n > INT16_MAX) Fail(errors::kOverflow, "Overflow");
    return static_cast<short>(n);
}

std::uint32_t ToUInt32(const Variant& value) {
    const auto n = value.ToInteger();
    if (n < 0 || n > 0xFFFFFFFFll) Fail(errors::kOverflow, "Overflow");
    return static_cast<std::uint32_t>(n);
}

}  // namespace automation
