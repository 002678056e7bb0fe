#pragma once
// The scanner dialog ("Setting Scan"): configures the scanner card of an
// RV-7320 channel by channel, runs scans once, N times or at an interval, and
// shows the readings in a grid. It opens with the meters the panel knows (or
// finds them itself when it is given none) over its own instrument link,
// searches again when the user asks (Refresh), and closes that link when it
// closes; a scan still running then is stopped on the card. The panel owns
// one and runs it modally.
#include "desk/link/InstrumentLink.h"
#include "desk/scanner/QtScanClock.h"
#include "desk/scanner/ScanLinkOptions.h"
#include "desk/scanner/ScanSession.h"
#include "platform/ui/Prompter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimeEdit;

namespace desk::scanner {

class ScanGridModel;

class ScannerDialog : public QDialog {
    Q_OBJECT
public:
    ScannerDialog(ui::Prompter& prompter, QWidget* parent = nullptr, LinkOptions linkOptions = ScanLinkOptions());
    ~ScannerDialog() override;

    ScanSession& session() { return session_; }
    const InstrumentLink& link() const { return link_; }
    // The result grid's cells (row 0 the headings, column 0 the row numbers),
    // for the export.
    const ScanGrid& grid() const { return session_.grid(); }

    // What "Out_2_Exl" does with the grid: true when the grid was exported,
    // which disables the button until the next fill; after a failure it stays
    // enabled for another try. Until a handler is set the button stays
    // disabled.
    void setExportHandler(std::function<bool(const ScanGrid&)> handler);
    // With a source, the dialog opens with the meters it knows instead of searching.
    void setKnownMeters(KnownMetersSource source) { knownMeters_ = std::move(source); }

    // Ends the run: timers stop, a running scan is stopped on the card, then
    // the sessions and managers of the dialog's link close.
    void done(int result) override;

    // Copies the session's form and grid into the widgets (after changes
    // made to the session from outside the dialog).
    void showForm();

    // Refresh: searches every bus again (the window keeps painting and the
    // wait can be cancelled, which keeps the list as it was) and lists what
    // it found. Does nothing while a run is going.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildLayout();
    void connectControls();
    void openRun();
    std::vector<std::string> notAnsweringLines() const;
    void takePickers();
    void timerFired(ScanTimer id);

    InstrumentLink link_;
    KnownMetersSource knownMeters_;
    QtScanClock clock_;
    ScanSession session_;
    ScanGridModel* gridModel_ = nullptr;
    std::function<bool(const ScanGrid&)> exportHandler_;

    // Every widget's objectName is its name here.
    struct Controls {
        QLabel* deviceListLabel = nullptr;
        QListWidget* deviceList = nullptr;
        QPushButton* refreshButton = nullptr;
        QGroupBox* settingGroup = nullptr;
        QLabel* channelLabel = nullptr;
        QComboBox* channelList = nullptr;
        QLabel* functionLabel = nullptr;
        QComboBox* functionList = nullptr;
        QLabel* shuntLabel = nullptr;
        QLineEdit* shuntEdit = nullptr;
        QLabel* offsetLabel = nullptr;
        QLineEdit* offsetEdit = nullptr;
        QLabel* offsetUnitLabel = nullptr;
        QLabel* formulaLabel = nullptr;
        QLabel* scanCountLabel = nullptr;
        QLineEdit* scanCountEdit = nullptr;
        QLabel* timerLabel = nullptr;
        QLineEdit* timerEdit = nullptr;
        QComboBox* modeList = nullptr;
        QCheckBox* atTimeCheck = nullptr;
        QDateTimeEdit* atTimePicker = nullptr;
        QCheckBox* stopTimeCheck = nullptr;
        QDateTimeEdit* stopTimePicker = nullptr;
        QCheckBox* intervalCheck = nullptr;
        QTimeEdit* intervalPicker = nullptr;
        QCheckBox* stopAfterCheck = nullptr;
        QSpinBox* scanNumberEdit = nullptr;   // N with its up-down arrows
        QPushButton* startButton = nullptr;
        QTableView* resultGrid = nullptr;
        QLabel* statusLabel = nullptr;
        QPushButton* stopButton = nullptr;
        QPushButton* exportButton = nullptr;
        QPushButton* exitButton = nullptr;
    } controls_;
};

} // namespace desk::scanner

namespace desk {
// The panel knows the dialog by this name.
using scanner::ScannerDialog;
} // namespace desk
