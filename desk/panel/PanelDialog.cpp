/*
 * Builds the panel window, connects each widget signal to a PanelController method, and copies the
 * controller's PanelView back into the widgets whenever the controller's change listener fires.
 * Menu and toolbar commands go through runCommand: it checks the view's enabled state, runs the
 * plugged-in handler, runs the controller's follow-up and then copies the whole view again. sync
 * copies only what its PanelChange asks for: readings alone, readings and graph, or everything.
 * Signal blockers and edit-only signals stop these copies from coming back to the controller as
 * user input.
 */
#include "desk/panel/PanelDialog.h"

#include "desk/app/LanguageText.h"
#include "desk/controls/ShapedButton.h"
#include "desk/panel/GraphView.h"
#include "desk/panel/PanelArt.h"
#include "desk/panel/PanelWidgets.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace desk::panel {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Bold and fixed-pitch, so the digits keep their width as the readings change; the TypeWriter hint
// steers font fallback towards a monospaced face.
QFont readingFont(qreal points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// sync runs on every change, so an unchanged label is not given its text again and is not updated
// for nothing.
void setTextIfChanged(QLabel* label, const std::string& text) {
    const QString value = qt(text);
    if (label->text() != value) label->setText(value);
}

} // namespace

PanelDialog::PanelDialog(MeterBus& bus, ui::Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), controller_(bus, prompter), prompter_(prompter) {
    setObjectName("PanelDialog");
    setWindowTitle("RV-7310/7320_AP");
    setWindowIcon(ProgramIcon());
    buildMenus();
    buildToolBar();
    buildCentre();
    // The panel keeps the size its layout needs: the graph is a picture of a
    // fixed size, and a larger window would only leave empty space around it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connectControls();
    // Set only after the widgets are built, because sync reads the pointers in ui_.
    controller_.setChangeListener([this](PanelChange change) { sync(change); });
}

PanelDialog::~PanelDialog() {
    // The listener is dropped first, so the close below cannot call sync while the window is being
    // destroyed.
    controller_.setChangeListener({});
    controller_.close();
}

void PanelDialog::initialise() {
    prepare();
    discoverAtStart();
}

void PanelDialog::prepare() {
    // Each prepare starts in English, whatever language was set before; applyPanelTexts then reads
    // that name back.
    SetLanguageName("English(U.S)");
    applyPanelTexts(LanguageName());
    // The graph picture is drawn at the screen's pixel ratio, so it matches the widget's physical
    // pixels.
    controller_.graph().setPixelRatio(devicePixelRatioF());
    controller_.prepare();  // tells the panel of every change, which redraws it all
}

void PanelDialog::discoverAtStart() {
    controller_.discoverAtStart();  // tells the panel of every change, as above
}

void PanelDialog::showWaitStatus(const QString& text) {
    // An empty notice ends the wait: the controller's own status text (the reading speed) is shown
    // again.
    ui_.statusText->setText(text.isEmpty() ? qt(controller_.view().statusText) : text);
}

void PanelDialog::setCommandHandler(PanelCommand command, std::function<void()> handler) {
    // Both Setting Device commands share one handler, stored under SettingDevice. Setting it for
    // either command, with a non-empty handler, enables both; an empty std::function disables
    // both.
    if (command == PanelCommand::ToolbarSetDevice) command = PanelCommand::SettingDevice;
    const bool available = static_cast<bool>(handler);
    handlers_[command] = std::move(handler);
    controller_.commands().setAvailable(command, available);
    if (command == PanelCommand::SettingDevice)
        controller_.commands().setAvailable(PanelCommand::ToolbarSetDevice, available);
    syncCommands();
}

