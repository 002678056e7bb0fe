// Out_2_Exl: the grid written into a saved workbook, read back from the
// file, through the dialog after real scans and through the export alone for
// the grids and failures a scan does not make.
#include "desk/scanner/DesktopScanExport.h"
#include "desk/scanner/ScanExport.h"
#include "desk/scanner/ScannerDialog.h"
#include "SavedSheet.h"
#include "platform/sheet/LibreOffice.h"
#include "sim/visa/SimBackend.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "support/Unprivileged.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sys/stat.h>

namespace {

using desk::scanner::ExportScanGrid;
using desk::scanner::ScanExportOptions;
using desk::scanner::ScanGrid;
using scanner_test::ReadSavedSheet;
using testing_support::ScriptedPrompter;
using testing_support::TempFolder;

// 2024-05-17 14:03:09 local time.
std::chrono::system_clock::time_point Moment() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 mean 2024 and May; a tm_isdst of -1
    // lets mktime decide whether daylight saving applies.
    t.tm_year = 124, t.tm_mon = 4, t.tm_mday = 17, t.tm_hour = 14, t.tm_min = 3, t.tm_sec = 9, t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Export options into `folder` whose "open" only records what it was asked to open.
struct Opener {
    std::vector<std::string> opened;
    bool programFound = true;
    // Every call gives options that share this Opener's opened list and its programFound flag.
    ScanExportOptions options(const std::string& folder, const TempFolder& profile) {
        ScanExportOptions o;
        o.folder = folder;
        o.now = Moment;
        // The profile path sits inside the temporary folder, where a test can check that it is
        // never created.
        o.profile = profile.file("profile.json");
        o.openFile = [this](const std::string& path) {
            opened.push_back(path);
            // programFound stands in for whether a program was found to open the file.
            return programFound;
        };
        return o;
    }
};

TEST(ScanExportDialog, ScansWithAnOverloadAreExportedRowByRowAndAFailedSaveCanBeRetried) {
    std::string error;
    const auto backend = sim::installSimulatedBench("RV-7320,usb=A20,scanner=10", &error);
    ASSERT_NE(backend, nullptr) << error;
    backend->meter(backend->list().names.front())->setScanInput(2, 5000);  // beyond every range
    ScriptedPrompter prompter;
    {
        desk::ScannerDialog dialog(prompter);
        dialog.show();
        auto& s = dialog.session();
        s.channelSelected(0);
        s.functionSelected(1);  // DCV
        s.channelSelected(1);
        s.functionSelected(1);
        s.intervalClicked(true);
        // A one-second interval with stop after 2 scans should give the heading row plus two data
        // rows.
        s.form().intervalPicker.value = QTime(0, 0, 1);
        s.stopAfterClicked(true);
        s.scanNumberEdited("2");
        dialog.showForm();
        s.startReading();
        dialog.showForm();
        auto* exportButton = dialog.findChild<QPushButton*>("exportButton");
        // Start becoming enabled again marks the end of the scan; the wait lasts at most 20
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.grid().rows() == 3 && s.form().startButton.enabled; }, 20000))
            << dialog.grid().rows();
        EXPECT_FALSE(exportButton->isEnabled());  // no handler yet
        // A copy of the grid is kept so the saved cells can be compared with what the dialog
        // showed.
        const auto grid = dialog.grid().cells();

        // A save that fails keeps the button for another try.
        TempFolder dir;
        // A regular file named blocker makes blocker/docs impossible to create, so the save fails
        // with "Not a directory".
        std::ofstream(dir.file("blocker")) << "a file where the folder should be";
        Opener opener;
        dialog.setExportHandler(desk::scanner::ScanExportHandler(prompter, opener.options(dir.file("blocker/docs"), dir)));
        ASSERT_TRUE(exportButton->isEnabled());
        exportButton->click();
        ASSERT_EQ(prompter.prompts.size(), 1u);
        // The message names the file it tried to write as well as the system's reason.
        EXPECT_NE(prompter.prompts[0].text.find(dir.file("blocker/docs/Scan 2024-05-17 14-03-09.xlsx")), std::string::npos)
            << prompter.prompts[0].text;
        EXPECT_NE(prompter.prompts[0].text.find("Not a directory"), std::string::npos) << prompter.prompts[0].text;
        EXPECT_TRUE(opener.opened.empty());
        EXPECT_TRUE(exportButton->isEnabled());

        // Saved into a documents folder that does not exist yet, then opened.
        dialog.setExportHandler(desk::scanner::ScanExportHandler(prompter, opener.options(dir.file("Documents"), dir)));
        exportButton->click();
        // Still one prompt, so the successful save and open added no message.
        EXPECT_EQ(prompter.prompts.size(), 1u);
        const std::string path = dir.file("Documents/Scan 2024-05-17 14-03-09.xlsx");
        ASSERT_EQ(opener.opened, std::vector<std::string>{path});
        // Once the export has succeeded, the button is disabled.
        EXPECT_FALSE(exportButton->isEnabled());

        const auto cells = ReadSavedSheet(path);
        EXPECT_EQ(cells.size(), 9u);  // headings and two rows, three columns each; no row numbers
        const std::vector<std::string> headings{"Time", "CH1(DCV)", "CH2(DCV)"};
        for (int j = 0; j < 3; ++j) {
            const auto& heading = cells.at(std::string(1, char('A' + j)) + "1");
            EXPECT_EQ(heading.value, headings[static_cast<std::size_t>(j)]);
            EXPECT_TRUE(heading.text && heading.bold && heading.centred) << j;
        }
        for (int row = 2; row <= 3; ++row) {
            const std::string r = std::to_string(row);
            const auto& start = cells.at("A" + r);
            EXPECT_FALSE(start.text);  // the start time typed in becomes a time of day
            // The grid's time "h:m:s" is turned into a fraction of a day to compare with the saved
            // cell; for example 14:3:9 is 50589 seconds, which gives 0.5855208.
            const auto& t = grid[static_cast<std::size_t>(row - 1)][1];
            const int seconds = std::stoi(t.substr(0, t.find(':'))) * 3600 +
                                std::stoi(t.substr(t.find(':') + 1)) * 60 + std::stoi(t.substr(t.rfind(':') + 1));
            EXPECT_NEAR(std::stod(start.value), seconds / 86400.0, 1e-9) << t;
            EXPECT_FALSE(cells.at("B" + r).text);
            // Grid column 0 holds the row numbers and is not saved, so grid column 2 (CH1) lands
            // in sheet column B.
            EXPECT_NEAR(std::stod(cells.at("B" + r).value), std::stod(grid[static_cast<std::size_t>(row - 1)][2]), 1e-12);
            EXPECT_FALSE(cells.at("B" + r).bold);
            EXPECT_TRUE(cells.at("C" + r).text);
            // The overloaded channel 2 is saved as the text OVLD, not as a number.
            EXPECT_EQ(cells.at("C" + r).value, "OVLD");
        }
        // Each appended scan keeps its own start time.
        EXPECT_GT(std::stod(cells.at("A3").value), std::stod(cells.at("A2").value));
    }
    sim::installSimulatedBench("");
}

