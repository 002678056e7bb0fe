#pragma once
// The state of the scanner dialog's controls, kept apart from the widgets:
// the session fills and reads these, the dialog copies them into its widgets
// and the user's entries back.
#include <QDateTime>
#include <QTime>

#include <string>
#include <vector>

namespace desk::scanner {

struct Control {
    bool enabled = true;
    bool visible = true;
};

struct Label : Control {
    std::string text;
};

struct Edit : Control {
    std::string text;
};

struct Check : Control {
    std::string text;
    bool checked = false;
};

// A list box or drop-down list.
struct Choice : Control {
    std::vector<std::string> entries;
    int selected = -1;

    void clear() {
        entries.clear();
        selected = -1;
    }
    int count() const { return static_cast<int>(entries.size()); }
    void select(int index) { selected = index >= 0 && index < count() ? index : -1; }
};

struct DateTimePicker : Control {
    QDateTime value;
};

struct TimePicker : Control {
    QTime value;
};

struct ScanForm {
    std::string caption;
    Label deviceListLabel;
    // The meters first (their lines are their device slots), then a "not
    // answering (<resource>)" line for each instrument that did not answer;
    // only the meters' lines can be selected.
    Choice devices;
    int selectableDevices = 0;
    Label refreshButton;         // searches every bus again; refused while a run is going
    Label settingGroup;          // disabled while no meter with a card is selected
    Label channelLabel;
    Choice channels;
    Label functionLabel;
    Choice functions;
    Label shuntLabel;            // "R ="
    Edit shuntEdit;
    Label offsetLabel;           // "(Ω)  , I ="
    Edit offsetEdit;
    Label offsetUnitLabel;       // "(A)  (Offset)"
    Label formulaLabel;
    Label scanCountLabel;
    Edit scanCountEdit;
    Label timerLabel;
    Edit timerEdit;
    Choice mode;                 // "SCAN", "STEP"
    Check atTime;
    DateTimePicker atTimePicker;
    Check stopTime;
    DateTimePicker stopTimePicker;
    Check interval;              // "PerScan Interval"
    TimePicker intervalPicker;
    Check stopAfter;             // "Stop After N scans"
    Edit scanNumberEdit;         // N, 1 to 200 with its up-down control
    Label startButton;
    Label statusLabel;           // "%d/%d" while scanning
    Label stopButton = [] { Label l; l.enabled = false; return l; }();  // ends a run; enabled while one is on
    Label exportButton;          // "Out_2_Exl"
    Label exitButton;
};

} // namespace desk::scanner
