// The object model as its callers drive it: a script of member calls with
// the values read back, as the scan export, the logging server and the
// add-in remover use them.
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/CellText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace sheet;
using testing_support::TempFolder;

// Each test gets a new temporary folder and an Application whose profile file lives inside it, so
// no test sees another test's bars or add-ins.
struct Fixture : ::testing::Test {
    TempFolder dir;
    Application app{ApplicationOptions{dir.file("profile/sheet.json"), "16.0"}};
};

// Returns the number of the AutomationError that fn throws, or 0 when nothing is thrown; any other
// exception type passes through, and each caught error must also carry a non-empty description.
template <class Fn>
std::int32_t ErrorNumber(Fn&& fn) {
    try {
        fn();
    } catch (const AutomationError& e) {
        EXPECT_FALSE(e.description().empty());
        return e.number();
    }
    return 0;
}

using ObjectModel = Fixture;

TEST_F(ObjectModel, WorkbookSheetRangeAndCells) {
    // A new Application starts hidden; the version read back is the "16.0" given in the fixture's
    // options.
    EXPECT_FALSE(app.Visible());
    app.SetVisible(true);
    app.SetUserControl(true);
    EXPECT_TRUE(app.Visible());
    EXPECT_TRUE(app.UserControl());
    EXPECT_EQ(app.Version(), "16.0");
    app.SetStatusBar("Reading...");
    EXPECT_EQ(app.StatusBar(), "Reading...");

    Workbook& book = app.Workbooks().Add();
    EXPECT_EQ(app.Workbooks().Count(), 1);
    // Item returns the very object Add created, not a copy, so the addresses compare equal.
    EXPECT_EQ(&app.Workbooks().Item(1), &book);
    EXPECT_EQ(book.Sheets().Count(), 1);
    Worksheet& ws = book.Sheets().Item(1);
    EXPECT_EQ(ws.Name(), "Sheet1");
    EXPECT_EQ(&ws.Parent(), &book);
    ws.SetName("Data");
    // Sheet lookup by name ignores case: "data" finds the sheet renamed "Data".
    EXPECT_EQ(book.Sheets().Item("data").Name(), "Data");

    // Heading cell: text, bold, centred vertically.
    Range h = ws.Range("B1", "B1");
    h.SetValue("CH1(DCV)");
    h.Font().SetBold(true);
    h.SetVerticalAlignment(xlCenter);
    // Cells takes row then column, so (1, 2) is B1, the heading set through Range.
    EXPECT_EQ(ws.Cells(1, 2).Value(), Variant::Text("CH1(DCV)"));
    EXPECT_TRUE(ws.Cells(1, 2).Font().Bold());
    EXPECT_EQ(ws.Cells(1, 2).VerticalAlignment(), xlCenter);
    EXPECT_FALSE(ws.Cells(1, 1).Font().Bold());
    // An untouched cell reports the default bottom alignment and no bold.
    EXPECT_EQ(ws.Cells(1, 1).VerticalAlignment(), xlBottom);

    // Texts are read as typed input; numbers and dates are stored as given.
    ws.Cells(2, 2).SetValue("+1.25E+00");
    ws.Cells(3, 2).SetValue("OVLD");
    // A leading apostrophe forces text and is dropped, so the cell holds "42".
    ws.Cells(4, 2).SetValue("'42");
    // A time typed as text becomes a date serial of 47109 / 86400 of a day and, per the check
    // below, gives the cell the format "h:mm:ss".
    ws.Cells(2, 1).SetValue("13:05:09");
    ws.Cells(3, 3).SetValue(2.5);
    const double when = DateSerial(2024, 5, 17, 13, 0, 0.1);
    // The format set before the value stays: a value given as a Date does not replace it.
    ws.Cells(5, 1).SetNumberFormat("hh:mm:ss.0");
    ws.Cells(5, 1).SetValue(Variant::Date(when));
    EXPECT_EQ(ws.Cells(2, 2).Value(), Variant::Number(1.25));
    EXPECT_EQ(ws.Cells(3, 2).Value(), Variant::Text("OVLD"));
    EXPECT_EQ(ws.Cells(4, 2).Value(), Variant::Text("42"));
    EXPECT_TRUE(ws.Cells(2, 1).Value().IsDate());
    EXPECT_NEAR(ws.Cells(2, 1).Value().number(), (13 * 3600 + 5 * 60 + 9) / 86400.0, 1e-12);
    EXPECT_EQ(ws.Cells(2, 1).NumberFormat(), "h:mm:ss");
    EXPECT_EQ(ws.Cells(3, 3).Value(), Variant::Number(2.5));
    EXPECT_EQ(ws.Cells(5, 1).NumberFormat(), "hh:mm:ss.0");
    EXPECT_EQ(ws.Cells(5, 1).Value(), Variant::Date(when));
    EXPECT_EQ(ws.Cells(6, 6).NumberFormat(), "General");
    EXPECT_TRUE(ws.Cells(6, 6).Value().IsEmpty());
    const DateParts p = DateFromSerial(when);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.hour, 13);
    EXPECT_NEAR(p.second, 0.1, 1e-9);

    // A range of several cells is set as a whole.
    ws.Range("D2:E3").SetValue(7.0);
    EXPECT_EQ(ws.Cells(3, 5).Value(), Variant::Number(7));
    EXPECT_EQ(ws.Range("D2:E3").Address(), "$D$2:$E$3");
    // The R1C1 form spans rows 2 to 3 and columns 4 (D) to 5 (E).
    EXPECT_EQ(ws.Range("D2:E3").AddressR1C1(), "R2C4:R3C5");
}