TEST(ScanExport, AHeadingOnlyGridGivesOneBoldCentredRowAndNamesNeverRepeat) {
    TempFolder dir;
    ScriptedPrompter prompter;
    Opener opener;
    ScanGrid grid;
    grid.setRows(1);
    grid.setColumns(4);
    // Column 0 is left empty; the three headings Time, CH1(ACV) and CH2(ACV) are saved in A1 to
    // C1.
    for (int j = 1; j < 4; ++j) grid.setText(0, j, j == 1 ? "Time" : "CH" + std::to_string(j - 1) + "(ACV)");
    const auto first = ExportScanGrid(grid, opener.options(dir.path(), dir), prompter);
    EXPECT_TRUE(first.saved && first.opened);
    const auto second = ExportScanGrid(grid, opener.options(dir.path(), dir), prompter);
    EXPECT_EQ(first.path, dir.file("Scan 2024-05-17 14-03-09.xlsx"));
    // A second export at the same moment does not overwrite the first but takes the " (2)" suffix.
    EXPECT_EQ(second.path, dir.file("Scan 2024-05-17 14-03-09 (2).xlsx"));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{first.path, second.path}));
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("profile.json")));  // the application's state is left alone

    const auto cells = ReadSavedSheet(second.path);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.at("A1").value, "Time");
    EXPECT_EQ(cells.at("C1").value, "CH2(ACV)");
    for (const auto& [ref, cell] : cells) EXPECT_TRUE(cell.bold && cell.centred) << ref;
}

TEST(ScanExport, WithoutAProgramForXlsxTheFileIsKeptAndItsPathShown) {
    TempFolder dir;
    ScriptedPrompter prompter;
    Opener opener;
    opener.programFound = false;
    ScanGrid grid;
    grid.setText(0, 1, "Time");
    grid.setText(1, 1, "9:5:0");
    const auto result = ExportScanGrid(grid, opener.options(dir.path(), dir), prompter);
    EXPECT_TRUE(result.saved);
    EXPECT_FALSE(result.opened);
    ASSERT_TRUE(std::filesystem::exists(result.path));
    EXPECT_EQ(ReadSavedSheet(result.path).at("A1").value, "Time");
    ASSERT_EQ(prompter.prompts.size(), 1u);
    // The message gives the path of the kept file and says why it was not opened.
    EXPECT_NE(prompter.prompts[0].text.find(result.path), std::string::npos) << prompter.prompts[0].text;
    EXPECT_NE(prompter.prompts[0].text.find("no program to open .xlsx files"), std::string::npos);
}

