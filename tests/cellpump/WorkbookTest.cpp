// The workbook a logging run saves: the chart's title, series and categories
// as the server builds them, where an in-sheet chart sits, and the strip
// chart's scroll bars, read from the saved package and by LibreOffice.
#include "CellPumpFixture.h"

#include "cellpump/host/LogOptions.h"
#include "cellpump/host/LogRun.h"
#include "cellpump/host/QtTimerHost.h"
#include "platform/sheet/LibreOffice.h"
#include "platform/sheet/ZipPackage.h"

#include <regex>
#include <sstream>

namespace cellpump_test {
namespace {

// Counts the occurrences of what in text that do not overlap, because each search starts after the
// end of the last match. For example, "aa" in "aaa" counts 1.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Collects capture group 1 of each match in order. The tests use it to pull the cell references
// out of chart and drawing XML.
std::vector<std::string> All(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.push_back((*it)[1]);
    return found;
}

struct WorkbookTest : CellPumpTest {
    cellpump::host::QtTimerHost qtTimers;
    cellpump::host::LocalClock clock;

    // Parses the arguments as the command line would and runs one logging run on the fixture's
    // spreadsheet. The run must exit with 0 and raise no prompts, and its error text goes into the
    // failure message.
    void run(std::vector<std::string> arguments) {
        std::string error;
        const auto options = cellpump::host::ParseLogOptions(arguments, &error);
        ASSERT_TRUE(options) << error;
        std::ostringstream out, err;
        cellpump::host::LogRunContext context;
        context.spreadsheet = spreadsheet.get();
        context.environment = cellpump::Environment{&prompter, &qtTimers, &clock, {}, {}, {}};
        context.out = &out;
        context.err = &err;
        ASSERT_EQ(cellpump::host::RunLog(*options, context), 0) << err.str();
        EXPECT_TRUE(prompter.prompts.empty()) << prompter.prompts.front().text;
    }
    // Writes one raw command to the instrument outside any run, to set the meter up before
    // logging. Only the open is checked, not the write.
    void send(const std::string& resource, const std::string& command) {
        visa::ViSession rm = 0, vi = 0;
        visa::viOpenDefaultRM(&rm);
        ASSERT_EQ(visa::viOpen(rm, resource.c_str(), 0, 0, &vi), visa::VI_SUCCESS);
        visa::ViUInt32 count = 0;
        visa::viWrite(vi, reinterpret_cast<const visa::ViByte*>(command.data()),
                      static_cast<visa::ViUInt32>(command.size()), &count);
        visa::viClose(rm);
    }
};

TEST_F(WorkbookTest, StripChartHasOneSeriesOverItsTimesTheShownTitleAndWorkingScrollBars) {
    // Six readings with a strip window of three points.
    ASSERT_TRUE(sim::installSimulatedBench("RV-7320,gpib=9"));
    writeSettings("[Information]\r\n");
    const std::string out = folder.file("strip.xlsx");
    run({"--resource", "GPIB0::9::INSTR", "--interval", "20", "--count", "6", "--chart", "strip", "--points", "3",
         "--in-sheet", "--out", out});

    auto& data = spreadsheet->Workbooks().Item(1).Sheets().Item(1);
    const std::string title = data.Range("F1").Text();
    // F1 holds the run's time stamp as shown text, and the chart title must be that same text.
    EXPECT_TRUE(std::regex_match(title, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)"))) << title;

    sheet::ZipPackage zip(out);
    const std::string chart = *zip.Read("xl/charts/chart1.xml");
    // This meter has no second display set up here, so only one series is written.
    EXPECT_EQ(Count(chart, "<c:ser>"), 1u) << "no empty second-display series";
    EXPECT_NE(chart.find(title), std::string::npos) << "the title is F1 as shown";
    // The strip window: the last 3 of 6 readings, each at its own time.
    EXPECT_EQ(All(chart, std::regex(R"(<c:cat>.*?<c:f>([^<]*)</c:f>)")),
              std::vector<std::string>{"Data!$A$5:$A$7"});
    // Readings start in row 2 under the heading, so six readings fill rows 2 to 7 and the last
    // three are rows 5 to 7. Values are in B and times in A.
    EXPECT_EQ(All(chart, std::regex(R"(<c:val>.*?<c:f>([^<]*)</c:f>)")),
              std::vector<std::string>{"Data!$B$5:$B$7"});
    // The chart sits where the sheet put it, clear of the counters in E:F.
    const std::string drawing = *zip.Read("xl/drawings/drawing1.xml");
    // Drawing columns count from zero, so 7 is column H, to the right of E:F.
    EXPECT_EQ(All(drawing, std::regex(R"(<xdr:from><xdr:col>(\d+)</xdr:col>)")), std::vector<std::string>{"7"});
    // Both scroll bars, tied to the window's end and width.
    const std::string vml = *zip.Read("xl/drawings/vmlDrawing1.vml");
    // There are two scroll controls, each with a maximum of 6, the number of readings taken.
    EXPECT_EQ(Count(vml, "ObjectType=\"Scroll\""), 2u);
    EXPECT_NE(vml.find("<x:FmlaLink>$F$6</x:FmlaLink>"), std::string::npos);
    EXPECT_NE(vml.find("<x:FmlaLink>$F$8</x:FmlaLink>"), std::string::npos);
    EXPECT_EQ(Count(vml, "<x:Max>6</x:Max>"), 2u);

    // LibreOffice reads the same: one series over B5:B7 with A5:A7 as its
    // categories, the title, and two scroll bars linked to F6 and F8.
    sheet_test::LibreOffice libreOffice;
    // The workbook is converted through LibreOffice, and an empty path means the conversion
    // failed.
    const std::string ods = libreOffice.Convert(out, "ods", "ods");
    ASSERT_FALSE(ods.empty());
    sheet::ZipPackage converted(ods);
    const std::string content = *converted.Read("content.xml");
    // Converted files name cells as Sheet.Cell, so each link appears as Data.F6 or Data.F8, once
    // each.
    EXPECT_EQ(Count(content, "form:linked-cell=\"Data.F6\""), 1u) << content.substr(0, 4000);
    EXPECT_EQ(Count(content, "form:linked-cell=\"Data.F8\""), 1u);
    // The chart is stored as its own embedded object in the converted file.
    const auto chartContent = converted.Read("Object 1/content.xml");
    ASSERT_TRUE(chartContent);
    EXPECT_EQ(All(*chartContent, std::regex(R"(chart:values-cell-range-address="([^"]*)\")")),
              std::vector<std::string>{"Data.B5:Data.B7"});
    EXPECT_NE(chartContent->find("Data.A5:Data.A7"), std::string::npos);
    EXPECT_NE(chartContent->find(title), std::string::npos);
}

TEST_F(WorkbookTest, SecondDisplayChartHasTwoSeriesOverTheTimeColumnAtRowTenColumnE) {
    ASSERT_TRUE(sim::installSimulatedBench("RV-7310,gpib=7"));
    writeSettings("[Information]\r\n");
    // The second function is set on the meter before the run, so the chart carries a second
    // series.
    send("GPIB0::7::INSTR", "SENS:FUNC2 \"VOLT:AC\"\n");
    const std::string out = folder.file("both.xlsx");
    run({"--resource", "GPIB0::7::INSTR", "--interval", "20", "--count", "4", "--chart", "all", "--in-sheet", "--out",
         out});
    sheet::ZipPackage zip(out);
    const std::string chart = *zip.Read("xl/charts/chart1.xml");
    EXPECT_EQ(Count(chart, "<c:ser>"), 2u);
    // Four readings fill rows 2 to 5, and both series share the times in A.
    EXPECT_EQ(All(chart, std::regex(R"(<c:cat>.*?<c:f>([^<]*)</c:f>)")),
              (std::vector<std::string>{"Data!$A$2:$A$5", "Data!$A$2:$A$5"}));
    // The first display is in column B and the second in column C.
    EXPECT_EQ(All(chart, std::regex(R"(<c:val>.*?<c:f>([^<]*)</c:f>)")),
              (std::vector<std::string>{"Data!$B$2:$B$5", "Data!$C$2:$C$5"}));
    const std::string drawing = *zip.Read("xl/drawings/drawing1.xml");
    // Only group 1, the column, is collected, and zero-based column 4 is E. The row is checked on
    // its own below.
    EXPECT_EQ(All(drawing, std::regex(R"(<xdr:from><xdr:col>(\d+)</xdr:col><xdr:colOff>\d+</xdr:colOff><xdr:row>(\d+)</xdr:row>)")),
              std::vector<std::string>{"4"});
    // Zero-based row 9 is the tenth row.
    EXPECT_NE(drawing.find("<xdr:row>9</xdr:row>"), std::string::npos) << drawing;
}

} // namespace
} // namespace cellpump_test
