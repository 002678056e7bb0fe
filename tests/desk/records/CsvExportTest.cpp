// Output to CSV: the file byte for byte, its name, and its failures.
#include "RecordViewSupport.h"
#include "desk/records/views/CsvExport.h"
#include "desk/records/views/FixedDecimals.h"
#include "desk/records/store/RecordSchema.h"
#include "desk/records/dialogs/RecordViewerLogic.h"
#include "support/ScriptedPrompter.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <cstdlib>

namespace {

using records_test::RecordFolderFixture;
using testing_support::ReadBytes;
using testing_support::ScriptedPrompter;

// RV_TEST_FIXTURES, when set, names the fixture root; otherwise the relative tests/fixtures path
// depends on the working directory.
std::string fixture(const std::string& name) {
    const char* root = std::getenv("RV_TEST_FIXTURES");
    return std::string(root ? root : "tests/fixtures") + "/" + name;
}

class CsvExportTest : public RecordFolderFixture {
protected:
    // Record 3 gets six rows mixing plain values, 9.9e21, ±9.9e37 and -5e30 with times from
    // 00:00:00 to 23:59:59, and exports go to a fresh out folder so file counts there are exact.
    void SetUp() override {
        fill(3, 0);
        add(3,
            "(1.5, 9.9e21, '1899-12-30 14:03:09'), (-5e30, 0.0056, '1899-12-30 14:03:10'), "
            "(9.9e37, 9.9e37, '1899-12-30 14:03:11'), (0, -1.25, '1899-12-30 00:00:00'), "
            "(-2000000, 9.9e21, '1899-12-30 23:59:59'), (123456.123, -9.9e37, '1899-12-30 07:08:09')");
        out = dir.path() + "/out";
        std::filesystem::create_directory(out);
    }
    // The viewer must be opened and a record chosen before ExportChosen; later calls in a test
    // reuse that choice.
    void exportTo(const std::string& chosen) {
        viewer.Open();
        viewer.ChooseRecord(0);
        viewer.ExportChosen(chosen);
    }
    ScriptedPrompter prompter;
    desk::RecordViewerLogic viewer{prompter};
    std::string out;
};

// Besides byte equality with the fixture, the export claims completion once, leaves the file
// readable by its owner and leaves nothing else in the folder.
TEST_F(CsvExportTest, TheFileMatchesTheOldProgramsByteForByte) {
    exportTo(out + "/record3");
    EXPECT_EQ(ReadBytes(out + "/record3.csv"), ReadBytes(fixture("records/record3.csv")));
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"Output to CSV completed.\n" + out + "/record3.csv"}));
    struct stat st {};
    ASSERT_EQ(::stat((out + "/record3.csv").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IRUSR, 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
}

TEST_F(CsvExportTest, ANameEndingInCsvGetsASecondSuffixAndReplacingIsAsked) {
    // CsvTargetPath always appends .csv, even to a name already ending in it.
    EXPECT_EQ(desk::CsvTargetPath("/a/b/x.csv"), "/a/b/x.csv.csv");
    EXPECT_EQ(desk::CsvTargetPath("x"), "x.csv");
    const std::string existing = out + "/x.csv.csv";
    std::ofstream(existing) << "keep me";
    // Answering No to the one Yes/No prompt keeps the existing file untouched.
    prompter.script = {ui::PromptAnswer::No};
    exportTo(out + "/x.csv");
    EXPECT_EQ(ReadBytes(existing), "keep me");
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].buttons, ui::PromptButtons::YesNo);

    prompter.prompts.clear();
    prompter.script = {ui::PromptAnswer::Yes};
    // The choice made by exportTo stays, so a second export answered Yes replaces the file with
    // the record's full output.
    viewer.ExportChosen(out + "/x.csv");
    EXPECT_EQ(ReadBytes(existing), ReadBytes(fixture("records/record3.csv")));
}

TEST_F(CsvExportTest, AFileThatCannotBeMadeIsReportedAndNothingIsClaimed) {
    exportTo(out + "/missing/folder/r");
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_TRUE(prompter.prompts[0].text.starts_with("Save As Error."));
    EXPECT_EQ(prompter.prompts[0].caption, "Error");

    prompter.prompts.clear();
    // With the record file gone the export makes no file and must not report completion.
    std::filesystem::remove(path(3));
    viewer.ExportChosen(out + "/gone");
    EXPECT_FALSE(std::filesystem::exists(out + "/gone.csv"));
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_FALSE(prompter.prompts[0].text.starts_with("Output to CSV completed."));
}

