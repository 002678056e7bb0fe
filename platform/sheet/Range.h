#pragma once
// A rectangular block of cells of one worksheet, handed out by value as the
// automation model hands out range objects. Rows and columns count from 1.
#include "platform/sheet/Variant.h"

#include <string>

namespace sheet {

class Worksheet;

class Font;

class Range {
public:
    Range(Worksheet& sheet, int row1, int column1, int row2, int column2);

    Worksheet& Parent() const { return *sheet_; }
    int Row() const { return row1_; }
    int Column() const { return column1_; }
    int LastRow() const { return row2_; }
    int LastColumn() const { return column2_; }
    bool IsEntireColumn() const;
    bool IsEntireRow() const;

    // The value of the top-left cell.
    Variant Value() const;
    // Sets every cell of the range. A text is read as typed input
    // (ReadTypedInput): "1.5" becomes a number, "OVLD" stays text.
    void SetValue(const Variant& value);
    void SetValue(double number) { SetValue(Variant::Number(number)); }
    void SetValue(const std::string& text) { SetValue(Variant::Text(text)); }
    void SetValue(const char* text) { SetValue(Variant::Text(text)); }
    // Sets every cell without reading texts as typed input.
    void SetStoredValue(const Variant& value);

    // The text the top-left cell shows: its value in its number format
    // (a date serial as the date and time its format writes).
    std::string Text() const;

    std::string NumberFormat() const;  // "General" when none was set
    void SetNumberFormat(const std::string& format);

    sheet::Font Font() const;

    int VerticalAlignment() const;  // xlBottom unless set
    void SetVerticalAlignment(int alignment);

    Range EntireColumn() const;
    Range EntireRow() const;
    // Fits the widths of the range's columns to their present contents; the
    // range must be entire columns (as the automation model requires).
    void AutoFit() const;

    // The name whose formula refers to exactly this range, "" when none.
    std::string Name() const;
    // Defines a name ("Sheet!Name" or "Name", worksheet scope) for this range.
    void SetName(const std::string& name) const;

    // "$A$1" or "$A$1:$C$9"; R1C1 form "R1C1" / "R1C1:R9C3".
    std::string Address() const;
    std::string AddressR1C1() const;

    // Position in points from the top-left corner of the worksheet.
    double Top() const;
    double Left() const;

    void Select() const;

private:
    Worksheet* sheet_;
    int row1_, column1_, row2_, column2_;
};

// The font of a range (a copy of the range, so it outlives the expression).
class Font {
public:
    bool Bold() const;
    void SetBold(bool bold);

private:
    friend class Range;
    explicit Font(const Range& range) : range_(range) {}
    Range range_;
};

}  // namespace sheet
