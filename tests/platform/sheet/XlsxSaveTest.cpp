// Saved workbooks: what the package holds, and what LibreOffice makes of it.
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/FileLock.h"
#include "platform/sheet/PackagePatch.h"
#include "platform/sheet/ZipPackage.h"
#include "LibreOffice.h"
#include "SheetFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace sheet;
using testing_support::TempFolder;

// Each test gets a fresh temporary folder and an Application whose profile file lives in it.
struct XlsxSave : ::testing::Test {
    TempFolder dir;
    Application app{ApplicationOptions{dir.file("profile.json"), "16.0"}};

    // The strip-chart workbook of a finished logging run: 50 readings, window 20.
    Workbook& LoggingBook(bool chartInSheet) {
        Workbook& book = app.Workbooks().Add();
        Worksheet& ws = book.Sheets().Item(1);
        sheet_test::FillLoggingSheet(ws, 50, 20);
        ws.Range("A1", "C1").EntireColumn().AutoFit();
        sheet_test::BuildLoggingChart(ws, chartInSheet);
        // Only the shape named "Scroll Bar 1" is set up: range 1 to 50, thumb at 50, step 5,
        // linked to F6, which is DmmCount.
        for (int i = 1; i <= ws.Shapes().Count(); ++i) {
            Shape& s = ws.Shapes().Item(i);
            if (s.Name() == "Scroll Bar 1") {
                s.ControlFormat().SetMax(50);
                s.ControlFormat().SetValue(50);
                s.ControlFormat().SetMin(1);
                s.ControlFormat().SetLargeChange(5);
                s.ControlFormat().SetLinkedCell("$F$6");
            }
        }
        return book;
    }
};

// Each search resumes one character past the last match, so overlapping matches count: "aa" occurs
// 3 times in "aaaa". An empty `what` matches at every position, giving text.size() + 1.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST_F(XlsxSave, PackageHoldsNamesChartAxesAndScrollBars) {
    const std::string path = dir.file("log.xlsx");
    LoggingBook(true).SaveAs(path);
    ZipPackage zip(path);
    const std::string workbook = *zip.Read("xl/workbook.xml");
    // Worksheet-scoped names in A1 form; the long ones split into helpers that fit.
    EXPECT_NE(workbook.find("<definedName name=\"DmmCount\" localSheetId=\"0\">Data!$F$6</definedName>"), std::string::npos);
    // The windowed branch of DmmyAxis is moved into the helper DmmyAxis_1, and R2C1 is written as
    // $A$2.
    EXPECT_NE(workbook.find("<definedName name=\"DmmyAxis\" localSheetId=\"0\">IF(Data!DmmisStripChart,Data!DmmyAxis_1,"
                            "OFFSET(Data!$A$2,0,1,Data!DmmCount,1))</definedName>"),
              std::string::npos)
        << workbook;
    EXPECT_NE(workbook.find("<definedName name=\"DmmyAxis_1\" localSheetId=\"0\">OFFSET(Data!$A$2,Data!DmmCount-"
                            "Data!DmmPoints,1,Data!DmmPoints,1)</definedName>"),
              std::string::npos);
    // No R1C1 reference is left anywhere in the saved names.
    EXPECT_EQ(workbook.find("R2C1"), std::string::npos);

    // The chart refers to the cells the names stand for now (the last 20 rows).
    const std::string chart = *zip.Read("xl/charts/chart1.xml");
    // The value ranges are the names as evaluated at save time: rows 2+30 through 2+30+19, that is
    // 32 to 51, in columns B and C.
    EXPECT_EQ(ChartValueFormulas(chart), (std::vector<std::string>{"Data!$B$32:$B$51", "Data!$C$32:$C$51"}));
    // Each point keeps the time of its own row.
    EXPECT_NE(chart.find("<c:cat><c:numRef><c:f>Data!$A$32:$A$51</c:f>"), std::string::npos);
    // With the strip chart on, the full-range category reference must not appear.
    EXPECT_EQ(chart.find("Data!$A$2:$A$51"), std::string::npos);
    // One line group per axis group, primary and secondary.
    EXPECT_EQ(Count(chart, "<c:lineChart>"), 2u);
    EXPECT_NE(chart.find("<c:axPos val=\"r\"/>"), std::string::npos);
    EXPECT_NE(chart.find("<c:crosses val=\"max\"/>"), std::string::npos);
    EXPECT_NE(chart.find("<a:t>Logging run</a:t>"), std::string::npos);
    EXPECT_NE(chart.find("<c:f>Data!$B$1</c:f>"), std::string::npos);
    EXPECT_NE(chart.find("<c:tickLblPos val=\"low\"/>"), std::string::npos);
    EXPECT_NE(chart.find("formatCode=\"hh:mm:ss.0\""), std::string::npos);

    // Scroll bars as form controls in a legacy drawing of the sheet.
    const std::string vml = *zip.Read("xl/drawings/vmlDrawing1.vml");
    // Both scroll bars are saved, though only the first was given a range and a link.
    EXPECT_EQ(Count(vml, "ObjectType=\"Scroll\""), 2u);
    EXPECT_NE(vml.find("<x:FmlaLink>$F$6</x:FmlaLink>"), std::string::npos);
    EXPECT_NE(vml.find("<x:Max>50</x:Max>"), std::string::npos);
    // The sheet points to its legacy drawing, and the content types declare the vml extension.
    EXPECT_NE(zip.Read("xl/worksheets/sheet1.xml")->find("<legacyDrawing r:id="), std::string::npos);
    EXPECT_NE(zip.Read("[Content_Types].xml")->find("Extension=\"vml\""), std::string::npos);
}