TEST_F(ObjectModel, AutoFitRowAndColumnPositions) {
    Worksheet& ws = app.Workbooks().Add().Sheets().Item(1);
    // Default rows are 15 points high, so row 10 starts at 9 * 15 = 135; default columns are 48
    // points, so column 5 starts at 4 * 48 = 192.
    EXPECT_DOUBLE_EQ(ws.Rows(10).Top(), 9 * 15.0);
    EXPECT_DOUBLE_EQ(ws.Columns(5).Left(), 4 * 48.0);
    ws.Cells(1, 1).SetValue("A rather long heading text");
    ws.Cells(1, 1).Font().SetBold(true);
    ws.Cells(1, 2).SetValue("x");
    // EntireColumn widens A1:C1 to columns A to C, so all three are fitted.
    ws.Range("A1", "C1").EntireColumn().AutoFit();
    // ColumnWidth is empty until a width is set; column C, with no content, stays empty after
    // fitting.
    ASSERT_TRUE(ws.ColumnWidth(1));
    EXPECT_GT(*ws.ColumnWidth(1), 26.0);  // the heading, bold
    ASSERT_TRUE(ws.ColumnWidth(2));
    EXPECT_LT(*ws.ColumnWidth(2), 3.0);
    EXPECT_FALSE(ws.ColumnWidth(3));  // nothing to fit: default width
    // 26 * 7 * 0.75 = 136.5 points is the lower bound for the bold heading's column.
    EXPECT_GT(ws.ColumnWidthPoints(1), 26 * 7 * 0.75);
    // Column E's left edge is the two fitted widths plus C and D at the default 48 points each.
    EXPECT_DOUBLE_EQ(ws.Columns(5).Left(), ws.ColumnWidthPoints(1) + ws.ColumnWidthPoints(2) + 2 * 48.0);
    // AutoFit on a plain cell range, not whole columns, is refused with kApplication.
    EXPECT_EQ(ErrorNumber([&] { ws.Range("A1").AutoFit(); }), errors::kApplication);
}