void PanelDialog::runCommand(PanelCommand command) {
    // A command whose state is disabled in the view does nothing, even if its action still fired.
    if (!controller_.view().commands.enabled(command)) return;
    // A missing or empty handler is skipped, so the follow-up below still runs.
    auto runHandler = [this](PanelCommand which) {
        const auto it = handlers_.find(which);
        if (it != handlers_.end() && it->second) it->second();
    };
    switch (command) {
    case PanelCommand::ToolbarStart:
    case PanelCommand::RunStart:
        controller_.start();
        break;
    case PanelCommand::ToolbarStop:
    case PanelCommand::RunStop:
        controller_.stop();
        break;
    case PanelCommand::Refresh:
        // Finding the meters again takes a while; the wait cursor says so.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        controller_.refresh();
        QGuiApplication::restoreOverrideCursor();
        break;
    case PanelCommand::SettingDevice:
        runHandler(PanelCommand::SettingDevice);
        controller_.afterSettingDevice();
        break;
    case PanelCommand::ToolbarSetDevice:
        // Runs the same stored handler as the menu item, but the toolbar's follow-up differs.
        runHandler(PanelCommand::SettingDevice);
        controller_.afterSetDeviceButton();
        break;
    case PanelCommand::ReadingManager:
        runHandler(command);
        controller_.applyMode();
        break;
    case PanelCommand::About:
        runHandler(command);
        applyPanelTexts(LanguageName());
        controller_.afterAbout();
        break;
    // Commands without a panel follow-up only run their handler.
    default:
        runHandler(command);
        break;
    }
    // Both the handler and the follow-up may change any part of the view, so everything is copied
    // again.
    sync(PanelChange::Everything);
}

