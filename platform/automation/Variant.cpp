#include "platform/automation/Variant.h"

#include "platform/automation/AutomationError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace automation {
namespace {

[[noreturn]] void Mismatch(const std::string& what) { Fail(errors::kTypeMismatch, "Type mismatch: " + what); }

} // namespace

Variant Variant::Integer(std::int64_t value) {
    Variant v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}
Variant Variant::Double(double value) {
    Variant v;
    v.kind_ = Kind::Double;
    v.double_ = value;
    return v;
}
Variant Variant::Text(std::string value) {
    Variant v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(value);
    return v;
}
Variant Variant::Boolean(bool value) {
    Variant v;
    v.kind_ = Kind::Boolean;
    // A boolean is stored as 1 or 0 in the integer slot; ToInteger reports true as -1, the
    // runtime's True.
    v.integer_ = value ? 1 : 0;
    return v;
}
Variant Variant::Date(double serial) {
    Variant v;
    v.kind_ = Kind::Date;
    v.double_ = serial;
    return v;
}

void Variant::ObjectMismatch(const char* what) { Mismatch(std::string("the object is not ") + what); }

std::int64_t Variant::ToInteger() const {
    switch (kind_) {
    case Kind::Empty: return 0;
    case Kind::Integer: return integer_;
    case Kind::Boolean: return integer_ ? -1 : 0;
    case Kind::Double:
    case Kind::Date:
        // The 9.2e18 bound keeps the rounded value inside the 64-bit range, whose limit is about
        // 9.22e18.
        if (!std::isfinite(double_) || std::fabs(double_) > 9.2e18) Mismatch("the number is out of range");
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<std::int64_t>(std::llround(double_));
    case Kind::Text: {
        char* end = nullptr;
        const double parsed = std::strtod(text_.c_str(), &end);
        // The whole text must parse: "12abc" stops at 'a' and fails, " 12" passes because strtod
        // skips leading whitespace, and "12 " fails.
        if (text_.empty() || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 9.2e18)
            Mismatch("\"" + text_ + "\" is not a number");
        return static_cast<std::int64_t>(std::llround(parsed));
    }
    case Kind::Object: break;
    }
    // Reached only by the Object kind.
    Mismatch("an object is not a number");
}

double Variant::ToDouble() const {
    switch (kind_) {
    case Kind::Double:
    case Kind::Date: return double_;
    case Kind::Text: {
        char* end = nullptr;
        const double parsed = std::strtod(text_.c_str(), &end);
        // Unlike ToInteger, this path applies no range check, so "1e300" comes back as is.
        if (text_.empty() || *end != '\0') Mismatch("\"" + text_ + "\" is not a number");
        return parsed;
    }
    // Empty gives 0.0, a true Boolean gives -1.0, and an Object raises Type mismatch inside
    // ToInteger.
    default: return static_cast<double>(ToInteger());
    }
}

std::string Variant::ToText() const {
    switch (kind_) {
    case Kind::Empty: return {};
    case Kind::Text: return text_;
    case Kind::Integer: return std::to_string(integer_);
    case Kind::Boolean: return integer_ ? "True" : "False";
    case Kind::Double:
    case Kind::Date: {
        char text[64];
        // Fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
        std::snprintf(text, sizeof text, "%.15g", double_);
        return text;
    }
    case Kind::Object: break;
    }
    Mismatch("an object is not text");
}

bool Variant::ToBoolean() const {
    if (kind_ == Kind::Text) {
        if (text_ == "True" || text_ == "true") return true;
        if (text_ == "False" || text_ == "false") return false;
    }
    return ToDouble() != 0;
}

}  // namespace automation