TEST_F(ObjectModel, NamesOnCellsAndFormulas) {
    Worksheet& ws = app.Workbooks().Add().Sheets().Item(1);
    ws.SetName("Data");
    // The "Data!" prefix makes the name belong to the sheet; Range.Name reads it back with the
    // prefix.
    ws.Range("F6").SetName("Data!DmmCount");
    ws.Range("A1").SetName("Data!DmmDataRef");
    EXPECT_EQ(ws.Range("F6").Name(), "Data!DmmCount");
    const std::string y = "=IF(Data!DmmisStripChart,OFFSET(Data!R2C1,Data!DmmCount-Data!DmmPoints,1,Data!DmmPoints,1),"
                          "OFFSET(Data!R2C1,0,1,Data!DmmCount,1))";
    Name& n = ws.Names().Add("Data!DmmyAxis", y);
    // Three names: DmmCount, DmmDataRef and DmmyAxis.
    EXPECT_EQ(ws.Names().Count(), 3);
    EXPECT_EQ(n.FullName(), "Data!DmmyAxis");
    // Lookup ignores case and needs no prefix, and RefersToR1C1 returns the formula exactly as
    // given.
    EXPECT_EQ(ws.Names().Item("dmmyaxis").RefersToR1C1(), y);
    // Item(1) is DmmCount, added first, and RefersTo gives its cell in absolute A1 form.
    EXPECT_EQ(ws.Names().Item(1).RefersTo(), "=Data!$F$6");
    // Redefining keeps one name.
    ws.Names().Add("DmmyAxis", "=Data!R2C2");
    EXPECT_EQ(ws.Names().Count(), 3);
    // Range accepts a defined name and resolves it to its cell.
    EXPECT_EQ(ws.Range("DmmCount").Address(), "$F$6");
    // Invalid names and another sheet's prefix fail as the model does.
    EXPECT_EQ(ErrorNumber([&] { ws.Names().Add("A1", "=1"); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { ws.Names().Add("R1C1", "=1"); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { ws.Names().Add("1abc", "=1"); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { ws.Names().Add("Other!X", "=1"); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { ws.Names().Add("X", "=R0C1"); }), errors::kApplication);
    // An index past the end gives kBadIndex, not kApplication.
    EXPECT_EQ(ErrorNumber([&] { ws.Names().Item(9); }), errors::kBadIndex);
    // A sheet name that needs quoting is quoted in what the model writes.
    ws.SetName("My data");
    ws.Range("B2").SetName("Here");
    // After the rename to "My data", the sheet name is quoted in the reference and in FullName.
    EXPECT_EQ(ws.Names().Item("Here").RefersToR1C1(), "='My data'!R2C2");
    EXPECT_EQ(ws.Names().Item("'My data'!Here").FullName(), "'My data'!Here");
}

TEST_F(ObjectModel, ScrollBarsThroughTheirControlFormat) {
    Worksheet& ws = app.Workbooks().Add().Sheets().Item(1);
    // The arguments read back here as 20 and 50 are the Top of each bar; shapes are named "Scroll
    // Bar 1", "Scroll Bar 2" in the order they were added.
    ws.Shapes().AddFormControl(xlScrollBar, 300, 20, 150, 16);
    ws.Shapes().AddFormControl(xlScrollBar, 300, 50, 150, 16);
    ASSERT_EQ(ws.Shapes().Count(), 2);
    for (int i = 1; i <= ws.Shapes().Count(); ++i) {
        Shape& s = ws.Shapes().Item(i);
        EXPECT_EQ(s.Type(), msoFormControl);
        if (s.Name() == "Scroll Bar 1") {
            ControlFormat& c = s.ControlFormat();
            // Max, then Value, then Min are set in the order the caller uses, and each reads back
            // below as set.
            c.SetMax(5);
            c.SetValue(5);
            c.SetMin(1);
            c.SetSmallChange(1);
            c.SetLargeChange(5);
            c.SetLinkedCell("$F$6");
        }
    }
    // Looking the shape up again by name returns the same settings, so they were stored, not kept
    // in a temporary.
    ControlFormat& c = ws.Shapes().Item("Scroll Bar 1").ControlFormat();
    EXPECT_EQ(c.Max(), 5);
    EXPECT_EQ(c.Value(), 5);
    EXPECT_EQ(c.Min(), 1);
    EXPECT_EQ(c.SmallChange(), 1);
    EXPECT_EQ(c.LargeChange(), 5);
    EXPECT_EQ(c.LinkedCell(), "$F$6");
    EXPECT_EQ(ws.Shapes().Item(2).Name(), "Scroll Bar 2");
    EXPECT_DOUBLE_EQ(ws.Shapes().Item(2).Top(), 50);
    // A linked cell must parse as a reference; free text fails with kApplication.
    EXPECT_EQ(ErrorNumber([&] { c.SetLinkedCell("not a cell"); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { ws.Shapes().Item(3); }), errors::kBadIndex);
}

TEST_F(ObjectModel, ChartBuiltAsTheLoggingServerDoes) {
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Sheets().Item(1);
    ws.SetName("Data");
    ws.Cells(1, 1).SetValue("Time");
    ws.Cells(1, 2).SetValue("DCV");
    ws.Cells(1, 3).SetValue("2ND");
    ws.Cells(2, 1).SetValue(Variant::Date(0.5));
    ws.Cells(2, 2).SetValue(1.0);
    ws.Cells(2, 3).SetValue(2.0);
    ws.Cells(1, 6).SetValue("title");

    // Adding a chart creates a chart sheet, which both the Charts and Sheets collections count.
    Chart& chart = ws.Parent().Charts().Add();
    EXPECT_EQ(book.Charts().Count(), 1);
    EXPECT_EQ(book.Sheets().Count(), 2);
    EXPECT_TRUE(book.Sheets().IsChartSheet(2));
    // Sheets().Item returns a Worksheet, so asking it for the chart sheet is a type mismatch.
    EXPECT_EQ(ErrorNumber([&] { book.Sheets().Item(2); }), errors::kTypeMismatch);
    chart.SetChartType(xlLineMarkers);
    EXPECT_EQ(chart.ChartType(), xlLineMarkers);
    // From one cell the source grows to the block of filled cells around it, A1:C2; F1 is not
    // included because columns D and E are empty.
    chart.SetSourceData(ws.Range("A1"));
    // The block around A1 (A1:C2): column A as categories, B and C as series.
    ASSERT_EQ(chart.SeriesCollection().Count(), 2);
    EXPECT_EQ(chart.SeriesCollection(1).Values(), "=Data!R2C2");
    EXPECT_EQ(chart.SeriesCollection(1).Name(), "=Data!R1C2");
    EXPECT_EQ(chart.SeriesCollection(2).XValues(), "=Data!R2C1");
    chart.SeriesCollection(1).SetName("=Data!R1C2");
    // The value formula may name DmmyAxis before that name exists on the sheet.
    chart.SeriesCollection(1).SetValues("=Data!DmmyAxis");
    chart.SetHasAxis(xlCategory, xlPrimary, true);
    chart.SetHasTitle(true);
    chart.SetHasAxis(xlValue, xlPrimary, true);
    chart.Axes(xlCategory).SetCategoryType(xlAutomatic);
    chart.Axes(xlCategory).SetTickLabelPosition(xlTickLabelPositionLow);
    chart.ChartTitle().SetText(ws.Cells(1, 6).Value().ToText());
    // NewSeries appends a third series after the two from the source data.
    Series& s2 = chart.NewSeries();
    s2.SetName("=Data!R1C3");
    s2.SetValues("=Data!Dmmy2Axis");
    s2.SetAxisGroup(xlSecondary);
    s2.SetChartType(xlLineMarkers);
    EXPECT_EQ(chart.SeriesCollection().Count(), 3);
    EXPECT_EQ(chart.SeriesCollection(3).AxisGroup(), xlSecondary);
    EXPECT_EQ(chart.Axes(xlCategory).TickLabelPosition(), xlTickLabelPositionLow);
    EXPECT_EQ(chart.ChartTitle().Text(), "title");
    EXPECT_TRUE(chart.HasTitle());
    // A chart type number the model does not support is refused with kApplication.
    EXPECT_EQ(ErrorNumber([&] { chart.SetChartType(51); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { chart.SeriesCollection(4); }), errors::kBadIndex);

    // Onto the worksheet: a chart shape; then every chart shape is moved.
    Chart& placed = chart.Location(xlLocationAsObject, "Data");
    EXPECT_EQ(&placed, &chart);
    EXPECT_EQ(book.Sheets().Count(), 1);
    EXPECT_EQ(book.Charts().Count(), 0);
    ASSERT_EQ(ws.Shapes().Count(), 1);
    Shape& shape = ws.Shapes().Item(1);
    EXPECT_EQ(shape.Type(), msoChart);
    // An embedded chart is named after its sheet and its shape, joined by a space.
    EXPECT_EQ(chart.Name(), "Data " + shape.Name());
    shape.SetTop(ws.Rows(10).Top());
    shape.SetLeft(ws.Columns(5).Left());
    // These are the default row and column positions: 9 * 15 and 4 * 48 points, as no column was
    // fitted in this test.
    EXPECT_DOUBLE_EQ(shape.Top(), 135);
    EXPECT_DOUBLE_EQ(shape.Left(), 192);

    // And back to a chart sheet named after the worksheet and the chart.
    chart.Location(xlLocationAsNewSheet, "DataChart1");
    EXPECT_EQ(ws.Shapes().Count(), 0);
    EXPECT_EQ(book.Sheets().NameAt(2), "DataChart1");
    EXPECT_EQ(chart.Name(), "DataChart1");
    // A location naming a sheet that does not exist fails with kApplication.
    EXPECT_EQ(ErrorNumber([&] { chart.Location(xlLocationAsObject, "Nowhere"); }), errors::kApplication);
}

TEST_F(ObjectModel, SheetNamesAreChecked) {
    Workbook& book = app.Workbooks().Add();
    Worksheet& second = book.Sheets().Add();
    // A sheet added without a name takes the next default, Sheet2.
    EXPECT_EQ(second.Name(), "Sheet2");
    // Sheet names must be unique ignoring case, so "sheet1" clashes with Sheet1.
    EXPECT_EQ(ErrorNumber([&] { second.SetName("sheet1"); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { second.SetName("a/b"); }), errors::kApplication);
    // A 32-character name is refused.
    EXPECT_EQ(ErrorNumber([&] { second.SetName(std::string(32, 'x')); }), errors::kApplication);
    // Rows and columns count from 1; row 0 and the column past kMaxColumns both fail.
    EXPECT_EQ(ErrorNumber([&] { second.Cells(0, 1); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { second.Cells(1, kMaxColumns + 1); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { second.Range("nonsense"); }), errors::kApplication);
}

TEST_F(ObjectModel, CommandBarsAndAddInsAreSharedBetweenPrograms) {
    // The add-in's side: a bar of nine buttons and the add-in listed, installed.
    CommandBar bar = app.CommandBars().Add("QUILM RV-Sheet");
    for (int i = 0; i < 9; ++i) bar.Controls().Add();
    app.AddIns().Add("/opt/addins/RV-SHEET.XLA").SetInstalled(true);
    // Bar names are unique ignoring case; a duplicate gives kInvalidArgument.
    EXPECT_EQ(ErrorNumber([&] { app.CommandBars().Add("quilm rv-sheet"); }), errors::kInvalidArgument);

    // The logging server, another program, configures the buttons.
    Application server{ApplicationOptions{app.ProfileFile(), "16.0"}};
    CommandBarControls controls = server.CommandBars().Item("QUILM RV-Sheet").Controls();
    ASSERT_EQ(controls.Count(), 9);
    controls.Item(1).SetOnAction("DmmAbout");
    controls.Item(1).SetToolTipText("About QUILM RV-Sheet");
    // Controls 7 to 9 are disabled; 1 to 6 keep their default.
    for (int i = 7; i <= 9; ++i) controls.Item(i).SetEnabled(false);
    controls.Item(2).SetVisible(false);
    EXPECT_EQ(ErrorNumber([&] { controls.Item(10); }), errors::kBadIndex);

    // The first program sees every change.
    CommandBarControls seen = app.CommandBars().Item(1).Controls();
    EXPECT_EQ(seen.Item(1).OnAction(), "DmmAbout");
    EXPECT_EQ(seen.Item(1).ToolTipText(), "About QUILM RV-Sheet");
    EXPECT_FALSE(seen.Item(7).Enabled());
    EXPECT_TRUE(seen.Item(6).Enabled());
    EXPECT_FALSE(seen.Item(2).Visible());
    EXPECT_TRUE(seen.Item(1).Visible());

    // The remover, a third program, walks the bars from the last and the add-ins.
    {
        // The inner block ends the remover's life before the first program checks the result.
        Application remover{ApplicationOptions{app.ProfileFile(), "16.0"}};
        remover.SetVisible(false);
        CommandBars bars = remover.CommandBars();
        // Walking from the last index down keeps the indices still to visit valid when a bar is
        // deleted.
        for (int i = bars.Count(); i >= 1; --i) {
            CommandBar b = bars.Item(i);
            std::string upper = b.Name();
            // The name is upper-cased so the match ignores case.
            for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (upper == "QUILM RV-SHEET") {
                b.SetVisible(false);
                b.Delete();
            }
        }
        AddIns addIns = remover.AddIns();
        for (int i = 1; i <= addIns.Count(); ++i)
            if (addIns.Item(i).Name() == "RV-SHEET.XLA") addIns.Item(i).SetInstalled(false);
    }
    // The first program rereads the profile and finds no bars left.
    EXPECT_EQ(app.CommandBars().Count(), 0);
    EXPECT_FALSE(app.AddIns().Item("rv-sheet.xla").Installed());
    EXPECT_EQ(app.AddIns().Item(1).FullName(), "/opt/addins/RV-SHEET.XLA");
    // A handle to the deleted bar fails as a missing bar does.
    EXPECT_EQ(ErrorNumber([&] { controls.Item(1).SetEnabled(true); }), errors::kApplication);
    EXPECT_EQ(ErrorNumber([&] { server.CommandBars().Item("QUILM RV-Sheet"); }), errors::kApplication);
}

TEST_F(ObjectModel, DamagedProfileIsReportedNotIgnored) {
    app.CommandBars().Add("Bar");
    {
        // The temporary stream is closed at the end of the statement, so the broken text is on
        // disk before the next read.
        std::ofstream(app.ProfileFile()) << "{ not json";
    }
    // The unreadable profile raises kApplication instead of being read as empty.
    EXPECT_EQ(ErrorNumber([&] { app.CommandBars().Count(); }), errors::kApplication);
}

TEST(TypedInput, Table) {
    struct Case {
        const char* text;
        Variant::Kind kind;
        double number;
        const char* format;
    } cases[] = {
        {"1.5", Variant::Kind::Number, 1.5, ""},
        {"  -2E+03 ", Variant::Kind::Number, -2000, ""},
        {"+9.90000000E+37", Variant::Kind::Number, 9.9e37, ""},
        {"OVLD", Variant::Kind::Text, 0, ""},
        {"1,5", Variant::Kind::Text, 0, ""},
        {"12:30", Variant::Kind::Date, 0.5208333333333334, "h:mm"},
        {"9:5:3", Variant::Kind::Date, (9 * 3600 + 5 * 60 + 3) / 86400.0, "h:mm:ss"},
        {"25:00:00", Variant::Kind::Text, 0, ""},
        {"true", Variant::Kind::Boolean, 1, ""},
        {"'123", Variant::Kind::Text, 0, ""},
        {"", Variant::Kind::Empty, 0, ""},
    };
    for (const Case& c : cases) {
        std::string format;
        // ReadTypedInput also sets the number format it chooses; it is left empty for all but
        // times.
        const Variant v = ReadTypedInput(c.text, &format);
        EXPECT_EQ(v.kind(), c.kind) << c.text;
        // Only these kinds carry a number; Text and Empty are checked by kind and format alone.
        if (c.kind == Variant::Kind::Number || c.kind == Variant::Kind::Date || c.kind == Variant::Kind::Boolean) {
            EXPECT_NEAR(v.ToNumber(), c.number, 1e-12) << c.text;
        }
        EXPECT_EQ(format, c.format) << c.text;
    }
    // The apostrophe forces text and is removed: "'123" gives "123".
    EXPECT_EQ(ReadTypedInput("'123").text(), "123");
}

// A cell's shown text (Range.Text): a date serial in its number format.
TEST(CellShownText, DatesAndTimesInTheirFormats) {
    // 9:05:07.46 on 6 December 2026, shown in several formats below.
    const double when = DateSerial(2026, 12, 6, 9, 5, 7.46);
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {
        {"yyyy/mm/dd hh:mm:ss", "2026/12/06 09:05:07"},
        {"hh:mm:ss.0", "09:05:07.5"},
        {"h:mm", "9:05"},
        {"d/m/yy", "6/12/26"},
        {"mm:ss", "05:07"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormattedText(Variant::Date(when), c.format), c.shown) << c.format;
    // Without a format, a number is shown with 10 significant digits: 46372.6134251042 gives
    // "46372.61343".
    EXPECT_EQ(FormattedText(Variant::Number(46372.6134251042), ""), "46372.61343");
    // Text is shown as it is; a date format does not apply to it.
    EXPECT_EQ(FormattedText(Variant::Text("OVLD"), "yyyy"), "OVLD");
}

}  // namespace

