#pragma once
// What the record chart decides: the records listed, the chosen record and
// its reading count, the division factor and line colour, the range checks
// and span of a drawing, the picture kept after it, and the marker the
// slider puts on it with its three labels. The dialog forwards its events
// here and shows `state()`; nothing here knows a widget.
#include "desk/records/views/ChartPicture.h"
#include "desk/records/views/RowPositions.h"
#include "platform/ui/Prompter.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace desk {

enum class ChartMode { All, Range };

// The labels beside the plot: reading number, its value and the record's start.
struct ChartMarkerTexts {
    std::string number;
    std::string value;
    std::string date;
    friend bool operator==(const ChartMarkerTexts&, const ChartMarkerTexts&) = default;
};

struct RecordChartState {
    std::vector<std::string> records;  // labels of the started records
    std::string recordPrompt;          // shown in the record list before a choice
    std::string countText;             // the chosen record's reading count
    bool drawEnabled = false;
    bool secondDrawEnabled = false;
    ChartMode mode = ChartMode::All;   // the range edits are enabled in Range only
    int divisionRow = 0;
    double factor = 1.0;
    QColor colour = kChartLineColour;
    std::int64_t sliderMaximum = 0;
    std::int64_t sliderPosition = 0;
    ChartMarkerTexts marker;
    bool drawn = false;   // a drawing exists that the slider marks
    QImage kept;          // the plot with every drawing so far
    QImage shown;         // the kept picture with the marker
};

// Told while a drawing walks the readings.
struct ChartProgressHooks {
    std::function<void(std::int64_t maximum)> begin;
    std::function<void(std::int64_t done)> advance;
};

class RecordChartLogic {
public:
    explicit RecordChartLogic(ui::Prompter& prompter);

    const RecordChartState& state() const { return state_; }

    // Opening: finds the record folder, lists the records and starts again
    // from an empty plot, all readings, division "1" and cyan.
    void Open();
    // Choosing a record by its label in the list.
    void ChooseRecord(const std::string& label);
    void ChooseMode(ChartMode mode) { state_.mode = mode; }
    void ChooseDivision(int row);
    void ChooseColour(const QColor& colour) { state_.colour = colour; }
    // Draw (main values) or the second-value drawing, with the range edits'
    // texts as they are now (used in Range mode only). Refused ranges are
    // told through the prompter and leave the plot as it was.
    void Draw(ReadingColumn column, const std::string& from, const std::string& to,
              const ChartProgressHooks& progress = {});
    // Clear, and the close box: the background alone, nothing to mark.
    void Clear();
    // The slider at `position`: the marker and its labels.
    void MoveSlider(std::int64_t position);
    // Writes the kept picture as PNG to the chosen name, ".png" added when
    // it lacks it; asks before replacing a file there; a failure is told.
    void SaveImage(const std::string& chosenPath);
    static std::string ImageTargetPath(const std::string& chosenPath);

    // What Enter leaves in a range edit: the number it holds, cut to a whole
    // number within the 32-bit range.
    static std::string TidyRangeText(const std::string& text);

    // What the last drawing covered; the marker uses it whatever the edits
    // show later.
    const ChartSpan& drawnSpan() const { return drawnSpan_; }

private:
    ui::Prompter& prompter_;
    RecordChartState state_;
    std::string folder_;
    int recordNumber_ = 0;  // the record chosen now (0: none)
    std::int64_t readingCount_ = 0;
    RowPositions positions_;
    ChartSpan drawnSpan_;
    ReadingColumn drawnColumn_ = ReadingColumn::Value;
    double drawnFactor_ = 1.0;
};

} // namespace desk
