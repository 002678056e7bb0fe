/*
 * Qt front end of the mode dialog: it builds and lays out the widgets, forwards each user action
 * to ModeDialogLogic, and copies the logic's form back onto the widgets after every action.
 * openRun discovers meters over the dialog's own InstrumentLink and hands the slot count and a
 * label callback to the logic. accept asks the logic to check the choice, and done finishes the
 * state and closes the link. run wraps openRun, the modal loop and the hand-back of the state, and
 * PlugModeDialog ties run to the panel's command.
 */
#include "desk/panel/ModeDialog.h"

#include "platform/ui/WidgetHelpers.h"

#include "desk/link/DeviceLabel.h"
#include "desk/panel/PanelDialog.h"
#include "desk/panel/PanelWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace desk::panel {

namespace {

QString qt(const std::string& text) { return ui::ToQString(text); }

template <typename Widget>
Widget* named(QWidget* parent, const char* name) {
    return ui::Named<Widget>(parent, name);
}

// A hidden widget keeps its space in the layout, so hiding the controls of the other page or a
// second swatch does not shift the rest.
void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

template <typename Widget>
void present(Widget* widget, const FormControl& state) {
    widget->setText(qt(state.text));
    widget->setVisible(state.visible);
    widget->setEnabled(state.enabled);
}

template <typename Button>
void present(Button* button, const FormToggle& state) {
    button->setText(qt(state.text));
    button->setVisible(state.visible);
    button->setEnabled(state.enabled);
    button->setChecked(state.checked);
}

void present(ColourSwatch* swatch, const FormSwatch& state) {
    swatch->setColour(state.colour);
    swatch->setVisible(state.visible);
}

// Signals are blocked while the box is filled and selected, so these programmatic changes reach no
// connected slot. The items are replaced only when their text differs, so repeated refreshes leave
// the list as it is. A selection of -1 chooses no item and shows the prompt as placeholder.
void present(QComboBox* box, const FormRecordList& state, const std::string& prompt) {
    const QSignalBlocker block(box);
    QStringList lines;
    for (const std::string& line : state.lines) lines << qt(line);
    QStringList present;
    for (int i = 0; i < box->count(); ++i) present << box->itemText(i);
    if (present != lines) {
        box->clear();
        box->addItems(lines);
    }
    box->setPlaceholderText(qt(prompt));
    box->setCurrentIndex(state.selected);
    box->setEnabled(state.enabled);
    box->setVisible(state.visible);
}

} // namespace

