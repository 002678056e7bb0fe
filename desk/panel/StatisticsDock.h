#pragma once
// A small dockable window beside the panel with the running statistics and
// the limit test of the polled meters: one row per position and part, the
// low and high limits editable in their cells, "Reset statistics" and a
// status line that announces the first limit failure of a run. It owns the
// LiveStatistics the panel's reading cycle feeds and keeps the limits and its
// own visibility in StatisticsSettings. It shows nothing modal, so the
// reading cycle never waits on it. Its table is built when it is first shown
// (or its widgets are asked for): most runs never open it.
#include "desk/panel/LiveStatistics.h"
#include "desk/panel/StatisticsSettings.h"

#include <QDockWidget>

#include <functional>
#include <string>
#include <vector>

#include <array>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace desk::panel {

class PanelDialog;

class StatisticsDock : public QDockWidget {
    Q_OBJECT
public:
    enum Column { Meter, Last, Count, Minimum, Maximum, Mean, Deviation, Overloads, Failures, Low, High, ColumnCount };
    static constexpr int kRows = LiveStatistics::kPositions * 2;

    StatisticsDock(StatisticsSettings settings, QWidget* parent = nullptr);

    LiveStatistics& statistics() { return statistics_; }
    const StatisticsSettings& settings() const { return settings_; }

    struct Widgets {
        QTableWidget* table = nullptr;
        QPushButton* resetButton = nullptr;
        QLabel* statusLine = nullptr;
    };
    const Widgets& widgets();

    // Copies the figures into the table when they changed and shows a new
    // failure notice; a timer calls it while the dock is shown.
    void refresh();

    // Names the meter of a position (its device-list line; empty without
    // one), so each row reads the meter's label rather than its position.
    void setPositionNames(std::function<std::string(int position)> names) { positionNames_ = std::move(names); }
    // Shows at most this many table rows (the rest scroll), for short screens.
    void limitVisibleRows(int rows);
    // The height of a table row.
    int rowHeight() const;

    void setVisible(bool visible) override;

protected:
    // The dock's own close box hides it for good; the program closing does not.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBody();
    // Fewer rows in view when the window with the dock is taller than the screen.
    void fitScreen();
    void applyTexts();
    void editLimit(QTableWidgetItem* item);
    void showLimits();
    QTableWidgetItem* cell(int row, int column) const;
    // "<meter's label> MAIN", or "1 MAIN" for a position without a meter.
    std::string channelLabel(int position, ReadingPart part) const;

    StatisticsSettings settings_;
    LiveStatistics statistics_;
    Widgets ui_;
    QTimer* refreshTimer_ = nullptr;
    int visibleRows_ = kRows;
    std::uint64_t shownChanges_ = ~std::uint64_t{0};
    bool filling_ = false;   // the table is being filled, not edited by the user
    std::function<std::string(int)> positionNames_;
    std::vector<std::string> shownNames_;
    std::string shownLanguage_;
};

// Builds the dock into the panel window (under the panel at first), hands its
// statistics to the reading cycle and adds "Statistics" (its show/hide
// switch) at the end of the Tool menu. The window owns the dock.
StatisticsDock* AttachStatisticsDock(PanelDialog& panel, StatisticsSettings settings = StatisticsSettings());

} // namespace desk::panel
