#pragma once
// The values late-bound callers pass to the server and get back: empty,
// integers, doubles, text, booleans and the spreadsheet's objects.
#include <cstdint>
#include <string>

namespace sheet {
class Application;
class Worksheet;
} // namespace sheet

namespace cellpump {

class DispatchValue {
public:
    enum class Kind { Empty, Integer, Double, Text, Boolean, Application, Worksheet };

    DispatchValue() = default;
    static DispatchValue Integer(std::int64_t value);
    static DispatchValue Double(double value);
    static DispatchValue Text(std::string value);
    static DispatchValue Boolean(bool value);
    static DispatchValue Object(sheet::Application& application);
    static DispatchValue Object(sheet::Worksheet& worksheet);

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }

    // Conversions as the automation runtime makes them; a value that cannot
    // be converted is a type-mismatch sheet::AutomationError.
    std::int64_t ToInteger() const;
    double ToDouble() const;
    std::string ToText() const;
    bool ToBoolean() const;
    sheet::Application& ToApplication() const;
    sheet::Worksheet& ToWorksheet() const;

private:
    Kind kind_ = Kind::Empty;
    std::int64_t integer_ = 0;
    double double_ = 0;
    std::string text_;
    void* object_ = nullptr;
};

} // namespace cellpump
