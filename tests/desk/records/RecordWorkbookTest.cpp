// Records written as workbooks: cells as the text export shows them, the
// chart on the readings (or on a decimated copy past a chart's capacity),
// and what LibreOffice reads back.
#include "desk/records/store/RecordNames.h"
#include "desk/records/views/RecordWorkbook.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/sheet/PackagePatch.h"
#include "platform/sheet/ZipPackage.h"
#include "platform/sheet/LibreOffice.h"
#include "RecordTestSupport.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

namespace {

using records_test::SetClock;
using testing_support::TempFolder;

class RecordWorkbookTest : public ::testing::Test {
protected:
    // A started record (2024-05-17 14:03:09) with the readings given by `values`.
    void Start(const std::string& valuesSql = {}) {
        desk::RecordWriter w;
        SetClock clock;
        ASSERT_TRUE(desk::OpenRecordForWriting(w, dir.path(), 3, clock.clock()).ok());
        w.Close();
        if (valuesSql.empty()) return;
        db::Connection c;
        ASSERT_TRUE(c.open(desk::RecordFilePath(dir.path(), 3)));
        ASSERT_TRUE(c.execute(valuesSql)) << c.error();
    }
    // Reading k (from 1) has the value k, no second value when k is even, else -k,
    // and the time of day k seconds after midnight.
    void StartCounting(int readings) {
        Start("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " + std::to_string(readings) +
              ") INSERT INTO read(read_value, read_value_2ND, read_time) SELECT k, CASE WHEN k % 2 = 0 THEN 9.9e21 ELSE -k END, "
              "datetime('1899-12-30', '+' || (k % 86400) || ' seconds') FROM n");
    }
    std::string Sheet(const std::string& path, int n) {
        return *sheet::ZipPackage(path).Read("xl/worksheets/sheet" + std::to_string(n) + ".xml");
    }
    TempFolder dir;
};

TEST_F(RecordWorkbookTest, CellsFollowTheTextExportAndTheChartHasTwoAxes) {
    Start("INSERT INTO read(read_value, read_value_2ND, read_time) VALUES (1.5, 9.9e21, '1899-12-30 14:03:10'), (9.9e37, 2.25, '1899-12-30 14:03:11'), "
          "(-5e30, 9.9e37, '1899-12-30 14:03:12')");
    const std::string path = dir.file("record3.xlsx");
    const desk::WorkbookExportReport report = desk::ExportRecordToWorkbook(dir.path(), 3, path);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.readings, 3);
    EXPECT_TRUE(report.hasSecondValues);
    EXPECT_EQ(report.bucketSize, 1);

    const std::string xml = Sheet(path, 1);
    EXPECT_NE(xml.find("<t>DateTime : ( 24 / 05 / 17 -- 14 : 03 : 09 )</t>"), std::string::npos) << xml;
    // 14:03:10 as a time of day; values as numbers; the markers as the text export shows them.
    EXPECT_NE(xml.find("<c r=\"A2\" s=\"2\"><v>0.585532407407407"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<c r=\"B2\"><v>1.5</v></c></row>"), std::string::npos);  // no C2: no second value
    EXPECT_NE(xml.find("<c r=\"B3\" t=\"inlineStr\"><is><t>OVLD</t></is></c><c r=\"C3\"><v>2.25</v>"), std::string::npos);
    EXPECT_NE(xml.find("<c r=\"B4\"><v>-5E+30</v></c><c r=\"C4\" t=\"inlineStr\"><is><t>OVLD</t></is>"),
              std::string::npos);
    EXPECT_NE(sheet::ZipPackage(path).Read("xl/styles.xml")->find("formatCode=\"hh:mm:ss\""), std::string::npos);

    const std::string chart = *sheet::ZipPackage(path).Read("xl/charts/chart1.xml");
    EXPECT_EQ(sheet::ChartValueFormulas(chart),
              (std::vector<std::string>{"'Chart data'!$B$2:$B$4", "'Chart data'!$C$2:$C$4"}));
    EXPECT_NE(chart.find("<c:crosses val=\"max\"/>"), std::string::npos);
    // The chart's copy leaves overloads out (a gap, not a zero).
    const std::string copy = Sheet(path, 2);
    EXPECT_NE(copy.find("<row r=\"3\"><c r=\"A3\" s=\"2\"><v>0.58554398148148"), std::string::npos) << copy;
    EXPECT_NE(copy.find("</v></c><c r=\"C3\"><v>2.25</v></c></row>"), std::string::npos);
    EXPECT_EQ(copy.find("OVLD"), std::string::npos);
}

