// The three record dialogs as the user meets them, and "rvctl" reading the
// same records.
#include "RecordViewSupport.h"
#include "desk/records/dialogs/MultipleReadingsDialog.h"
#include "desk/records/dialogs/RecordChartDialog.h"
#include "desk/records/dialogs/RecordGridModel.h"
#include "desk/records/dialogs/RecordViewerDialog.h"
#include "sim/visa/SimBackend.h"
#include "support/RvctlRun.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace {

using records_test::RecordFolderFixture;
using testing_support::ReadBytes;
using testing_support::ScriptedPrompter;

using Rvctl = testing_support::RvctlOutcome;
using testing_support::rvctl;

// Adds a scripted prompter to the record folder fixture; tests read its prompts back to check each
// message a dialog showed.
class RecordDialogsTest : public RecordFolderFixture {
protected:
    ScriptedPrompter prompter;
};

// Answers every question Yes and notes whether a progress window existed
// when it was asked.
class ProgressWatchingPrompter final : public ui::Prompter {
public:
    // One entry per question, in the order asked; the flag is true when some QProgressDialog was
    // among the application's widgets at that moment.
    std::vector<std::pair<std::string, bool>> asked;  // text, a progress window existed
    // Scans every live widget, not only top-level windows, so a progress dialog anywhere counts;
    // answering Yes lets a replace question go on to the export and its completion notice.
    ui::PromptAnswer ask(const std::string& text, const std::string&, ui::PromptIcon, ui::PromptButtons) override {
        bool progress = false;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<QProgressDialog*>(w)) progress = true;
        asked.emplace_back(text, progress);
        return ui::PromptAnswer::Yes;
    }
};

// The viewer is given the name "old" while "old.csv" exists, so exactly two questions must come:
// the replace question, asked with no progress window present, then the completion notice; the
// changed file content shows the Yes was acted on.
TEST_F(RecordDialogsTest, ReplacingACsvFileIsAskedBeforeAnyProgressWindowExists) {
    fill(1, 30000, "k");  // enough rows for progress to be shown
    const std::string target = dir.path() + "/old.csv";
    std::ofstream(target) << "old";
    ProgressWatchingPrompter watching;
    // The chosen name has no extension; the expected texts show ".csv" added to it.
    std::optional<QString> chosen = QString::fromStdString(dir.path() + "/old");
    // The last argument is called for the output name; here it always returns the same one.
    desk::RecordViewerDialog viewer(watching, nullptr, [&](QWidget*) { return chosen; });
    viewer.openRun();
    viewer.controls().recordList->setCurrentRow(0);
    viewer.outputToCsv();
    ASSERT_EQ(watching.asked.size(), 2u);
    EXPECT_EQ(watching.asked[0].first, target + " already exists.\nDo you want to replace it?");
    EXPECT_FALSE(watching.asked[0].second) << "the progress window covers the replace question";
    EXPECT_EQ(watching.asked[1].first, "Output to CSV completed.\n" + target);
    EXPECT_NE(ReadBytes(target), "old");
}

