// The record chart's decisions without a window: range checks, the span and
// factor of a drawing, and the marker with its labels.
#include "RecordViewSupport.h"
#include "desk/records/dialogs/RecordChartLogic.h"
#include "support/ScriptedPrompter.h"

#include <QImage>
#include <QPoint>

#include <sys/stat.h>

namespace {

using desk::ChartMode;
using desk::ReadingColumn;
using records_test::RecordFolderFixture;
using testing_support::ScriptedPrompter;

// Where the marker sits: the centre of the pixels in which the shown picture
// differs from the kept one; nothing when they are the same.
std::optional<QPoint> MarkerCentre(const QImage& shown, const QImage& kept) {
    long long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != kept.pixel(x, y)) {
                sumX += x;
                sumY += y;
                ++count;
            }
    if (count == 0) return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

class RecordChartLogicTest : public RecordFolderFixture {
protected:
    // Opens the chart and chooses the only record listed.
    void choose() {
        chart.Open();
        ASSERT_EQ(chart.state().records.size(), 1u);
        chart.ChooseRecord(chart.state().records[0]);
    }
    void draw(ChartMode mode, const std::string& from = {}, const std::string& to = {},
              ReadingColumn column = ReadingColumn::Value) {
        chart.ChooseMode(mode);
        chart.Draw(column, from, to);
    }
    ScriptedPrompter prompter;
    desk::RecordChartLogic chart{prompter};
};

TEST_F(RecordChartLogicTest, RangeChecksSpanAndTheFirstMarkerOfEachDrawing) {
    fill(2, 100, "k * 0.05");
    const std::string notValid = "The value is error ! Please re-enter.";
    const std::string overRange = "Over-range! Please re-enter.";
    struct Case {
        ChartMode mode;
        const char* from;
        const char* to;
        std::string message;  // empty: drawn
        std::int64_t span;
        const char* number;   // the marker's reading number right after drawing
        const char* value;
    };
    const Case cases[] = {
        {ChartMode::All, "5", "5", "", 99, "1", "0.050000000000000"},  // the edits do not count
        {ChartMode::Range, "1", "100", "", 99, "1", "0.050000000000000"},
        {ChartMode::Range, "3", "8", "", 5, "3", "0.150000000000000"},
        {ChartMode::Range, "99", "100", "", 1, "99", "4.950000000000000"},
        {ChartMode::Range, "5", "5", notValid, 0, "", ""},
        {ChartMode::Range, "0", "5", notValid, 0, "", ""},
        {ChartMode::Range, "6", "5", notValid, 0, "", ""},
        {ChartMode::Range, "", "5", notValid, 0, "", ""},
        {ChartMode::Range, "1", "5.0", notValid, 0, "", ""},
        {ChartMode::Range, "+1", "5", notValid, 0, "", ""},
        {ChartMode::Range, "1", "99999999999", notValid, 0, "", ""},
        {ChartMode::Range, "1", "101", overRange, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        prompter.prompts.clear();
        choose();
        draw(c.mode, c.from, c.to);
        const desk::RecordChartState& s = chart.state();
        if (!c.message.empty()) {
            ASSERT_EQ(prompter.prompts.size(), 1u);
            EXPECT_EQ(prompter.prompts[0].text, c.message);
            EXPECT_EQ(prompter.prompts[0].caption, c.message == overRange ? "ERROR" : "");
            EXPECT_EQ(prompter.prompts[0].icon, ui::PromptIcon::Error);
            EXPECT_FALSE(s.drawn);
            EXPECT_EQ(s.kept, desk::ChartBackground());
            continue;
        }
        EXPECT_TRUE(prompter.prompts.empty());
        ASSERT_TRUE(s.drawn);
        EXPECT_EQ(s.sliderMaximum, c.span);
        EXPECT_EQ(chart.drawnSpan().span, c.span);
        EXPECT_EQ(s.sliderPosition, 0);
        EXPECT_EQ(s.marker.number, c.number);
        EXPECT_EQ(s.marker.value, c.value);
        EXPECT_EQ(s.marker.date, "24 / 05 / 17 -- 14 : 03 : 09");
        const auto centre = MarkerCentre(s.shown, s.kept);
        ASSERT_TRUE(centre);
        EXPECT_LE(centre->x(), 2);  // the first reading is at the left edge
    }
}

TEST_F(RecordChartLogicTest, TheFactorOfTheChosenDivisionScalesTheMarkerOfTheNextDrawing) {
    fill(2, 10, "1");
    struct Case {
        int row;
        double factor;
    };
    const Case cases[] = {{13, 1}, {0, 5e-05}, {14, 2}, {12, 0.5}, {40, 1e9}, {-4, 5e-05}, {77, 1e9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        choose();
        EXPECT_EQ(chart.state().divisionRow, 13);  // "1" after opening
        chart.ChooseDivision(c.row);
        EXPECT_DOUBLE_EQ(chart.state().factor, c.factor);
        draw(ChartMode::All);
        ASSERT_TRUE(chart.state().drawn);
        // Readings of 1 sit at y = factor x 100; beyond the plot the marker is not seen.
        const std::int64_t y = desk::PlotY(1, c.factor);
        const auto centre = MarkerCentre(chart.state().shown, chart.state().kept);
        if (y > 500) {
            EXPECT_FALSE(centre);
            continue;
        }
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->y(), desk::DeviceY(y), 1);
    }
    // A division chosen after drawing waits for the next drawing.
    choose();
    chart.ChooseDivision(14);
    draw(ChartMode::All);
    chart.ChooseDivision(13);
    chart.MoveSlider(9);
    const auto centre = MarkerCentre(chart.state().shown, chart.state().kept);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->y(), desk::DeviceY(200), 1);
    EXPECT_GE(centre->x(), desk::kPlotWidth - 4);  // the last reading at the right edge
}

TEST_F(RecordChartLogicTest, EachDrawingShowsItsOwnMarkerAndKeepsItsSpan) {
    fill(2, 8, "k * 0.25", "CASE WHEN k = 7 THEN 9.9e21 ELSE k END");
    add(2, "(9.9e37, 1, NULL)");
    choose();
    draw(ChartMode::Range, "3", "8");
    chart.MoveSlider(5);
    EXPECT_EQ(chart.state().marker, (desk::ChartMarkerTexts{"8", "2.000000000000000", "24 / 05 / 17 -- 14 : 03 : 09"}));
    // Edits and mode changed after drawing do not move the marker: the span is the drawing's.
    chart.ChooseMode(ChartMode::All);
    chart.MoveSlider(4);
    EXPECT_EQ(chart.state().marker.number, "7");

    // A new drawing replaces the labels at once, without the slider moving.
    draw(ChartMode::All);
    EXPECT_EQ(chart.state().sliderMaximum, 8);
    EXPECT_EQ(chart.state().marker.number, "1");
    EXPECT_EQ(chart.state().marker.value, "0.250000000000000");
    chart.MoveSlider(8);
    EXPECT_EQ(chart.state().marker.value, "OVLD");
    const auto overload = MarkerCentre(chart.state().shown, chart.state().kept);
    EXPECT_FALSE(overload);  // above the visible plot

    draw(ChartMode::Range, "6", "8", ReadingColumn::SecondValue);
    EXPECT_EQ(chart.state().marker.number, "6");
    EXPECT_EQ(chart.state().marker.value, "6.000000000000000");
    chart.MoveSlider(1);
    EXPECT_EQ(chart.state().marker.value, "NULL");

    // A refused drawing and Clear leave nothing to mark; the labels stay.
    draw(ChartMode::Range, "8", "3");
    EXPECT_FALSE(chart.state().drawn);
    chart.MoveSlider(0);
    EXPECT_EQ(chart.state().marker.value, "NULL");
    EXPECT_EQ(chart.state().shown, chart.state().kept);
    chart.Clear();
    EXPECT_EQ(chart.state().kept, desk::ChartBackground());
    EXPECT_FALSE(chart.state().drawn);
}

TEST_F(RecordChartLogicTest, OneReadingIsMarkedAtTheLeftEdge) {
    fill(2, 1, "3");
    choose();
    draw(ChartMode::All);
    ASSERT_TRUE(chart.state().drawn);
    EXPECT_EQ(chart.state().sliderMaximum, 0);
    EXPECT_EQ(chart.state().kept, desk::ChartBackground());  // nothing to join
    EXPECT_EQ(chart.state().marker.number, "1");
    ASSERT_TRUE(MarkerCentre(chart.state().shown, chart.state().kept));
    EXPECT_LE(MarkerCentre(chart.state().shown, chart.state().kept)->x(), 2);
}

TEST_F(RecordChartLogicTest, ARecordWithoutReadingsIsNotDrawn) {
    fill(2, 0);
    choose();
    EXPECT_EQ(chart.state().countText, "0");
    draw(ChartMode::All);
    EXPECT_FALSE(chart.state().drawn);
    ASSERT_EQ(prompter.texts(), std::vector<std::string>{"No data in file"});
    EXPECT_EQ(chart.state().marker, desk::ChartMarkerTexts{});  // opening emptied them
}

// The picture goes to the chosen name with ".png" added; a file already at
// that name is replaced only when the user says so, and what is not a
// regular file there is refused without being opened.
TEST_F(RecordChartLogicTest, SavingThePictureAsksBeforeReplacingTheNameWithPngAdded) {
    fill(2, 10, "k");
    choose();
    draw(ChartMode::All);
    ASSERT_TRUE(chart.state().drawn);
    prompter.prompts.clear();
    const std::string target = dir.write("chart.png", "earlier");

    prompter.script = {ui::PromptAnswer::No};
    chart.SaveImage(dir.file("chart"));
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].text, target + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(testing_support::ReadBytes(target), "earlier");

