#pragma once
// The mode dialog ("Setting Mode"): single- or multi-device reading, DUAL
// MEASURE, saving into records and the trace colours. Each run finds the
// meters over the dialog's own instrument link and closes that link when
// the dialog ends, whichever way it ends. The panel hands its mode state in
// and takes it back through run().
#include "desk/link/InstrumentLink.h"
#include "desk/panel/ModeDialogLogic.h"
#include "desk/panel/RunSettings.h"
#include "desk/panel/ModeState.h"
#include "platform/ui/Prompter.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace desk::panel {

class ColourSwatch;
class PanelDialog;

class ModeDialog : public QDialog {
    Q_OBJECT
public:
    // The standard colour dialog; gives nothing when it is cancelled.
    using ColourPicker = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
    static std::optional<QColor> StandardColourPicker(QWidget* parent, const QColor& initial);

    ModeDialog(ui::Prompter& prompter, QWidget* parent = nullptr, LinkOptions linkOptions = {},
               ColourPicker picker = StandardColourPicker);
    ~ModeDialog() override;

    // One modal run on the panel's mode: the state goes in before, and comes
    // back after, however the dialog ended.
    void run(ModeState& mode);

    // What run() does around the modal loop, for callers that show the
    // dialog themselves: a new run on `mode` (discovery, records, controls) ...
    void openRun(const ModeState& mode);
    // ... and the state to hand back once the dialog has ended.
    const ModeState& result() const { return logic_.state(); }

    ModeDialogLogic& logic() { return logic_; }
    const InstrumentLink& link() const { return link_; }

    // OK checks the shown choice first; Esc and the close box end the run as it is.
    void accept() override;
    void done(int result) override;

private:
    void buildControls();
    void buildLayout();
    void connectControls();
    void showForm();
    std::string slotLabel(int slot);

    InstrumentLink link_;
    ColourPicker picker_;
    ModeDialogLogic logic_;

    // Every widget's objectName is its name here.
    struct Controls {
        QLabel* icon = nullptr;
        QLabel* intro = nullptr;
        QGroupBox* readingModeGroup = nullptr;
        QRadioButton* singleDevice = nullptr;
        QRadioButton* multiDevice = nullptr;
        QCheckBox* dualMeasure = nullptr;
        QCheckBox* reconnect = nullptr;

        QStackedWidget* pages = nullptr;  // the single-device page and the multi-device group
        QWidget* singlePage = nullptr;
        QLabel* colourCaption = nullptr;
        ColourSwatch* mainSwatch = nullptr;
        QPushButton* changeColour = nullptr;
        ColourSwatch* secondSwatch = nullptr;
        QPushButton* changeSecondColour = nullptr;
        QCheckBox* save = nullptr;
        QComboBox* records = nullptr;

        QGroupBox* settingGroup = nullptr;
        QLabel* deviceCaption = nullptr;
        QLabel* deviceText = nullptr;
        QPushButton* previous = nullptr;
        QPushButton* next = nullptr;
        QLabel* positionColourCaption = nullptr;
        ColourSwatch* positionSwatch = nullptr;
        QPushButton* changePositionColour = nullptr;
        ColourSwatch* positionSecondSwatch = nullptr;
        QPushButton* changePositionSecondColour = nullptr;
        QCheckBox* positionSave = nullptr;
        QComboBox* positionRecords = nullptr;

        QPushButton* ok = nullptr;
    } controls_;
};

// Plugs the dialog into the panel's "Setting Mode" command; the panel then
// applies the mode it took back. The run options saved last are loaded now,
// and saved again after each run of the dialog.
// The dialog is asked of `dialog` when the command is first given.
void PlugModeDialog(PanelDialog& panel, std::function<ModeDialog&()> dialog, RunSettings settings = RunSettings());
void PlugModeDialog(PanelDialog& panel, ModeDialog& dialog, RunSettings settings = RunSettings());

} // namespace desk::panel
