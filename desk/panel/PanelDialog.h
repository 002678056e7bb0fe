#pragma once
// The measurement panel window (caption "RV-7310/7320_AP"): menu, toolbar,
// device list, reading displays, function buttons and the trend graph. It
// owns its widgets, forwards every event to the PanelController and copies
// the controller's view into the widgets. Each widget's objectName is its
// member name in `Widgets`; members that are arrays carry the device or trace
// number after the name ("reading1", "traceRadio2_2ND").
//
// Commands whose dialogs are plugged in later (Setting Device, the mode
// dialog, records, scanner, console, About) stay disabled until a handler is
// set for them with setCommandHandler.
#include "desk/panel/MeterBus.h"
#include "desk/panel/PanelController.h"
#include "desk/panel/PanelTexts.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitStatusDisplay.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace desk {
class ShapedButton;
}

namespace desk::panel {

class ColourSwatch;
class DisplayText;
class GraphView;

class PanelDialog : public QMainWindow, public ui::WaitStatusDisplay {
    Q_OBJECT
public:
    PanelDialog(MeterBus& bus, ui::Prompter& prompter, QWidget* parent = nullptr);
    ~PanelDialog() override;

    // The panel's start: English texts, discovery, the device list.
    void initialise();
    // The same in two steps: everything but the meters, so the window can be
    // shown, then discovery and the device list.
    void prepare();
    void discoverAtStart();

    // A long wait's notice takes the status line; the reading speed returns after.
    void showWaitStatus(const QString& text) override;

    PanelController& controller() { return controller_; }

    // Plugs in what a command does: usually running its dialog. The command
    // is enabled from now on (while the run state allows it). The panel's
    // own follow-up (re-reading the device after Setting Device, applying the
    // mode, re-applying texts after About) runs after the handler returns.
    void setCommandHandler(PanelCommand command, std::function<void()> handler);

    // Renames the menu, the toolbar tooltips and the graph labels.
    void applyPanelTexts(const std::string& language);
    const PanelTexts& texts() const { return texts_; }

    struct Widgets {
        QToolBar* toolBar = nullptr;
        QAction* startAction = nullptr;
        QAction* stopAction = nullptr;
        QAction* setDeviceAction = nullptr;
        std::array<QMenu*, PanelMenus.size()> menus{};
        std::array<QAction*, PanelMenuItems.size()> menuActions{};

        QListWidget* deviceList = nullptr;
        QLabel* functionText = nullptr;
        QLabel* rangeText = nullptr;
        std::array<QLabel*, 4> deviceLabel{};
        std::array<QLabel*, 4> legend{};
        std::array<QLabel*, 4> functionName{};
        std::array<DisplayText*, 4> reading{};
        std::array<QLabel*, 4> secondCaption{};
        std::array<QLabel*, 4> secondLegend{};
        std::array<DisplayText*, 4> secondReading{};
        QLabel* displayFunctionCaption = nullptr;
        QComboBox* displayFunctionList = nullptr;
        std::array<ShapedButton*, FunctionButtons.size()> functionButtons{};

        GraphView* graphView = nullptr;
        QLabel* axisZeroLabel = nullptr;
        QLabel* axisDotsLabel = nullptr;
        QLabel* statusText = nullptr;
        QLabel* divisionLabel = nullptr;
        QLineEdit* divisionBox = nullptr;
        QPushButton* divisionUpButton = nullptr;
        QPushButton* divisionDownButton = nullptr;
        QLabel* offsetLabel = nullptr;
        QLineEdit* offsetBox = nullptr;
        QPushButton* setButton = nullptr;
        ShapedButton* traceUpButton = nullptr;
        ShapedButton* traceDownButton = nullptr;
        std::array<QRadioButton*, 8> traceRadio{};
        std::array<ColourSwatch*, 8> swatch{};
        QLabel* readingSpeedLabel = nullptr;
        QComboBox* readingSpeedList = nullptr;
        QLabel* dotsLabel = nullptr;
        QComboBox* dotsList = nullptr;
    };
    const Widgets& widgets() const { return ui_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildCentre();
    QWidget* buildDisplayPanel();
    QWidget* buildFunctionButtons();
    QWidget* buildGraphPanel();
    void connectControls();

    void runCommand(PanelCommand command);
    void sync(PanelChange change);
    void syncReadings();
    void syncGraph();
    void syncCommands();
    void syncTraceControls();

    PanelController controller_;
    ui::Prompter& prompter_;
    PanelTexts texts_;
    std::map<PanelCommand, std::function<void()>> handlers_;
    Widgets ui_;
};

} // namespace desk::panel