    prompter.script = {ui::PromptAnswer::Yes};
    chart.SaveImage(dir.file("chart"));
    EXPECT_EQ(QImage(QString::fromStdString(target)).convertToFormat(QImage::Format_RGB32),
              chart.state().kept.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(testing_support::NamesIn(dir.path()), (std::vector<std::string>{"DB", "chart.png"}));

    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    prompter.prompts.clear();
    prompter.script = {ui::PromptAnswer::Yes};
    chart.SaveImage(dir.file("pipe"));
    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_NE(prompter.prompts[1].text.find("is a FIFO"), std::string::npos) << prompter.prompts[1].text;

    for (const auto& [chosen, written] : {std::pair{"a.PNG", "a.PNG"}, {"a", "a.png"}, {"a.png.txt", "a.png.txt.png"}})
        EXPECT_EQ(desk::RecordChartLogic::ImageTargetPath(chosen), written);
}

TEST(RecordChartLogic, EnterTidiesARangeEdit) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"}, {"12.7", "12"}, {"7abc", "7"}, {"abc", "0"}, {"", "0"}, {"-5.9", "-5"},
        {"99999999999", "2147483647"}, {"-99999999999", "-2147483648"},
    };
    for (const auto& [text, tidy] : cases) EXPECT_EQ(desk::RecordChartLogic::TidyRangeText(text), tidy) << text;
}

} // namespace
