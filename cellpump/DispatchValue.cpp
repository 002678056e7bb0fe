/*
 * Implements the conversions of the late-bound value type. Each factory leaves a default value and
 * sets `kind_` plus the one field that kind uses; booleans are kept as 1 or 0 in `integer_`, and
 * both object kinds are kept as an untyped pointer in `object_`. Each conversion switches on
 * `kind_` and either returns a value or raises a type-mismatch automation error through
 * `Mismatch`. Object pointers are cast back only when the kind matches the requested type.
 */
#include "cellpump/DispatchValue.h"

#include "platform/sheet/AutomationError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cellpump {
namespace {

// Never returns, so a `default:` branch that calls it needs no return value after it.
[[noreturn]] void Mismatch(const std::string& what) { sheet::Fail(sheet::errors::kTypeMismatch, "Type mismatch: " + what); }

} // namespace

DispatchValue DispatchValue::Integer(std::int64_t value) {
    DispatchValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}
DispatchValue DispatchValue::Double(double value) {
    DispatchValue v;
    v.kind_ = Kind::Double;
    v.double_ = value;
    return v;
}
DispatchValue DispatchValue::Text(std::string value) {
    DispatchValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(value);
    return v;
}
DispatchValue DispatchValue::Boolean(bool value) {
    DispatchValue v;
    v.kind_ = Kind::Boolean;
    // Stored as 1 or 0; `ToInteger` turns a stored 1 into -1.
    v.integer_ = value ? 1 : 0;
    return v;
}
DispatchValue DispatchValue::Object(sheet::Application& application) {
    DispatchValue v;
    v.kind_ = Kind::Application;
    v.object_ = &application;
    return v;
}
DispatchValue DispatchValue::Object(sheet::Worksheet& worksheet) {
    DispatchValue v;
    v.kind_ = Kind::Worksheet;
    v.object_ = &worksheet;
    return v;
}

// Numbers are rounded half away from zero by `llround`, so 2.5 gives 3 and -2.5 gives -3. Both
// object kinds fall to `default` and raise a mismatch.
std::int64_t DispatchValue::ToInteger() const {
    switch (kind_) {
    case Kind::Empty: return 0;
    case Kind::Integer: return integer_;
    case Kind::Boolean: return integer_ ? -1 : 0;
    case Kind::Double:
        // The range is checked before rounding, so 1e19 raises a mismatch instead of converting.
        if (!std::isfinite(double_) || std::fabs(double_) > 9.2e18) Mismatch("the number is out of range");
        return static_cast<std::int64_t>(std::llround(double_));
    case Kind::Text: {
        char* end = nullptr;
        const double parsed = std::strtod(text_.c_str(), &end);
        // The whole text must parse: "12" gives 12, "12 V" stops at the space and raises a
        // mismatch, and so does "".
        if (text_.empty() || *end != '\0' || !std::isfinite(parsed)) Mismatch("\"" + text_ + "\" is not a number");
        return static_cast<std::int64_t>(std::llround(parsed));
    }
    default: Mismatch("an object is not a number");
    }
}

double DispatchValue::ToDouble() const {
    switch (kind_) {
    case Kind::Double: return double_;
    case Kind::Text: {
        char* end = nullptr;
        const double parsed = std::strtod(text_.c_str(), &end);
        if (text_.empty() || *end != '\0') Mismatch("\"" + text_ + "\" is not a number");
        return parsed;
    }
    // Empty, Integer and Boolean go through `ToInteger`, so true gives -1.0 and both object kinds
    // raise a mismatch.
    default: return static_cast<double>(ToInteger());
    }
}

std::string DispatchValue::ToText() const {
    switch (kind_) {
    case Kind::Empty: return {};
    case Kind::Text: return text_;
    case Kind::Integer: return std::to_string(integer_);
    case Kind::Boolean: return integer_ ? "True" : "False";
    case Kind::Double: {
        char text[64];
        // Fifteen significant digits, so 0.1 prints as "0.1" and 1e20 as "1e+20".
        std::snprintf(text, sizeof text, "%.15g", double_);
        return text;
    }
    default: Mismatch("an object is not text");
    }
}

// Only these four spellings are taken as words. Any other text must parse as a number, nonzero
// meaning true: "2" gives true, "yes" raises a mismatch.
bool DispatchValue::ToBoolean() const {
    if (kind_ == Kind::Text) {
        if (text_ == "True" || text_ == "true") return true;
        if (text_ == "False" || text_ == "false") return false;
    }
    return ToDouble() != 0;
}

sheet::Application& DispatchValue::ToApplication() const {
    if (kind_ != Kind::Application) Mismatch("the object is not the spreadsheet application");
    return *static_cast<sheet::Application*>(object_);
}

sheet::Worksheet& DispatchValue::ToWorksheet() const {
    if (kind_ != Kind::Worksheet) Mismatch("the object is not a worksheet");
    return *static_cast<sheet::Worksheet*>(object_);
}

} // namespace cellpump