TEST(ScanExport, ASaveIntoAFolderThatIsNotWritableNamesTheFileAndWhy) {
    TempFolder dir;
    const std::string folder = dir.file("readonly");
    std::filesystem::create_directory(folder);
    ::chmod(dir.path().c_str(), 0755);  // the unprivileged user may look in, not write
    ::chmod(folder.c_str(), 0555);
    // The inner check returns "saved?" unless nothing was saved or opened and exactly one prompt
    // appeared; in that case it returns the prompt's text.
    const auto text = testing_support::RunUnprivileged([&] {
        ScriptedPrompter prompter;
        Opener opener;
        ScanExportOptions options = opener.options(folder, dir);
        // The profile points into a folder that does not exist.
        options.profile = "/nonexistent/profile.json";
        const auto result = ExportScanGrid(ScanGrid(), options, prompter);
        if (result.saved || !opener.opened.empty() || prompter.prompts.size() != 1) return std::string("saved?");
        return prompter.prompts[0].text;
    });
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(folder + "/Scan 2024-05-17 14-03-09.xlsx"), std::string::npos) << *text;
    EXPECT_NE(text->find("cannot be written to"), std::string::npos) << *text;
    // A failed save leaves nothing behind in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A documents folder that loops on itself, or lies beyond one: the export
// ends with a message naming the file and the reason, and the program goes on.
TEST(ScanExport, AFolderInASymlinkLoopEndsWithAMessageNotAnAbort) {
    TempFolder dir;
    const std::string loop = dir.file("Documents");
    // The link named Documents points to its own relative name, so resolving it loops with ELOOP.
    std::filesystem::create_symlink("Documents", loop);
    ScanGrid grid;
    grid.setText(0, 1, "Time");
    grid.setText(1, 1, "9:5:0");
    // Both the looping folder itself and a folder beyond it are tried.
    for (const std::string& folder : {loop, loop + "/Scans"}) {
        ScriptedPrompter prompter;
        Opener opener;
        const auto result = ExportScanGrid(grid, opener.options(folder, dir), prompter);
        EXPECT_FALSE(result.saved);
        EXPECT_TRUE(opener.opened.empty());
        ASSERT_EQ(prompter.prompts.size(), 1u) << folder;
        const std::string& text = prompter.prompts[0].text;
        EXPECT_NE(text.find("The scan could not be saved as a workbook."), std::string::npos) << text;
        EXPECT_NE(text.find(folder + "/Scan 2024-05-17 14-03-09.xlsx"), std::string::npos) << text;
        EXPECT_NE(text.find("Too many levels of symbolic links"), std::string::npos) << text;
    }
}

// An independent reader sees the same cells: times, numbers and the overload text.
TEST(ScanExport, LibreOfficeReadsTheScanWorkbook) {
    TempFolder dir;
    ScriptedPrompter prompter;
    Opener opener;
    ScanGrid grid;
    grid.setRows(3);
    grid.setColumns(4);
    // Column 0 holds the row numbers, which the workbook does not contain, so the expected CSV
    // rows start at Time.
    const std::vector<std::vector<std::string>> cells{{"", "Time", "CH1(DCV)", "CH2(OHM)"},
                                                      {"1", "14:3:9", "+1.25000000E+00", "OVLD"},
                                                      {"2", "14:3:19", "-2.5E-03", "+9.99E+02"}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) grid.setText(i, j, cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    const auto result = ExportScanGrid(grid, opener.options(dir.path(), dir), prompter);
    ASSERT_TRUE(result.saved);
    sheet_test::LibreOffice lo;
    const auto rows = lo.Csv(result.path);
    // An empty result means LibreOffice produced no CSV for the workbook.
    ASSERT_EQ(rows.size(), 3u) << "soffice (libreoffice-calc-nogui, scripts/install-deps.sh) did not convert " << result.path;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Time", "CH1(DCV)", "CH2(OHM)"}));
    // LibreOffice shows the time as 14:03:09 and the reading +1.25000000E+00 as 1.25; +9.99E+02 is
    // read as 999.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"14:03:09", "1.25", "OVLD"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"14:03:19", "-0.0025", "999"}));
}

}  // namespace
