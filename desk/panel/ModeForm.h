#pragma once
// What the mode dialog shows, as plain data: the dialog copies it into its
// widgets after every step of its logic.
#include <QColor>

#include <string>
#include <vector>

namespace desk::panel {

struct FormControl {
    std::string text;
    bool visible = true;
    bool enabled = true;
};

struct FormToggle {
    std::string text;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
};

struct FormSwatch {
    QColor colour;
    bool visible = true;
};

// A drop-down list of the ten records; with no line selected it shows the
// prompt text.
struct FormRecordList {
    std::vector<std::string> lines;
    int selected = -1;
    bool visible = true;
    bool enabled = false;
};

struct ModeForm {
    std::string caption;
    std::string intro;
    std::string readingModeGroup;
    FormToggle singleDevice;   // the radio group: one of the two is checked
    FormToggle multiDevice;
    FormToggle dualMeasure;
    FormToggle reconnect;      // a lost meter is searched for and the run goes on
    std::string recordPrompt;  // shown by a record list without a selected line

    // Single-device mode: position 0.
    FormControl colourCaption;
    FormSwatch mainSwatch;
    FormControl changeColour;
    FormSwatch secondSwatch;
    FormControl changeSecondColour;
    FormToggle save;
    FormRecordList records;

    // Multi-device mode: the position the selector stands on.
    FormControl settingGroup;
    FormControl deviceCaption;
    FormControl deviceText;
    FormControl previous;
    FormControl next;
    FormControl positionColourCaption;
    FormSwatch positionSwatch;
    FormControl changePositionColour;
    FormSwatch positionSecondSwatch;
    FormControl changePositionSecondColour;
    FormToggle positionSave;
    FormRecordList positionRecords;

    FormControl ok;
};

} // namespace desk::panel