// QColorDialog::getColor returns an invalid colour when cancelled, which becomes nullopt here.
std::optional<QColor> ModeDialog::StandardColourPicker(QWidget* parent, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

// The logic gets its own picker, which calls picker_ with this dialog as parent. picker_ is
// declared before logic_, so it is built first, and an empty picker_ yields nullopt.
ModeDialog::ModeDialog(ui::Prompter& prompter, QWidget* parent, LinkOptions linkOptions, ColourPicker picker)
    : QDialog(parent),
      link_(std::move(linkOptions)),
      picker_(std::move(picker)),
      logic_(prompter, [this](const QColor& initial) -> std::optional<QColor> {
          if (!picker_) return std::nullopt;
          return picker_(this, initial);
      }) {
    // Controls must exist before they are laid out, and both before their signals are connected.
    setObjectName(QStringLiteral("ModeDialog"));
    buildControls();
    buildLayout();
    connectControls();
}

// Closes the link's sessions again on destruction; done() already closes them at the end of each
// run.
ModeDialog::~ModeDialog() { link_.CloseAll(); }

void ModeDialog::buildControls() {
    Controls& c = controls_;
    c.icon = named<QLabel>(this, "icon");
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    c.icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    c.intro = named<QLabel>(this, "intro");
    c.intro->setWordWrap(true);
    c.readingModeGroup = named<QGroupBox>(this, "readingModeGroup");
    c.singleDevice = named<QRadioButton>(c.readingModeGroup, "singleDevice");
    c.multiDevice = named<QRadioButton>(c.readingModeGroup, "multiDevice");
    c.dualMeasure = named<QCheckBox>(this, "dualMeasure");
    c.reconnect = named<QCheckBox>(this, "reconnect");

    c.pages = named<QStackedWidget>(this, "pages");
    c.singlePage = named<QWidget>(c.pages, "singlePage");
    c.colourCaption = named<QLabel>(c.singlePage, "colourCaption");
    c.mainSwatch = named<ColourSwatch>(c.singlePage, "mainSwatch");
    c.changeColour = named<QPushButton>(c.singlePage, "changeColour");
    c.secondSwatch = named<ColourSwatch>(c.singlePage, "secondSwatch");
    c.changeSecondColour = named<QPushButton>(c.singlePage, "changeSecondColour");
    c.save = named<QCheckBox>(c.singlePage, "save");
    c.records = named<QComboBox>(c.singlePage, "records");

    c.settingGroup = named<QGroupBox>(c.pages, "settingGroup");
    c.deviceCaption = named<QLabel>(c.settingGroup, "deviceCaption");
    c.deviceText = named<QLabel>(c.settingGroup, "deviceText");
    c.previous = named<QPushButton>(c.settingGroup, "previous");
    c.next = named<QPushButton>(c.settingGroup, "next");
    c.positionColourCaption = named<QLabel>(c.settingGroup, "positionColourCaption");
    c.positionSwatch = named<ColourSwatch>(c.settingGroup, "positionSwatch");
    c.changePositionColour = named<QPushButton>(c.settingGroup, "changePositionColour");
    c.positionSecondSwatch = named<ColourSwatch>(c.settingGroup, "positionSecondSwatch");
    c.changePositionSecondColour = named<QPushButton>(c.settingGroup, "changePositionSecondColour");
    c.positionSave = named<QCheckBox>(c.settingGroup, "positionSave");
    c.positionRecords = named<QComboBox>(c.settingGroup, "positionRecords");

    c.ok = named<QPushButton>(this, "ok");
    // OK is the default button and the other push buttons are not auto-default, so Enter presses
    // OK whichever of them has focus.
    c.ok->setDefault(true);
    for (QPushButton* b : {c.changeColour, c.changeSecondColour, c.previous, c.next, c.changePositionColour,
                           c.changePositionSecondColour})
        b->setAutoDefault(false);
}

void ModeDialog::buildLayout() {
    Controls& c = controls_;
    const QFontMetrics metrics = fontMetrics();
    // Swatch size follows the font: with a font height of 16, a swatch is 32 by 20 pixels.
    const QSize swatchSize(metrics.height() * 2, metrics.height() + 4);
    for (ColourSwatch* s : {c.mainSwatch, c.secondSwatch, c.positionSwatch, c.positionSecondSwatch}) {
        s->setFixedSize(swatchSize);
        keepPlaceWhenHidden(s);
    }
    // The controls of the page not shown are hidden as well; each keeps its
    // place, so both pages keep their size and the dialog its shape.
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.colourCaption, c.changeColour, c.changeSecondColour, c.save, c.records, c.deviceCaption, c.deviceText,
             c.previous, c.next, c.positionColourCaption, c.changePositionColour, c.changePositionSecondColour,
             c.positionSave, c.positionRecords})
        keepPlaceWhenHidden(w);
    // Room for a whole record label, started date included.
    for (QComboBox* box : {c.records, c.positionRecords}) {
        box->setMinimumContentsLength(44);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // At most ten lines of the list are shown at once before it scrolls.
        box->setMaxVisibleItems(10);
    }
    // The device label gets a minimum width from a sample label text and can be selected with the
    // mouse.
    c.deviceText->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("RV-7310-USBTMC-MMMMMMMMMM")));
    c.deviceText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Both arrow buttons share one width: that of ">>" plus 24 pixels of padding.
    const int arrowWidth = metrics.horizontalAdvance(QStringLiteral(">>")) + 24;
    c.previous->setFixedWidth(arrowWidth);
    c.next->setFixedWidth(arrowWidth);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(c.icon, 0, Qt::AlignTop);
    header->addWidget(c.intro, 1);

    auto* modes = new QHBoxLayout(c.readingModeGroup);
    modes->setSpacing(18);
    modes->addWidget(c.singleDevice);
    modes->addWidget(c.multiDevice);
    modes->addStretch(1);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(c.readingModeGroup, 1);
    modeRow->addSpacing(12);
    modeRow->addWidget(c.dualMeasure, 0, Qt::AlignBottom);

    // Colours on one row, saving on the next; the same for both modes so the
    // dialog keeps its shape when the mode changes.
    auto addColourRow = [](QGridLayout* grid, int row, QLabel* caption, ColourSwatch* main, QPushButton* change,
                           ColourSwatch* second, QPushButton* changeSecond) {
        grid->addWidget(caption, row, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(main);
        line->addWidget(change);
        line->addSpacing(16);
        line->addWidget(second);
        line->addWidget(changeSecond);
        line->addStretch(1);
        grid->addLayout(line, row, 1);
    };

    auto* single = new QGridLayout(c.singlePage);
    single->setContentsMargins(10, 10, 10, 10);
    single->setHorizontalSpacing(12);
    single->setVerticalSpacing(10);
    // Centred in the page, which is as tall as the multi-device group.
    single->setRowStretch(0, 1);
    addColourRow(single, 1, c.colourCaption, c.mainSwatch, c.changeColour, c.secondSwatch, c.changeSecondColour);
    single->addWidget(c.save, 2, 0);
    single->addWidget(c.records, 2, 1);
    single->setColumnStretch(1, 1);
    // Equal stretch above and below the two rows keeps them vertically centred.
    single->setRowStretch(3, 1);

    auto* multi = new QGridLayout(c.settingGroup);
    multi->setHorizontalSpacing(12);
    multi->setVerticalSpacing(10);
    multi->addWidget(c.deviceCaption, 0, 0);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(8);
    deviceRow->addWidget(c.deviceText, 1);
    deviceRow->addWidget(c.previous);
    deviceRow->addWidget(c.next);
    multi->addLayout(deviceRow, 0, 1);
    addColourRow(multi, 1, c.positionColourCaption, c.positionSwatch, c.changePositionColour, c.positionSecondSwatch,
                 c.changePositionSecondColour);
    multi->addWidget(c.positionSave, 2, 0);
    multi->addWidget(c.positionRecords, 2, 1);
    multi->setColumnStretch(1, 1);
    multi->setRowStretch(3, 1);

    // One page per mode, the dialog as large as the larger one.
    c.pages->addWidget(c.singlePage);
    c.pages->addWidget(c.settingGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c.reconnect);
    buttons->addStretch(1);
    // OK is made at least as wide as the text "Cancel" plus 40 pixels.
    c.ok->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Cancel")) + 40);
    buttons->addWidget(c.ok);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(16, 14, 16, 14);
    main->setSpacing(12);
    main->addLayout(header);
    main->addLayout(modeRow);
    main->addWidget(c.pages);
    main->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void ModeDialog::connectControls() {
    Controls& c = controls_;
    // act wraps one logic step. Each connected signal runs the step on logic_ with the signal's
    // arguments (the clicked flag or the activated line), then repaints the whole form with
    // showForm.
    auto act = [this](auto step) {
        return [this, step](auto&&... args) {
            step(logic_, args...);
            showForm();
        };
    };
    connect(c.singleDevice, &QRadioButton::clicked, this, act([](ModeDialogLogic& l, bool) { l.chooseSingleDevice(); }));
    connect(c.multiDevice, &QRadioButton::clicked, this, act([](ModeDialogLogic& l, bool) { l.chooseMultiDevice(); }));
    connect(c.dualMeasure, &QCheckBox::clicked, this, act([](ModeDialogLogic& l, bool on) { l.setDualMeasure(on); }));
    connect(c.reconnect, &QCheckBox::clicked, this, act([](ModeDialogLogic& l, bool on) { l.setReconnect(on); }));
    connect(c.previous, &QPushButton::clicked, this, act([](ModeDialogLogic& l, bool) { l.previous(); }));
    connect(c.next, &QPushButton::clicked, this, act([](ModeDialogLogic& l, bool) { l.next(); }));
    connect(c.save, &QCheckBox::clicked, this, act([](ModeDialogLogic& l, bool on) { l.setSave(on); }));
    connect(c.positionSave, &QCheckBox::clicked, this, act([](ModeDialogLogic& l, bool on) { l.setPositionSave(on); }));
    // activated comes only from a user choice, not from the setCurrentIndex calls in present, so
    // showing the form never feeds back into the logic.
    connect(c.records, &QComboBox::activated, this, act([](ModeDialogLogic& l, int line) { l.chooseRecord(line); }));
    connect(c.positionRecords, &QComboBox::activated, this,
            act([](ModeDialogLogic& l, int line) { l.choosePositionRecord(line); }));
    // Each colour button names the trace it changes; the logic maps Main, Second, PositionMain and
    // PositionSecond to a colour index.
    const std::pair<QPushButton*, ColourButton> colourButtons[] = {
        {c.changeColour, ColourButton::Main},
        {c.changeSecondColour, ColourButton::Second},
        {c.changePositionColour, ColourButton::PositionMain},
        {c.changePositionSecondColour, ColourButton::PositionSecond},
    };
    for (const auto& [button, which] : colourButtons)
        connect(button, &QPushButton::clicked, this,
                act([which](ModeDialogLogic& l, bool) { l.chooseColour(which); }));
    // OK goes through the accept override, which checks the choice before closing.
    connect(c.ok, &QPushButton::clicked, this, &ModeDialog::accept);
}

std::string ModeDialog::slotLabel(int slot) {
    // A slot outside the discovered devices gets an empty label.
    if (slot < 0 || slot >= link_.deviceCount()) return {};
    const DeviceSlot& device = link_.devices()[static_cast<std::size_t>(slot)];
    // Asked of the slot's own candidate: the candidate numbers and the slot
    // numbers differ as soon as an instrument that is no meter is connected.
    return MakeDeviceLabel(device.resourceName, link_.QueryMeter(device.candidateIndex, "*IDN?\n"));
}

void ModeDialog::openRun(const ModeState& mode) {
    // The wait cursor is shown while discovery runs. The logic then opens on the found slot count
    // and labels slots on demand through slotLabel.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    link_.OpenManagers();
    link_.DiscoverMeters();
    QApplication::restoreOverrideCursor();
    logic_.open(mode, link_.deviceCount(), [this](int slot) { return slotLabel(slot); });
    showForm();
}

void ModeDialog::run(ModeState& mode) {
    openRun(mode);
    // exec returns only after done() has run, and done() always calls finish, so result() holds a
    // finished state whether the user pressed OK or cancelled.
    exec();
    mode = result();
}

void ModeDialog::accept() {
    // A refused choice keeps the dialog open. ok() may have moved the selector to the faulty
    // position, so the form is shown again.
    if (!logic_.ok()) {
        showForm();
        return;
    }
    QDialog::accept();
}

void ModeDialog::done(int result) {
    // Every ending passes here: OK through accept, and Esc or the close box through reject. finish
    // drops saves that have no valid record, the form is updated to match, and the link is closed
    // before the base class ends the loop.
    logic_.finish();
    showForm();
    link_.CloseAll();
    QDialog::done(result);
}

// Copies every part of ModeForm onto its widget. The page shown is the multi-device group when its
// visibility is set, else the single-device page.
void ModeDialog::showForm() {
    Controls& c = controls_;
    const ModeForm& f = logic_.form();
    setWindowTitle(qt(f.caption));
    c.intro->setText(qt(f.intro));
    c.readingModeGroup->setTitle(qt(f.readingModeGroup));
    present(c.singleDevice, f.singleDevice);
    present(c.multiDevice, f.multiDevice);
    present(c.dualMeasure, f.dualMeasure);
    present(c.reconnect, f.reconnect);

    c.pages->setCurrentWidget(f.settingGroup.visible ? static_cast<QWidget*>(c.settingGroup) : c.singlePage);
    present(c.colourCaption, f.colourCaption);
    present(c.mainSwatch, f.mainSwatch);
    present(c.changeColour, f.changeColour);
    present(c.secondSwatch, f.secondSwatch);
    present(c.changeSecondColour, f.changeSecondColour);
    present(c.save, f.save);
    present(c.records, f.records, f.recordPrompt);

    c.settingGroup->setTitle(qt(f.settingGroup.text));
    present(c.deviceCaption, f.deviceCaption);
    present(c.deviceText, f.deviceText);
    present(c.previous, f.previous);
    present(c.next, f.next);
    present(c.positionColourCaption, f.positionColourCaption);
    present(c.positionSwatch, f.positionSwatch);
    present(c.changePositionColour, f.changePositionColour);
    present(c.positionSecondSwatch, f.positionSecondSwatch);
    present(c.changePositionSecondColour, f.changePositionSecondColour);
    present(c.positionSave, f.positionSave);
    present(c.positionRecords, f.positionRecords, f.recordPrompt);
    present(c.ok, f.ok);
}

// The saved run options are loaded into the panel's mode once, here. The handler keeps a reference
// to panel and copies of dialog and settings; on each command it asks dialog for the dialog, runs
// it on the panel's mode and saves the options again.
void PlugModeDialog(PanelDialog& panel, std::function<ModeDialog&()> dialog, RunSettings settings) {
    settings.load(panel.controller().mode());
    panel.setCommandHandler(PanelCommand::ReadingManager, [&panel, dialog, settings] {
        dialog().run(panel.controller().mode());
        settings.save(panel.controller().mode());
    });
}

void PlugModeDialog(PanelDialog& panel, ModeDialog& dialog, RunSettings settings) {
    // The dialog is held by reference, so it must live as long as the panel's handler.
    PlugModeDialog(panel, [&dialog]() -> ModeDialog& { return dialog; }, std::move(settings));
}

} // namespace desk::panel