// With 20001 readings and 10000 rows a page, the record splits into three pages, and each page's
// row headers restart at 1.
TEST_F(RecordDialogsTest, TheViewerPagesARecordAndNumbersEachPageFromOne) {
    fill(2, 20001, "k + 0.5");
    std::optional<QString> chosen = QString::fromStdString(dir.path() + "/out");
    desk::RecordViewerDialog viewer(prompter, nullptr, [&](QWidget*) { return chosen; });
    viewer.openRun();
    const auto& c = viewer.controls();
    // Before a record is chosen, delete, CSV output and the search edits are all disabled.
    EXPECT_FALSE(c.deleteButton->isEnabled());
    EXPECT_FALSE(c.csvButton->isEnabled());
    EXPECT_FALSE(c.greaterEdit->isEnabled());
    ASSERT_EQ(c.recordList->count(), 1);
    c.recordList->setCurrentRow(0);
    EXPECT_TRUE(c.deleteButton->isEnabled());
    EXPECT_EQ(c.countValue->text(), "20001");
    EXPECT_EQ(c.maxValue->text(), "20001.500000");
    // Pages cover readings 1–10000, 10001–20000 and 20001–20001, so the last holds a single
    // reading.
    ASSERT_EQ(c.pageList->count(), 3);
    EXPECT_EQ(c.pageList->itemText(2), " 20001 - 20001 ");

    desk::RecordGridModel& grid = viewer.gridModel();
    EXPECT_EQ(grid.rowCount(), 10000);
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    viewer.choosePage(1);
    EXPECT_EQ(grid.rowCount(), 10000);
    EXPECT_EQ(grid.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");  // numbering starts again
    // Page 1 starts at reading 10001: value 10001.5, shown with three decimals, no second value,
    // and a time of 10001 s, which is 02 : 46 : 41.
    EXPECT_EQ(grid.data(grid.index(0, 0), Qt::DisplayRole).toString(), "10001.500");
    EXPECT_EQ(grid.data(grid.index(0, 1), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(grid.data(grid.index(0, 2), Qt::DisplayRole).toString(), "02 : 46 : 41");
    viewer.choosePage(2);
    EXPECT_EQ(grid.rowCount(), 1);

    // Enter in "Greater than" rewrites it and moves on; in "Less than" it searches.
    viewer.show();
    // The window must be active and focused for the key clicks and focus checks below to act.
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    c.greaterEdit->setFocus();
    c.greaterEdit->setText("1.5");
    // Return here reformats the bound to six decimals and moves focus to "Less than" without
    // searching.
    QTest::keyClick(c.greaterEdit, Qt::Key_Return);
    EXPECT_EQ(c.greaterEdit->text(), "1.500000");
    EXPECT_TRUE(c.lessEdit->hasFocus());
    c.lessEdit->setText("4");
    // The search keeps values strictly above 1.5 and below 4, so 1.5 itself drops out, leaving 2.5
    // and 3.5.
    QTest::keyClick(c.lessEdit, Qt::Key_Return);
    // The Return that searched must leave the dialog open.
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(grid.rowCount(), 2);  // 2.5 and 3.5
    EXPECT_EQ(c.lessEdit->text(), "4.000000");

    // The export begins with reading 1, value 1.5, which the search left out, so it covers the
    // whole record rather than the rows shown; lines end in CRLF, the time is quoted and an empty
    // second value is written as a space.
    viewer.outputToCsv();
    EXPECT_EQ(prompter.texts().back(), "Output to CSV completed.\n" + dir.path() + "/out.csv");
    const std::string csv = ReadBytes(dir.path() + "/out.csv");
    EXPECT_TRUE(csv.starts_with("Time,Value,Value_2ND, ,DateTime : ( 24 / 05 / 17 -- 14 : 03 : 09 )\r\n"
                                "\"00 : 00 : 01\",1.50000000000000, \r\n"));
    // Refresh drops the chosen record, so delete and CSV are disabled again.
    viewer.refresh();
    EXPECT_FALSE(c.deleteButton->isEnabled());
    EXPECT_FALSE(c.csvButton->isEnabled());
}

// The picture saved from the dialog and the one rvctl draws for the same record must match the
// kept image pixel for pixel.
TEST_F(RecordDialogsTest, TheChartDrawsMarksAndSavesThePictureRvctlDraws) {
    fill(4, 3000, "sin(k / 300.0) * 3");  // the engine's math functions are not everywhere ...
    db::Connection c0;
    // Record 4 is opened directly and the test is skipped when this SQLite build has no sin().
    if (!c0.open(path(4)) || !c0.query("SELECT sin(1)").ok()) GTEST_SKIP() << "no sin() in this SQLite";
    c0.close();
    const std::string saved = dir.path() + "/chart.png";
    desk::RecordChartDialog chart(prompter, nullptr, {}, [&](QWidget*) { return std::optional(QString::fromStdString(saved)); });
    chart.openRun();
    const auto& c = chart.controls();
    EXPECT_EQ(c.recordList->placeholderText(), "Please select a record.");
    EXPECT_FALSE(c.drawButton->isEnabled());
    // The division list opens on "1", before any record is chosen.
    EXPECT_EQ(c.divisionList->currentText(), "1");
    chart.chooseRecord(0);
    EXPECT_EQ(c.countValue->text(), "3000");
    EXPECT_TRUE(c.drawButton->isEnabled());

    // From 5 to 5 is refused as an invalid range; 5 to 3001 passes that check but exceeds the 3000
    // readings, so the two refusals give two different messages in that order.
    c.rangeRadio->setChecked(true);
    c.fromEdit->setText("5");
    c.toEdit->setText("5");
    chart.draw(desk::ReadingColumn::Value);
    c.toEdit->setText("3001");
    chart.draw(desk::ReadingColumn::Value);
    EXPECT_EQ(prompter.texts(),
              (std::vector<std::string>{"The value is error ! Please re-enter.", "Over-range! Please re-enter."}));
    EXPECT_FALSE(chart.drawn());
    // After refused drawings Clear stays usable and the progress bar stays hidden.
    EXPECT_TRUE(c.clearButton->isEnabled());
    EXPECT_TRUE(c.progress->isHidden());

    c.allRadio->setChecked(true);
    chart.draw(desk::ReadingColumn::Value);
    ASSERT_TRUE(chart.drawn());
    EXPECT_NE(chart.keptImage(), desk::ChartBackground());
    // 3000 readings give slider positions 0 to 2999; position 2999 marks reading 3000.
    EXPECT_EQ(c.slider->maximum(), 2999);
    c.slider->setValue(2999);
    EXPECT_EQ(c.numberLabel->text(), "3000");
    EXPECT_EQ(c.dateLabel->text(), "24 / 05 / 17 -- 14 : 03 : 09");
    // The marker is painted on the shown copy only, so the kept image holds the bare curve.
    EXPECT_NE(chart.shownImage(), chart.keptImage());  // the marker on a copy

    chart.saveImage();
    // The saved file holds the kept image, without the marker.
    EXPECT_EQ(QImage(QString::fromStdString(saved)).convertToFormat(QImage::Format_RGB32), chart.keptImage());
    const Rvctl drawn = rvctl({"chart", "4", dir.path() + "/rvctl.png"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(QImage(QString::fromStdString(dir.path() + "/rvctl.png")).convertToFormat(QImage::Format_RGB32),
              chart.keptImage());

    // Clear resets the kept image to the plain background and the chart to undrawn.
    chart.clear();
    EXPECT_EQ(chart.keptImage(), desk::ChartBackground());
    EXPECT_FALSE(chart.drawn());
}

TEST_F(RecordDialogsTest, RvctlExportStatsAndSearchReadAsTheViewerShows) {
    // Record 3 starts empty, then gets six rows with extreme, zero and overload values and times
    // from midnight to 23:59:59.
    fill(3, 0);
    add(3,
        "(1.5, 9.9e21, '1899-12-30 14:03:09'), (-5e30, 0.0056, '1899-12-30 14:03:10'), "
        "(9.9e37, 9.9e37, '1899-12-30 14:03:11'), (0, -1.25, '1899-12-30 00:00:00'), "
        "(-2000000, 9.9e21, '1899-12-30 23:59:59'), (123456.123, -9.9e37, '1899-12-30 07:08:09')");
    // The expected CSV comes from the fixture folder named by RV_TEST_FIXTURES, or from
    // tests/fixtures when that is unset.
    const char* fixtures = std::getenv("RV_TEST_FIXTURES");
    const std::string expected = ReadBytes(std::string(fixtures ? fixtures : "tests/fixtures") + "/records/record3.csv");
    // "-" sends the export to standard output; the same bytes must appear when writing to a file.
    const Rvctl exported = rvctl({"export", "3", "-"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, expected);
    EXPECT_EQ(rvctl({"export", "3", dir.path() + "/r.csv"}).status, 0);
    EXPECT_EQ(ReadBytes(dir.path() + "/r.csv"), expected);

    const Rvctl stats = rvctl({"stats", "3"});
    EXPECT_EQ(stats.out, "count 6\nmax 989999999999\nmin -49999999999\naverage 164999991666\n");
    // Of six values, -5e30 lies below and 9.9e37 above the bounds, leaving four rows numbered 1 to
    // 4; a second value of 9.9e21 prints empty and -9.9e37 prints OVLD.
    const Rvctl search = rvctl({"search", "3", "-3000000", "200000"});
    EXPECT_EQ(search.out, "1\t1.500000\t\t14 : 03 : 09\n"
                          "2\t0.000000\t-1.250000\t00 : 00 : 00\n"
                          "3\t-2000000.000000\t\t23 : 59 : 59\n"
                          "4\t123456.123\tOVLD\t07 : 08 : 09\n");
    // Equal bounds and record 11 both end with status 2; record 9, which has no file here, ends
    // with status 1 and names the record.
    EXPECT_EQ(rvctl({"search", "3", "5", "5"}).status, 2);
    EXPECT_EQ(rvctl({"stats", "11"}).status, 2);
    const Rvctl missing = rvctl({"stats", "9"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("record 9 has not been started"), std::string::npos);
}

// A bound beyond the double range is no number to search by: the viewer
// and rvctl refuse it with the value message instead of searching 0 or
// showing "inf".
TEST_F(RecordDialogsTest, SearchBoundsThatAreNotFiniteNumbersAreRefused) {
    // Record 3 holds 1.5, 2.5, 3.5, 4.5 and 5.5, and the grid shows all five.
    fill(3, 5, "k + 0.5");  // 1.5 ... 5.5
    desk::RecordViewerDialog viewer(prompter, nullptr, [&](QWidget*) { return std::nullopt; });
    viewer.openRun();
    const auto& c = viewer.controls();
    c.recordList->setCurrentRow(0);
    desk::RecordGridModel& grid = viewer.gridModel();
    ASSERT_EQ(grid.rowCount(), 5);
    // Each pair has at least one bound beyond the double range; every one must give the single
    // value message, keep both edits as typed and leave the five rows shown.
    for (const auto& [greater, less] : {std::pair{"1e999", "3"}, std::pair{"-1e999", "3"}, std::pair{"1", "1e400"},
                                        std::pair{"-1e999", "1e999"}}) {
        prompter.prompts.clear();
        c.greaterEdit->setText(greater);
        c.lessEdit->setText(less);
        viewer.search();
        EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Please input a valid value."}) << greater << " " << less;
        EXPECT_EQ(c.greaterEdit->text().toStdString(), greater);
        EXPECT_EQ(c.lessEdit->text().toStdString(), less);
        EXPECT_EQ(grid.rowCount(), 5);
    }
    c.greaterEdit->setText("1e999");
    c.greaterEdit->setFocus();
    QTest::keyClick(c.greaterEdit, Qt::Key_Return);  // the Enter rewrite leaves it for Search to refuse
    // Unlike "1.5" earlier, the text is not rewritten to six decimals.
    EXPECT_EQ(c.greaterEdit->text(), "1e999");

    for (const auto& [low, high] : {std::pair{"1", "1e400"}, std::pair{"-1e999", "3"}}) {
        // rvctl refuses the same bounds with status 2, nothing on standard output and the message
        // on standard error.
        const Rvctl search = rvctl({"search", "3", low, high});
        EXPECT_EQ(search.status, 2) << low << " " << high;
        EXPECT_EQ(search.out, "");
        EXPECT_NE(search.err.find("Please input a valid value."), std::string::npos) << search.err;
    }
    // Bounds 1 and 3 match 1.5 and 2.5; both output lines have the length of the sample line,
    // since they differ only in digits.
    EXPECT_EQ(rvctl({"search", "3", "1", "3"}).out.size(), 2u * std::string("1\t1.500000\t\t00 : 00 : 01\n").size());
}

// Search is usable exactly while a record is chosen: not before the first
// choice, not after Refresh, and again once one is chosen.
TEST_F(RecordDialogsTest, SearchIsEnabledExactlyWhileARecordIsChosen) {
    // Two records are filled so the list has two items to click.
    fill(2, 3, "k");
    fill(4, 3, "k");
    desk::RecordViewerDialog viewer(prompter, nullptr, [&](QWidget*) { return std::nullopt; });
    viewer.openRun();
    const auto& c = viewer.controls();
    // Search must be enabled exactly when the list has a selection, and always in step with
    // Delete.
    const auto consistent = [&](const char* when) {
        EXPECT_EQ(c.searchButton->isEnabled(), !c.recordList->selectedItems().isEmpty()) << when;
        EXPECT_EQ(c.searchButton->isEnabled(), c.deleteButton->isEnabled()) << when;
    };
    consistent("opened");
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    consistent("shown");
    // A real mouse click chooses the record, going through the same path a user takes rather than
    // setting the row in code.
    QTest::mouseClick(c.recordList->viewport(), Qt::LeftButton, {},
                      c.recordList->visualItemRect(c.recordList->item(1)).center());
    consistent("chosen");
    EXPECT_TRUE(c.searchButton->isEnabled());
    // Refresh clears the selection, so Search must go disabled with it.
    viewer.refresh();
    consistent("refreshed");
    QTest::mouseClick(c.recordList->viewport(), Qt::LeftButton, {},
                      c.recordList->visualItemRect(c.recordList->item(0)).center());
    consistent("chosen again");
    EXPECT_TRUE(c.searchButton->isEnabled());
}

// Every change of the count edit is checked at once and written back as the
// count taken; a refused entry brings the count before it back.
TEST_F(RecordDialogsTest, TheCountEditIsValidatedOnEveryChange) {
    std::string error;
    ASSERT_NE(sim::installSimulatedBench("RV-7310,usb=SN1", &error), nullptr) << error;
    desk::MultipleReadingsDialog dialog(prompter, nullptr);
    dialog.openRun();
    QLineEdit* edit = dialog.controls().countEdit;
    // Sets the text and emits textEdited by hand, since setText alone does not emit it; returns
    // what the edit shows afterwards.
    const auto type = [&](const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
        return edit->text().toStdString();
    };
    // Leading zeros and a plus sign are dropped when the count is written back.
    EXPECT_EQ(type("007"), "7");
    EXPECT_EQ(type("+12"), "12");
    EXPECT_TRUE(prompter.prompts.empty());
    // An empty edit is accepted silently, so the count can be retyped.
    EXPECT_EQ(type(""), "");  // being retyped
    EXPECT_TRUE(prompter.prompts.empty());
    // 0 and anything over 50000 are refused with one message, and the edit returns to the last
    // accepted count, 12.
    for (const char* refused : {"0", "50001", "99999"}) {
        prompter.prompts.clear();
        EXPECT_EQ(type(refused), "12") << refused;
        EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Please enter an integer between 1 and 50000."});
    }
    EXPECT_EQ(type("50000"), "50000");
    EXPECT_EQ(dialog.logic().count(), 50000);
    sim::installSimulatedBench("");
}

TEST_F(RecordDialogsTest, RunStopDuringARunKeepsTheReadingsTaken) {
    std::string error;
    ASSERT_NE(sim::installSimulatedBench("RV-7310,usb=SN1,delay=2", &error), nullptr) << error;
    desk::LinkOptions options = desk::MultipleReadingsLogic::DefaultOptions();
    options.timeoutMs = 1000;
    desk::MultipleReadingsDialog dialog(prompter, nullptr, options);
    dialog.openRun();
    const auto& c = dialog.controls();
    EXPECT_EQ(c.meterList->count(), 1);
    EXPECT_FALSE(c.stopButton->isEnabled());
    EXPECT_EQ(c.countEdit->text(), "1");
    // Slot index 7 is record 8, the file read back below and named in the slot text.
    c.slotList->setCurrentIndex(7);
    c.countEdit->setText("50000");
    bool stopWasEnabled = false, exitWasEnabled = true;
    // The timer fires 300 ms into the run, so runStart must keep processing events while it reads;
    // the enabled states are captured at that moment, just before Stop is clicked.
    QTimer::singleShot(300, c.stopButton, [&] {
        stopWasEnabled = c.stopButton->isEnabled();
        exitWasEnabled = c.exitButton->isEnabled();
        c.stopButton->click();
    });
    dialog.runStart();
    EXPECT_TRUE(stopWasEnabled);
    EXPECT_FALSE(exitWasEnabled);
    // A run stopped part way keeps what it took: the rows in record 8, the progress value and the
    // logic's count all agree.
    const std::int64_t taken = dialog.logic().state().taken;
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 50000);
    EXPECT_EQ(records_test::RowCount(path(8)), taken);
    EXPECT_EQ(c.progress->value(), taken);
    EXPECT_TRUE(c.startButton->isEnabled());
    EXPECT_FALSE(c.stopButton->isEnabled());
    EXPECT_TRUE(c.slotList->itemText(7).startsWith("DBSfile 8            ( "));
    // Stopping a run shows no message.
    EXPECT_TRUE(prompter.prompts.empty());
    // Closes the dialog before the simulated bench is replaced with an empty description.
    dialog.done(0);
    sim::installSimulatedBench("");
}

} // namespace