TEST_F(XlsxSave, NamesSplitOnlyPastTheWritersLimit) {
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Sheets().Item(1);
    ws.SetName("Data");
    // The fixed parts "=IF(1,ABS(" and "),0)" take 14 characters and the sum fills the rest. For
    // 128 the sum needs 114 characters: the loop stops at the odd length 113, and a leading "0"
    // brings it to 114. For 129, the loop reaches 115 exactly.
    auto formula = [](std::size_t length) {  // "=IF(1,ABS(1+1+...+1),0)" of exactly `length` characters
        std::string sum = "1";
        while (sum.size() + 2 + 14 <= length) sum += "+1";
        if (sum.size() + 14 < length) sum = "0" + sum;
        return "=IF(1,ABS(" + sum + "),0)";
    };
    ASSERT_EQ(formula(128).size(), 128u);
    ASSERT_EQ(formula(129).size(), 129u);
    ws.Names().Add("Fits", formula(128));
    ws.Names().Add("Long", formula(129));
    const std::string path = dir.file("names.xlsx");
    book.SaveAs(path);
    const std::string workbook = *ZipPackage(path).Read("xl/workbook.xml");
    EXPECT_NE(workbook.find("<definedName name=\"Fits\" localSheetId=\"0\">" + formula(128).substr(1) + "<"),
              std::string::npos)
        << workbook;
    EXPECT_EQ(workbook.find("Fits_1"), std::string::npos);
    // Past the limit, the ABS(...) argument moves into Long_1, which is referred to with its sheet
    // name; the 128-character formula above stays whole.
    EXPECT_NE(workbook.find("<definedName name=\"Long\" localSheetId=\"0\">IF(1,Data!Long_1,0)<"), std::string::npos);
}

TEST_F(XlsxSave, OneWriterAtATimeAndNoHalfFiles) {
    const std::string path = dir.file("book.xlsx");
    Workbook& book = app.Workbooks().Add();
    book.Sheets().Item(1).Cells(1, 1).SetValue(1.0);
    book.SaveAs(path);
    const auto before = std::filesystem::file_size(path);
    {
        // Another program is saving the same workbook.
        FileLock other(WorkbookLockPath(dir.path() + "/./book.xlsx"));
        ASSERT_TRUE(other.Lock(nullptr));
        try {
            book.SaveAs(path);
            ADD_FAILURE() << "saved while another program held the workbook";
        } catch (const AutomationError& e) {
            EXPECT_NE(e.description().find(" is writing " + path), std::string::npos) << e.description();
        }
    }
    // A cancelled save leaves the earlier file as it was and no temporary file.
    Worksheet& ws = book.Sheets().Item(1);
    // About 20000 rows give the progress callback enough steps to pass 10000, where it returns
    // false and cancels the save.
    for (int r = 2; r < 20000; ++r) ws.Cells(r, 1).SetValue(static_cast<double>(r));
    SaveOptions cancel;
    cancel.progress = [](std::int64_t done, std::int64_t) { return done < 10000; };
    EXPECT_THROW(book.SaveAs(path, cancel), AutomationError);
    // The cancelled save leaves the earlier file at its earlier size.
    EXPECT_EQ(std::filesystem::file_size(path), before);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".rv.part"), std::string::npos) << e.path();
    // A folder that does not exist is a clear error.
    try {
        book.SaveAs(dir.file("missing/book.xlsx"));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const AutomationError& e) {
        EXPECT_NE(e.description().find("missing does not exist"), std::string::npos) << e.description();
    }
}

