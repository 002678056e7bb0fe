#pragma once
// The value late-bound callers pass and get back: empty, integers, doubles,
// text, booleans, dates (a date serial: days since 1899-12-30, the time of
// day as the fraction) and references to automation objects. The server's
// members, the picker's members and the spreadsheet's cells all carry it
// (sheet::Variant is this value with the cell's own display rules).
#include <cstdint>
#include <string>
#include <type_traits>

namespace automation {

class Variant {
public:
    enum class Kind { Empty, Integer, Double, Text, Boolean, Date, Object };

    Variant() = default;
    static Variant Integer(std::int64_t value);
    static Variant Double(double value);
    static Variant Text(std::string value);
    static Variant Boolean(bool value);
    static Variant Date(double serial);
    // A reference to an object the caller keeps alive while the value is used.
    template <class T>
    static Variant Object(T& object) {
        Variant v;
        v.kind_ = Kind::Object;
        v.object_ = &object;
        v.type_ = TypeTag<std::remove_cv_t<T>>();
        return v;
    }

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }

    // Conversions as the automation runtime makes them; a value that cannot
    // be converted is a type-mismatch AutomationError.
    std::int64_t ToInteger() const;
    double ToDouble() const;
    std::string ToText() const;
    bool ToBoolean() const;
    // The object of type T; `what` names it in the type-mismatch message.
    template <class T>
    T& ToObject(const char* what) const {
        if (kind_ != Kind::Object || type_ != TypeTag<std::remove_cv_t<T>>()) ObjectMismatch(what);
        return *static_cast<T*>(object_);
    }

protected:
    // The stored payload without conversion.
    const std::string& storedText() const { return text_; }
    double storedNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Boolean ? static_cast<double>(integer_) : double_; }

private:
    template <class T>
    static const void* TypeTag() {
        static const char tag = 0;
        return &tag;
    }
    [[noreturn]] static void ObjectMismatch(const char* what);

    Kind kind_ = Kind::Empty;
    std::int64_t integer_ = 0;  // Integer, and Boolean as 1 / 0
    double double_ = 0;         // Double and Date
    std::string text_;
    void* object_ = nullptr;
    const void* type_ = nullptr;
};

}  // namespace automation