TEST_F(CsvExportTest, AnEmptyRecordSaysSoAndACancelLeavesNoFile) {
    fill(4, 0);
    viewer.Open();
    viewer.ChooseRecord(1);
    viewer.ExportChosen(out + "/empty");
    // An empty record still gets its header line ending in CRLF, after a No data in file notice.
    EXPECT_EQ(ReadBytes(out + "/empty.csv"), "Time,Value,Value_2ND, ,DateTime : ( 24 / 05 / 17 -- 14 : 03 : 09 )\r\n");
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"No data in file", "Output to CSV completed.\n" + out + "/empty.csv"}));

    fill(5, 200000);
    prompter.prompts.clear();
    viewer.Open();
    viewer.ChooseRecord(2);
    desk::CsvExportHooks hooks;
    // Progress stops the export once 65536 lines are done; the cancel leaves no partial big.csv,
    // only empty.csv, and no prompt.
    hooks.progress = [](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 200000);
        return done < 65536;
    };
    viewer.ExportChosen(out + "/big", hooks);
    EXPECT_FALSE(std::filesystem::exists(out + "/big.csv"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(CsvExportTest, ExportingNeverHoldsUpAWriterOfTheSameRecord) {
    fill(7, 70000);
    desk::RecordWriter writer;
    ASSERT_TRUE(desk::OpenRecordForWriting(writer, folder, 7).ok());
    db::Connection reader;
    ASSERT_TRUE(desk::OpenRecordForReading(reader, path(7)).ok());
    int appended = 0;
    desk::CsvExportHooks hooks;
    hooks.progress = [&](std::int64_t, std::int64_t) {
        // The export's read is under way: the writer goes on committing.
        EXPECT_TRUE(desk::AppendReading(writer, 1.0, std::nullopt, {1, 2, 3}).ok());
        ++appended;
        return true;
    };
    std::string text;
    // The sink gathers the bytes in memory and returns true to go on.
    const auto report = desk::WriteRecordCsv(reader, "Record 7            ( x )",
                                             [&text](std::string_view bytes, std::string&) {
                                                 text.append(bytes);
                                                 return true;
                                             },
                                             hooks);
    EXPECT_EQ(report.end, desk::CsvExportReport::End::Done);
    // The export counts only the 70000 rows present when it began, while the file gains every
    // append; 70001 newlines are the header plus those rows.
    EXPECT_EQ(report.lines, 70000);  // what the record held when the export began
    EXPECT_GE(appended, 2);
    EXPECT_EQ(records_test::RowCount(path(7)), 70000 + appended);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 70001);
}

} // namespace

namespace {

// 400 chars hold the longest fixed form of any double: 309 integer digits for values near 1e308, a
// sign, the point and 14 decimals.
std::string libraryFixed14(double value) {
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 14).ptr);
}

std::string fastFixed14(double value) {
    // WriteFixed14 returns the end of what it wrote, which must fit within kFixed14MaxChars.
    char text[desk::kFixed14MaxChars];
    return std::string(text, desk::WriteFixed14(text, value));
}

} // namespace

// The export's own number writer gives the library's exact digits: at the
// edges of its fast range, at ties of the 15th decimal (1/2^15 ends in 5),
// for tiny and huge numbers, and for a million random readings.
TEST(Fixed14Digits, SameDigitsAsTheLibrary) {
    // The table holds signed zeros, ties at multiples of 1/32768, subnormals, near-ties at the
    // 15th decimal, infinities and NaN.
    const double table[] = {0.0, -0.0, 1.5, -1.5, 0.1, 0.125, 1e-14, 5e-15, 4.9e-15, 5.1e-15, -4e-15,
                            1.0 / 32768, 3.0 / 32768, -1.0 / 32768, 0.000030517578125, 123456.123,
                            92232.99999999999, 92233.0, -92233.0, 92233.00000000001, 99999.99999999999,
                            -2000000.0, -5e30, 9.9e21, 9.9e37, 1e308, 5e-324, -5e-324, 2.2250738585072014e-308,
                            0.99999999999999995, 0.999999999999995, 1.000000000000005, 49.999999999999996,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double v : table) EXPECT_EQ(fastFixed14(v), libraryFixed14(v)) << v;
    // A fixed seed makes any failing value reappear on the next run.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> reading(-100000.0, 100000.0);
    std::uniform_int_distribution<int> scale(-20, 5);
    for (int i = 0; i < 1000000; ++i) {
        // Readings up to ±100000 times 10 to a power from -25 to 0 reach from large values down
        // past 1e-20.
        const double v = reading(random) * std::pow(10.0, scale(random) - 5);
        const std::uint64_t bits = random();
        double raw;
        std::memcpy(&raw, &bits, sizeof raw);  // any pattern at all, NaN payloads and all
        // ASSERT stops at the first mismatch rather than reporting up to two million failures.
        ASSERT_EQ(fastFixed14(v), libraryFixed14(v)) << v;
        ASSERT_EQ(fastFixed14(raw), libraryFixed14(raw)) << raw;
    }
}