void PanelDialog::connectControls() {
    connect(ui_.startAction, &QAction::triggered, this, [this] { runCommand(PanelCommand::ToolbarStart); });
    connect(ui_.stopAction, &QAction::triggered, this, [this] { runCommand(PanelCommand::ToolbarStop); });
    connect(ui_.setDeviceAction, &QAction::triggered, this, [this] { runCommand(PanelCommand::ToolbarSetDevice); });
    // menuActions and PanelMenuItems are parallel arrays: action i fires item i's command.
    for (std::size_t i = 0; i < PanelMenuItems.size(); ++i) {
        const PanelCommand command = PanelMenuItems[i].command;
        connect(ui_.menuActions[i], &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    connect(ui_.deviceList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 (a cleared list) and the row the view already selects are not passed on. The sync
        // below runs in every case.
        if (row >= 0 && row != controller_.view().deviceListSelection) controller_.selectDevice(row);
        sync(PanelChange::Everything);  // puts a refused selection back
    });
    for (std::size_t b = 0; b < ui_.functionButtons.size(); ++b)
        connect(ui_.functionButtons[b], &QPushButton::clicked, this,
                [this, b] { controller_.pressFunctionButton(static_cast<int>(b)); });
    // activated comes only from the user's choice, so the setCurrentIndex calls in sync never
    // reach the controller.
    connect(ui_.displayFunctionList, &QComboBox::activated, this, [this](int i) { controller_.chooseDisplayFunction(i); });
    connect(ui_.readingSpeedList, &QComboBox::activated, this, [this](int i) { controller_.chooseReadingSpeed(i); });
    connect(ui_.dotsList, &QComboBox::activated, this, [this](int i) { controller_.chooseDots(i); });
    for (std::size_t t = 0; t < ui_.traceRadio.size(); ++t)
        connect(ui_.traceRadio[t], &QRadioButton::clicked, this, [this, t] { controller_.selectTrace(static_cast<int>(t)); });
    connect(ui_.divisionUpButton, &QPushButton::clicked, this, [this] { controller_.divisionUp(); });
    connect(ui_.divisionDownButton, &QPushButton::clicked, this, [this] { controller_.divisionDown(); });
    connect(ui_.traceUpButton, &QPushButton::clicked, this, [this] { controller_.traceUp(); });
    connect(ui_.traceDownButton, &QPushButton::clicked, this, [this] { controller_.traceDown(); });
    // textEdited, not textChanged: the setText in syncTraceControls does not come back as an edit.
    connect(ui_.offsetBox, &QLineEdit::textEdited, this, [this](const QString& text) { controller_.editOffset(text.toStdString()); });
    connect(ui_.offsetBox, &QLineEdit::returnPressed, this, [this] { controller_.enterOffset(); });
    connect(ui_.setButton, &QPushButton::clicked, this, [this] { controller_.setOffset(); });
}

// Enter never closes the panel (the offset box handles its own Enter); Esc
// closes it like the close box.
void PanelDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PanelDialog::closeEvent(QCloseEvent* event) {
    controller_.close();
    event->accept();
}

void PanelDialog::sync(PanelChange change) {
    syncReadings();
    // Readings always go out first; a Readings change stops here, a ReadingsAndGraph change adds
    // the graph, and only Everything goes through the rest.
    if (change == PanelChange::Readings) return;
    if (change == PanelChange::ReadingsAndGraph) {
        syncGraph();
        return;
    }
    const PanelView& view = controller_.view();

    {
        // Blocked so that clear and setCurrentRow do not emit currentRowChanged and call
        // selectDevice again.
        const QSignalBlocker block(ui_.deviceList);
        // The list is rebuilt only when the count or some line's text differs, so a routine sync
        // does not clear and refill it.
        bool same = ui_.deviceList->count() == static_cast<int>(view.deviceList.size());
        for (int i = 0; same && i < ui_.deviceList->count(); ++i)
            same = ui_.deviceList->item(i)->text() == qt(view.deviceList[static_cast<std::size_t>(i)].text);
        if (!same) {
            ui_.deviceList->clear();
            for (const DeviceListLine& line : view.deviceList) {
                auto* item = new QListWidgetItem(qt(line.text), ui_.deviceList);
                // Lines that can't be selected are disabled, so the user cannot pick them.
                if (!line.selectable) item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            }
        }
        ui_.deviceList->setCurrentRow(view.deviceListSelection);
        ui_.deviceList->setEnabled(view.deviceListEnabled);
        ui_.deviceList->setToolTip(qt(view.deviceDescription));
    }

    // One meter gets the whole display; four share it.
    const bool several = std::count_if(view.devices.begin(), view.devices.end(),
                                       [](const DeviceRowView& row) { return row.readingVisible; }) > 1;
    for (std::size_t i = 0; i < view.devices.size(); ++i) {
        // Example: two visible readings give 20 pt and 11 pt fonts; a single visible reading gives
        // 30 pt and 15 pt.
        ui_.reading[i]->setFont(readingFont(several ? 20 : 30));
        ui_.secondReading[i]->setFont(readingFont(several ? 11 : 15));
    }

    const ModeState& mode = controller_.mode();
    for (std::size_t i = 0; i < view.devices.size(); ++i) {
        const DeviceRowView& row = view.devices[i];
        setTextIfChanged(ui_.deviceLabel[i], row.label);
        ui_.deviceLabel[i]->setVisible(row.labelVisible);
        // Device i's first-display trace uses colour i; its second display uses colour i + 4, as
        // in syncGraph.
        ui_.legend[i]->setPixmap(TraceMarker(mode.colours[i], false, devicePixelRatioF()));
        ui_.legend[i]->setVisible(row.labelVisible && row.markerVisible);
        ui_.reading[i]->setVisible(row.readingVisible);
        setTextIfChanged(ui_.functionName[i], row.functionName);
        ui_.functionName[i]->setVisible(row.functionNameVisible);
        setTextIfChanged(ui_.secondCaption[i], row.secondCaption);
        ui_.secondLegend[i]->setPixmap(TraceMarker(mode.colours[i + 4], true, devicePixelRatioF()));
        for (QWidget* w : {static_cast<QWidget*>(ui_.secondCaption[i]), static_cast<QWidget*>(ui_.secondLegend[i]),
                           static_cast<QWidget*>(ui_.secondReading[i])})
            w->setVisible(row.secondVisible);
        ui_.traceRadio[i]->setVisible(row.radioVisible);
        ui_.swatch[i]->setVisible(row.swatchVisible);
        // Traces 4 to 7 belong to the second displays, so their radio button and swatch show only
        // with that display.
        ui_.traceRadio[i + 4]->setVisible(row.secondVisible);
        ui_.swatch[i + 4]->setVisible(row.secondVisible);
    }
    // All eight swatches take their colour from the mode each time, since applyMode may change any
    // of them.
    for (std::size_t t = 0; t < ui_.swatch.size(); ++t) ui_.swatch[t]->setColour(mode.colours[t]);

    setTextIfChanged(ui_.functionText, view.functionText);
    setTextIfChanged(ui_.rangeText, view.rangeText);

    {
        const QSignalBlocker block(ui_.displayFunctionList);
        QStringList items;
        for (const std::string& item : view.displayFunctionItems) items << qt(item);
        QStringList shown;
        for (int i = 0; i < ui_.displayFunctionList->count(); ++i) shown << ui_.displayFunctionList->itemText(i);
        // The combo is refilled only when its items differ. The blocker also covers clear and
        // addItems, which move the current index.
        if (items != shown) {
            ui_.displayFunctionList->clear();
            ui_.displayFunctionList->addItems(items);
        }
        // A selection of -1 leaves no item current.
        ui_.displayFunctionList->setCurrentIndex(view.displayFunctionSelection);
        ui_.displayFunctionList->setEnabled(view.displayFunctionEnabled);
        ui_.displayFunctionList->setVisible(view.displayFunctionVisible);
        ui_.displayFunctionCaption->setVisible(view.displayFunctionVisible);
    }
    for (std::size_t b = 0; b < ui_.functionButtons.size(); ++b)
        ui_.functionButtons[b]->setEnabled(view.functionButtonEnabled[b]);

    {
        const QSignalBlocker speed(ui_.readingSpeedList);
        ui_.readingSpeedList->setCurrentIndex(view.readingSpeedIndex);
        const QSignalBlocker dots(ui_.dotsList);
        ui_.dotsList->setCurrentIndex(view.dotsIndex);
    }
    setTextIfChanged(ui_.statusText, view.statusText);
    setTextIfChanged(ui_.axisDotsLabel, view.dotsLabel);

    syncCommands();
    syncTraceControls();
    syncGraph();
}

void PanelDialog::syncReadings() {
    const PanelView& view = controller_.view();
    for (std::size_t i = 0; i < view.devices.size(); ++i) {
        ui_.reading[i]->setText(qt(view.devices[i].reading));
        ui_.secondReading[i]->setText(qt(view.devices[i].secondReading));
    }
}

void PanelDialog::syncCommands() {
    const CommandStates& commands = controller_.view().commands;
    ui_.startAction->setEnabled(commands.enabled(PanelCommand::ToolbarStart));
    ui_.stopAction->setEnabled(commands.enabled(PanelCommand::ToolbarStop));
    ui_.setDeviceAction->setEnabled(commands.enabled(PanelCommand::ToolbarSetDevice));
    for (std::size_t i = 0; i < PanelMenuItems.size(); ++i)
        ui_.menuActions[i]->setEnabled(commands.enabled(PanelMenuItems[i].command));
}

void PanelDialog::syncTraceControls() {
    const TraceSettings& traces = controller_.traces();
    // QLineEdit::setText moves the cursor and clears undo, so the box is written only when the
    // text differs, not while it already shows what was typed.
    if (ui_.divisionBox->text() != qt(traces.divisionBox())) ui_.divisionBox->setText(qt(traces.divisionBox()));
    if (ui_.offsetBox->text() != qt(traces.offsetBox())) ui_.offsetBox->setText(qt(traces.offsetBox()));
    for (std::size_t t = 0; t < ui_.traceRadio.size(); ++t) {
        const QSignalBlocker block(ui_.traceRadio[t]);
        // Exactly the trace the settings select is checked; the blocker keeps these programmatic
        // checks silent.
        ui_.traceRadio[t]->setChecked(static_cast<int>(t) == traces.selectedTrace());
    }
}

void PanelDialog::syncGraph() {
    const PanelView& view = controller_.view();
    const TraceSettings& traces = controller_.traces();
    const ModeState& mode = controller_.mode();
    // Slot d is device d's first display and slot d + 4 its second display; their visibility
    // follows markerVisible and secondVisible.
    std::array<TraceMarkerView, 8> markers{};
    for (std::size_t d = 0; d < 4; ++d) {
        markers[d] = {view.devices[d].markerVisible, traces.markerPosition(static_cast<int>(d)), mode.colours[d], false};
        markers[d + 4] = {view.devices[d].secondVisible, traces.markerPosition(static_cast<int>(d + 4)),
                          mode.colours[d + 4], true};
    }
    ui_.graphView->setMarkers(markers);
    ui_.graphView->setPicture(controller_.graph().picture());
}

} // namespace desk::panel
