#pragma once
// The one way a failing member of an automation object reports: a number
// and a description, as late-bound callers receive them.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace automation {

// Numbers in the form the automation runtime gives them (32-bit result codes).
namespace errors {
constexpr std::int32_t kTypeMismatch = static_cast<std::int32_t>(0x80020005);   // DISP_E_TYPEMISMATCH
constexpr std::int32_t kBadIndex = static_cast<std::int32_t>(0x8002000B);       // DISP_E_BADINDEX
constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057);// E_INVALIDARG
// The spreadsheet program's own "application-defined or object-defined error".
constexpr std::int32_t kApplication = static_cast<std::int32_t>(0x800A03EC);
// A saved file could not be written.
constexpr std::int32_t kFileAccess = static_cast<std::int32_t>(0x800A03EC);
constexpr std::int32_t kMemberNotFound = static_cast<std::int32_t>(0x80020003);  // DISP_E_MEMBERNOTFOUND
constexpr std::int32_t kBadParamCount = static_cast<std::int32_t>(0x8002000E);   // DISP_E_BADPARAMCOUNT
constexpr std::int32_t kOverflow = static_cast<std::int32_t>(0x800A0006);        // "Overflow"
}  // namespace errors

class AutomationError : public std::runtime_error {
public:
    AutomationError(std::int32_t number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}
    std::int32_t number() const { return number_; }
    const std::string& description() const { return description_; }

private:
    std::int32_t number_;
    std::string description_;
};

[[noreturn]] inline void Fail(std::int32_t number, std::string description) {
    throw AutomationError(number, std::move(description));
}

}  // namespace automation
