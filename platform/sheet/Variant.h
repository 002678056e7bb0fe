#pragma once
// A cell or property value as the automation model carries it: empty, text,
// number, date (a date serial: days since 1899-12-30, the time of day as the
// fraction) or boolean. It is the late-bound value (automation::Variant) of
// those kinds, so a cell's value passes unchanged to a late-bound call; its
// own conversions follow the cell's display rules (TRUE/FALSE, numbers with
// up to 15 significant digits), where a late-bound caller converting the
// same value through automation::Variant gets the runtime's (True/False).
#include "platform/automation/Variant.h"

#include <cstdint>
#include <string>

namespace sheet {

class Variant : public automation::Variant {
public:
    enum class Kind { Empty, Text, Number, Date, Boolean };

    Variant() = default;
    static Variant Text(std::string text);
    static Variant Number(double number);
    static Variant Date(double serial);
    static Variant Boolean(bool value);

    Kind kind() const;
    bool IsEmpty() const { return kind() == Kind::Empty; }
    bool IsText() const { return kind() == Kind::Text; }
    bool IsNumber() const { return kind() == Kind::Number; }
    bool IsDate() const { return kind() == Kind::Date; }
    bool IsBoolean() const { return kind() == Kind::Boolean; }

    // The text of a Text value; other kinds give their plain display form
    // (numbers with up to 15 significant digits, booleans TRUE/FALSE, empty "").
    std::string ToText() const;
    // The number behind the value: numbers and date serials as they are,
    // booleans 1/0, empty 0; a text that is a plain number gives that number,
    // any other text is a type mismatch (AutomationError).
    double ToNumber() const;
    bool ToBoolean() const;

    // The stored payload without conversion (valid for the matching kind).
    const std::string& text() const { return storedText(); }
    double number() const { return storedNumber(); }

    friend bool operator==(const Variant& a, const Variant& b);

private:
    explicit Variant(automation::Variant value) : automation::Variant(std::move(value)) {}
};

// Date serials (the spreadsheet's 1900 system, valid from 1900-03-01 on).
double DateSerial(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0;
    double second = 0;
};
DateParts DateFromSerial(double serial);

// What a typed entry becomes in a cell: a plain number ("1.5", "-2E+03",
// surrounded by blanks) becomes a number, "h:mm" / "h:mm:ss" a time, "TRUE"
// and "FALSE" booleans, a leading apostrophe forces the rest to stay text,
// anything else (e.g. "OVLD") stays text. `numberFormat` receives the format
// the program gives such an entry ("h:mm:ss" for a time), else stays empty.
Variant ReadTypedInput(const std::string& text, std::string* numberFormat = nullptr);

}  // namespace sheet