TEST_F(XlsxSave, StreamedRowsFollowTheStoredCells) {
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Sheets().Item(1);
    ws.Cells(1, 1).SetValue("n");
    StreamedRows rows;
    // Rows from 2 on come from `next`. Each row has two cells, and the second column is formatted
    // "0.00".
    rows.firstRow = 2;
    rows.columnFormats.resize(2);
    rows.columnFormats[1].numberFormat = "0.00";
    rows.expectedRows = 100000;
    int n = 0;
    rows.next = [&](std::vector<Variant>& row) {
        if (n == 100000) return false;
        row[0] = Variant::Number(++n);
        // Every seventh row holds text instead of a number: n = 7 is row 2 + 6 = 8, hence the B8
        // check below.
        row[1] = n % 7 ? Variant::Number(n / 2.0) : Variant::Text("OVLD");
        return true;
    };
    ws.SetStreamedRows(std::move(rows));
    // Row 5 lies in the streamed range, so writing it directly throws.
    EXPECT_THROW(ws.Cells(5, 1).SetValue(1.0), AutomationError);  // those rows belong to the stream
    std::int64_t last = 0, total = 0;
    SaveOptions o;
    o.constantMemory = true;
    o.progress = [&](std::int64_t done, std::int64_t t) {
        EXPECT_GE(done, last);
        last = done;
        total = t;
        return true;
    };
    const std::string path = dir.file("big.xlsx");
    book.SaveAs(path, o);
    // The progress count is the header row plus the 100000 streamed rows.
    EXPECT_EQ(last, 100001);
    EXPECT_EQ(total, 100001);
    const std::string xml = *ZipPackage(path).Read("xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find("<dimension ref=\"A1:B100001\"/>"), std::string::npos);
    // The text cell still carries the column's style index and is written as an inline string.
    EXPECT_NE(xml.find("<c r=\"B8\" s=\"1\" t=\"inlineStr\"><is><t>OVLD</t></is></c>"), std::string::npos);
}

// Pixel tests used to count how much of each series colour the rendered page shows; Blueish
// ignores green.
bool Blueish(int r, int /*g*/, int b) { return b > 150 && r < 120 && b - r > 60; }
bool Reddish(int r, int g, int b) { return r > 150 && g < 110 && b < 110; }

TEST_F(XlsxSave, LibreOfficeReadsValuesFormatsAndDrawsTheChart) {
    const std::string path = dir.file("log.xlsx");
    LoggingBook(false).SaveAs(path);  // chart on a sheet of its own: page 2 of the pdf
    sheet_test::LibreOffice lo;
    const auto rows = lo.Csv(path);
    // The CSV needs the header and all 50 readings.
    ASSERT_GE(rows.size(), 51u) << "soffice (libreoffice-calc-nogui, scripts/install-deps.sh) did not convert " << path;
    EXPECT_EQ(rows[0][0], "Time");
    EXPECT_EQ(rows[0][1], "DCV");
    EXPECT_EQ(rows[1][0], "13:00:00.0");
    EXPECT_EQ(rows[2][0], "13:00:00.1");
    EXPECT_EQ(rows[2][1], "1");
    // Reading 1 has the second value 1000 + 100 × (1 % 5) = 1100.
    EXPECT_EQ(rows[2][2], "1100");
    // Row 50 is reading 49, which is 4.9 s after 13:00.
    EXPECT_EQ(rows[50][0], "13:00:04.9");
    // CSV row 5, column 5 is cell F6.
    EXPECT_EQ(rows[5][5], "50");   // F6 DmmCount
    EXPECT_EQ(rows[7][5], "20");   // F8 DmmPoints

    const std::string pdf = lo.Convert(path, "pdf", "pdf");
    ASSERT_FALSE(pdf.empty());
    // The chart sheet is the last page.
    const auto page = lo.RenderPage(pdf, 0, "/tmp/rv-sheet-chart");
    ASSERT_GT(page.width, 0);
    // Both series are drawn: the first in the palette's blue, the second in red.
    EXPECT_GT(page.Coloured(Blueish), 200);
    EXPECT_GT(page.Coloured(Reddish), 200);
}

}  // namespace
