#pragma once
// How the panel reads and shows its meters: the state the mode dialog edits
// and the panel copies in before and out after each run of that dialog.
#include <QColor>

#include <array>

namespace desk::panel {

inline constexpr int kPositions = 4;  // reading positions, one per polled meter
inline constexpr int kTraceColours = 9;

// Traces 0-3: primary reading of devices 1-4; 4-7: their secondary reading;
// 8: spare. Device 1's secondary shares its primary's blue.
inline std::array<QColor, kTraceColours> DefaultTraceColours() {
    return {QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(255, 0, 0),   QColor(0, 0, 0),
            QColor(0, 0, 255),   QColor(0, 128, 0),   QColor(128, 0, 0),   QColor(128, 128, 128),
            QColor(0, 0, 0)};
}

struct ModeState {
    bool multiDevice = false;   // read every listed meter (up to four) at once
    bool dualMeasure = false;   // plot the second value of an RV-7310 as well
    std::array<bool, kPositions> saveFlags{};  // log this position's readings ...
    std::array<int, kPositions> recordNumbers{};  // ... into this record (1-10; 0: none chosen)
    std::array<QColor, kTraceColours> colours = DefaultTraceColours();
    // A meter that stops answering during a run is searched for by its
    // identity and the run goes on into the same records when it is back,
    // instead of the run ending.
    bool reconnect = false;
};

} // namespace desk::panel