TEST_F(RecordWorkbookTest, WithoutSecondValuesTheChartHasOneSeries) {
    StartCounting(1);  // reading 1 has -1 as second value; make it none
    db::Connection c;
    ASSERT_TRUE(c.open(desk::RecordFilePath(dir.path(), 3)));
    ASSERT_TRUE(c.execute("UPDATE read SET read_value_2ND = 9.9e21"));
    const std::string path = dir.file("one.xlsx");
    const auto report = desk::ExportRecordToWorkbook(dir.path(), 3, path);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_FALSE(report.hasSecondValues);
    const std::string chart = *sheet::ZipPackage(path).Read("xl/charts/chart1.xml");
    EXPECT_EQ(sheet::ChartValueFormulas(chart).size(), 1u);
    EXPECT_EQ(chart.find("<c:crosses val=\"max\"/>"), std::string::npos);
}

TEST_F(RecordWorkbookTest, PastTheChartLimitTheChartDrawsLowAndHighOfEachBucket) {
    StartCounting(100000);
    const std::string path = dir.file("big.xlsx");
    std::int64_t lastDone = 0, lastTotal = 0;
    desk::WorkbookExportHooks hooks;
    hooks.progress = [&](std::int64_t done, std::int64_t total) {
        lastDone = done;
        lastTotal = total;
        return true;
    };
    const auto report = desk::ExportRecordToWorkbook(dir.path(), 3, path, hooks);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.readings, 100000);
    EXPECT_EQ(lastDone, 100000);
    EXPECT_EQ(lastTotal, 100000);
    EXPECT_EQ(report.bucketSize, 7);  // 100000 readings into at most 16000 buckets
    EXPECT_EQ(report.chartPoints, 2 * 14286);
    EXPECT_LE(report.chartPoints, desk::kChartPointLimit);

    // The data stays whole on the first sheet.
    EXPECT_NE(Sheet(path, 1).find("<dimension ref=\"A1:E100001\"/>"), std::string::npos);
    // The chart data: bucket 1 holds readings 1..7: values low 1 then high 7;
    // second values -1, -3, -5, -7: high -1 came first, low -7 last.
    const std::string copy = Sheet(path, 2);
    EXPECT_NE(copy.find("<c r=\"B2\"><v>1</v></c><c r=\"C2\"><v>-1</v></c>"), std::string::npos) << copy.substr(0, 2000);
    EXPECT_NE(copy.find("<c r=\"B3\"><v>7</v></c><c r=\"C3\"><v>-7</v></c>"), std::string::npos);
    // The last bucket (reading 99999 and 100000 alone... 100000 = 14285 * 7 + 5).
    EXPECT_NE(copy.find("<c r=\"B28573\"><v>100000</v>"), std::string::npos);
    const std::string chart = *sheet::ZipPackage(path).Read("xl/charts/chart1.xml");
    EXPECT_EQ(sheet::ChartValueFormulas(chart),
              (std::vector<std::string>{"'Chart data'!$B$2:$B$28573", "'Chart data'!$C$2:$C$28573"}));
}

TEST_F(RecordWorkbookTest, FailuresAreReportedAndLeaveNoFile) {
    const std::string path = dir.file("x.xlsx");
    auto report = desk::ExportRecordToWorkbook(dir.path(), 4, path);
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.error.find("has not been started"), std::string::npos) << report.error;
    StartCounting(50000);
    desk::WorkbookExportHooks cancel;
    cancel.progress = [](std::int64_t done, std::int64_t) { return done < 20000; };
    report = desk::ExportRecordToWorkbook(dir.path(), 3, path, cancel);
    EXPECT_FALSE(report.ok());
    EXPECT_FALSE(std::filesystem::exists(path));
    report = desk::ExportRecordToWorkbook(dir.path(), 3, dir.file("no/such/folder/x.xlsx"));
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.error.find("no/such/folder does not exist"), std::string::npos) << report.error;
}

// A record whose pages cannot all be read fails part way through the
// readings; the workbook already at the path is kept as it was.
TEST_F(RecordWorkbookTest, AReadFailingPartWayKeepsTheEarlierWorkbook) {
    Start("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40000) INSERT INTO "
          "read(read_value, read_value_2ND, read_time, read_stamp) SELECT k, -k, "
          "datetime('1899-12-30', '+' || (k % 86400) || ' seconds'), 1715954589000 + k FROM n");
    const std::string record = desk::RecordFilePath(dir.path(), 3);
    const auto size = std::filesystem::file_size(record);
    {
        // A page in the middle of the readings' table, overwritten with junk.
        std::fstream f(record, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096));
        const std::string junk(4096, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string path = dir.file("kept.xlsx");
    { std::ofstream(path) << "an earlier workbook"; }
    const auto report = desk::ExportRecordToWorkbook(dir.path(), 3, path);
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.error.find("Reading record 3 failed: "), std::string::npos) << report.error;
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier workbook");
}

TEST_F(RecordWorkbookTest, LibreOfficeShowsTimesAndValues) {
    StartCounting(3);
    const std::string path = dir.file("record3.xlsx");
    ASSERT_TRUE(desk::ExportRecordToWorkbook(dir.path(), 3, path).ok());
    sheet_test::LibreOffice lo;
    const auto rows = lo.Csv(path);
    ASSERT_EQ(rows.size(), 4u) << "soffice (libreoffice-calc-nogui, scripts/install-deps.sh) did not convert " << path;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Time", "Value", "Value_2ND", " ",
                                                 "DateTime : ( 24 / 05 / 17 -- 14 : 03 : 09 )"}));
    EXPECT_EQ(rows[1][0], "00:00:01");
    EXPECT_EQ(rows[1][1], "1");
    EXPECT_EQ(rows[1][2], "-1");
    EXPECT_EQ(rows[2][0], "00:00:02");
    EXPECT_EQ(rows[2][2], "");
    EXPECT_EQ(rows[3][2], "-3");
}

// A record that keeps stamps gets real date-times to the millisecond, in
// local time, which LibreOffice shows as such.
TEST_F(RecordWorkbookTest, LibreOfficeShowsStampsAsDatesWithMilliseconds) {
    testing_support::ScopedEnv zone("TZ", "EST5");  // five hours behind UTC, no summer time
    ::tzset();
    std::int64_t steady = 0;
    desk::RecordWriterOptions options;
    options.stamps = {[&steady] { return steady; }, [] { return std::int64_t{1715983389000}; }};
    desk::RecordWriter w;
    SetClock clock;
    ASSERT_TRUE(desk::OpenRecordForWriting(w, dir.path(), 3, clock.clock(), options).ok());
    for (const std::int64_t at : {0, 50, 1050}) {
        steady = at;
        ASSERT_TRUE(desk::AppendReading(w, 1.5, std::nullopt, {17, 3, 9}).ok());
    }
    w.Close();
    {
        // A stamp beyond the dates a cell holds is shown as the number it is.
        db::Connection c;
        ASSERT_TRUE(c.open(desk::RecordFilePath(dir.path(), 3)));
        ASSERT_TRUE(c.execute("INSERT INTO read (read_value, read_value_2ND, read_time, read_stamp) "
                              "VALUES (2.5, 9.9e21, '1899-12-30 17:03:11', 9223372036854775807)"));
    }
    const std::string path = dir.file("stamped.xlsx");
    const desk::WorkbookExportReport report = desk::ExportRecordToWorkbook(dir.path(), 3, path);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_NE(sheet::ZipPackage(path).Read("xl/styles.xml")->find("formatCode=\"yyyy-mm-dd hh:mm:ss.000\""),
              std::string::npos);
    sheet_test::LibreOffice lo;
    const auto rows = lo.Csv(path);
    ASSERT_EQ(rows.size(), 5u) << "soffice did not convert " << path;
    EXPECT_EQ(rows[1][0], "2024-05-17 17:03:09.000");
    EXPECT_EQ(rows[2][0], "2024-05-17 17:03:09.050");
    EXPECT_EQ(rows[3][0], "2024-05-17 17:03:10.050");
    EXPECT_EQ(rows[3][1], "1.5");
    EXPECT_EQ(rows[4][0], "9223372036854775807");
    EXPECT_EQ(rows[4][1], "2.5");
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
