/*
 * Qt dialog that mirrors a ScanSession: it builds one widget for each part of the session's
 * ScanForm, lays them out, and forwards the user's entries and the ScanClock's ticks to the
 * session. Each forwarded event follows the same path: the picker values are copied into the form,
 * the session method runs, and showForm writes the whole form, and the grid when its revision
 * changed, back into the widgets. Signal blockers and textEdited signals keep that writing from
 * reaching the session again. Showing the dialog opens the meters and the session; done and the
 * destructor close the session before the links.
 */
#include "desk/scanner/ScannerDialog.h"

#include "desk/app/LanguageText.h"
#include "desk/scanner/ScanGridModel.h"
#include "platform/ui/WidgetHelpers.h"
#include "platform/ui/WindowWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace desk::scanner {

namespace {

using ui::Named;
// Conversion to QString through the shared widget helper.
QString ToQ(const std::string& text) { return ui::ToQString(text); }

// The same format serves both date-time pickers.
constexpr const char* kDateTimeFormat = "yyyy/MM/dd HH:mm:ss";
// The grid's widths are given in twips; a pixel is 15 twips at 96 dots an inch.
constexpr int kTwipsPerPixel = 15;

// Copies the enabled and visible flags; the text, where a control has one, is set by the helpers
// below.
void ShowControl(QWidget* widget, const Control& state) {
    widget->setEnabled(state.enabled);
    widget->setVisible(state.visible);
}

// Only a QLabel or a QPushButton receives the text; any other widget gets just its enabled and
// visible flags.
void ShowLabel(QWidget* widget, const Label& state) {
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(ToQ(state.text));
    else if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(ToQ(state.text));
    ShowControl(widget, state);
}

void ShowEdit(QLineEdit* edit, const Edit& state) {
    const QString text = ToQ(state.text);
    // Rewriting the text the user is typing would move the cursor.
    if (edit->text() != text) {
        const int cursor = edit->cursorPosition();
        edit->setText(text);
        // The old cursor position is kept, clamped to the new length: with the cursor at 4 and
        // "0.50" rewritten as "0.5", it lands at 3.
        edit->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
    }
    ShowControl(edit, state);
}

void ShowCheck(QCheckBox* box, const Check& state) {
    // Signals are blocked while the state is written, so the change does not pass for the user's
    // click.
    const QSignalBlocker block(box);
    box->setText(ToQ(state.text));
    box->setChecked(state.checked);
    ShowControl(box, state);
}

// Serves both QListWidget and QComboBox, whose items are read through different calls.
template <typename View>
void ShowEntries(View* view, const Choice& state) {
    // Blocked because a list or combo box reports an index change even when the program makes it,
    // which would call the session again.
    const QSignalBlocker block(view);
    QStringList entries;
    for (const auto& e : state.entries) entries << ToQ(e);
    QStringList present;
    for (int i = 0; i < view->count(); ++i) {
        if constexpr (std::is_same_v<View, QListWidget>) present << view->item(i)->text();
        else present << view->itemText(i);
    }
    // The entries are rebuilt only when they differ, so an unchanged list keeps its items; the
    // selection is written every time, and -1 clears it.
    if (present != entries) {
        view->clear();
        view->addItems(entries);
    }
    if constexpr (std::is_same_v<View, QListWidget>) view->setCurrentRow(state.selected);
    else view->setCurrentIndex(state.selected);
    ShowControl(view, state);
}

} // namespace

// The clock's ticks and the session's link both route back through this dialog: ticks into
// timerFired, commands into the link's QueryMeter for a slot, and failure checks into the status
// of the latest exchange.
ScannerDialog::ScannerDialog(ui::Prompter& prompter, QWidget* parent, LinkOptions linkOptions)
    : QDialog(parent),
      link_(std::move(linkOptions)),
      clock_(this, [this](ScanTimer id) { timerFired(id); }),
      session_(prompter, clock_,
               ScanLink{[this](int slot, const std::string& command) { return link_.QueryMeter(slot, command); },
                        [this] { return visa::failed(link_.lastExchangeStatus()); }}) {
    // Widgets first, then layout and signals, and showForm last, so the widgets start with the
    // session's state.
    setObjectName(QStringLiteral("ScannerDialog"));
    buildControls();
    buildLayout();
    connectControls();
    showForm();
}

ScannerDialog::~ScannerDialog() {
    // The base class still lays out the grid view while the session (and its
    // grid) are already gone.
    gridModel_->show(nullptr);
    // The session closes before the links, since closing it may still send a stop to the card.
    session_.close();
    link_.CloseAll();
}

void ScannerDialog::buildControls() {
    Controls& c = controls_;
    c.deviceListLabel = Named<QLabel>(this, "deviceListLabel");
    c.deviceList = Named<QListWidget>(this, "deviceList");
    c.refreshButton = Named<QPushButton>(this, "refreshButton");
    c.settingGroup = Named<QGroupBox>(this, "settingGroup");
    // The settings are children of the group box, so disabling the group in showForm disables all
    // of them at once.
    QWidget* g = c.settingGroup;
    c.channelLabel = Named<QLabel>(g, "channelLabel");
    c.channelList = Named<QComboBox>(g, "channelList");
    c.functionLabel = Named<QLabel>(g, "functionLabel");
    c.functionList = Named<QComboBox>(g, "functionList");
    c.shuntLabel = Named<QLabel>(g, "shuntLabel");
    c.shuntEdit = Named<QLineEdit>(g, "shuntEdit");
    c.offsetLabel = Named<QLabel>(g, "offsetLabel");
    c.offsetEdit = Named<QLineEdit>(g, "offsetEdit");
    c.offsetUnitLabel = Named<QLabel>(g, "offsetUnitLabel");
    c.formulaLabel = Named<QLabel>(g, "formulaLabel");
    c.scanCountLabel = Named<QLabel>(g, "scanCountLabel");
    c.scanCountEdit = Named<QLineEdit>(g, "scanCountEdit");
    c.timerLabel = Named<QLabel>(g, "timerLabel");
    c.timerEdit = Named<QLineEdit>(g, "timerEdit");
    c.modeList = Named<QComboBox>(g, "modeList");
    c.atTimeCheck = Named<QCheckBox>(g, "atTimeCheck");
    c.atTimePicker = Named<QDateTimeEdit>(g, "atTimePicker");
    c.stopTimeCheck = Named<QCheckBox>(g, "stopTimeCheck");
    c.stopTimePicker = Named<QDateTimeEdit>(g, "stopTimePicker");
    c.intervalCheck = Named<QCheckBox>(g, "intervalCheck");
    c.intervalPicker = Named<QTimeEdit>(g, "intervalPicker");
    c.stopAfterCheck = Named<QCheckBox>(g, "stopAfterCheck");
    c.scanNumberEdit = Named<QSpinBox>(g, "scanNumberEdit");
    c.startButton = Named<QPushButton>(this, "startButton");
    c.resultGrid = Named<QTableView>(this, "resultGrid");
    c.statusLabel = Named<QLabel>(this, "statusLabel");
    c.stopButton = Named<QPushButton>(this, "stopScanButton");
    c.exportButton = Named<QPushButton>(this, "exportButton");
    c.exitButton = Named<QPushButton>(this, "exitButton");

    // Both date-time pickers show the full date and time and open a calendar.
    for (QDateTimeEdit* picker : {c.atTimePicker, c.stopTimePicker}) {
        picker->setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
        picker->setCalendarPopup(true);
    }
    c.intervalPicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Matches the 1 to 200 range the session checks for the scan number.
    c.scanNumberEdit->setRange(1, 200);
    c.statusLabel->setAlignment(Qt::AlignCenter);
    c.formulaLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Buddies let each label's shortcut move the focus to its control.
    c.channelLabel->setBuddy(c.channelList);
    c.functionLabel->setBuddy(c.functionList);
    c.scanCountLabel->setBuddy(c.scanCountEdit);
    c.timerLabel->setBuddy(c.timerEdit);

    // The model reads the session's grid directly and is owned by the dialog; showForm tells it
    // when the grid has a new revision.
    gridModel_ = new ScanGridModel(&session_.grid(), this);
    c.resultGrid->setModel(gridModel_);
    c.resultGrid->verticalHeader()->hide();
    // Each row is six pixels taller than a line of the font.
    c.resultGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The grid is for display only: no selection and no editing.
    c.resultGrid->setSelectionMode(QAbstractItemView::NoSelection);
    c.resultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.resultGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Enter must not start a scan or leave the dialog by accident.
    for (QPushButton* button : {c.startButton, c.stopButton, c.exportButton, c.exitButton, c.refreshButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void ScannerDialog::buildLayout() {
    Controls& c = controls_;
    const QFontMetrics metrics = fontMetrics();
    // Room for three device lines plus ten pixels.
    c.deviceList->setFixedHeight(metrics.height() * 3 + 10);
    // Each number edit gets the width of an eleven-character sample number plus twelve pixels.
    const int numberWidth = metrics.horizontalAdvance(QStringLiteral("0.000000000")) + 12;
    for (QLineEdit* edit : {c.shuntEdit, c.offsetEdit, c.scanCountEdit, c.timerEdit}) edit->setFixedWidth(numberWidth);
    c.channelList->setMinimumContentsLength(5);
    c.functionList->setMinimumContentsLength(5);
    c.modeList->setMinimumContentsLength(5);

    // The settings group holds a seven-column grid, in which column 6 takes the spare width.
    auto* grid = new QGridLayout(c.settingGroup);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Row 0: channel, function, and the shunt of a current channel.
    grid->addWidget(c.channelLabel, 0, 0);
    grid->addWidget(c.channelList, 0, 1);
    grid->addWidget(c.functionLabel, 0, 2);
    grid->addWidget(c.functionList, 0, 3);
    auto* shunt = new QHBoxLayout;
    shunt->setSpacing(6);
    shunt->addWidget(c.shuntLabel);
    shunt->addWidget(c.shuntEdit);
    shunt->addWidget(c.offsetLabel);
    shunt->addWidget(c.offsetEdit);
    shunt->addWidget(c.offsetUnitLabel);
    shunt->addStretch(1);
    // The shunt fields span columns 4 to 6, with the formula below them on row 1.
    grid->addLayout(shunt, 0, 4, 1, 3);
    grid->addWidget(c.formulaLabel, 1, 4, 1, 3);
    // Row 2: scan count, timer, mode.
    grid->addWidget(c.scanCountLabel, 2, 0);
    grid->addWidget(c.scanCountEdit, 2, 1);
    grid->addWidget(c.timerLabel, 2, 2);
    grid->addWidget(c.timerEdit, 2, 3);
    grid->addWidget(c.modeList, 2, 4, Qt::AlignLeft);
    // Rows 3 and 4: when to start, repeat and stop.
    grid->addWidget(c.atTimeCheck, 3, 0, 1, 2);
    grid->addWidget(c.atTimePicker, 3, 2, 1, 2);
    grid->addWidget(c.stopTimeCheck, 3, 4);
    grid->addWidget(c.stopTimePicker, 3, 5);
    grid->addWidget(c.intervalCheck, 4, 0, 1, 2);
    grid->addWidget(c.intervalPicker, 4, 2, 1, 2);
    grid->addWidget(c.stopAfterCheck, 4, 4);
    grid->addWidget(c.scanNumberEdit, 4, 5);
    grid->setColumnStretch(6, 1);
    // The shunt fields keep their room while hidden, so the settings do not
    // jump when a current channel is chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{c.shuntLabel, c.shuntEdit, c.offsetLabel, c.offsetEdit,
                                                      c.offsetUnitLabel, c.formulaLabel}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(c.startButton);
    top->addWidget(c.stopButton);
    top->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(c.exportButton);
    bottom->addStretch(1);
    bottom->addWidget(c.exitButton);

    // From top to bottom: the device list with Refresh, the settings, Start and Stop, the result
    // grid, which takes the spare height, the status line, and Export with Exit.
    auto* main = new QVBoxLayout(this);
    main->addWidget(c.deviceListLabel);
    auto* devices = new QHBoxLayout;
    devices->addWidget(c.deviceList, 1);
    devices->addWidget(c.refreshButton, 0, Qt::AlignTop);
    main->addLayout(devices);
    main->addSpacing(4);
    main->addWidget(c.settingGroup);
    main->addLayout(top);
    main->addWidget(c.resultGrid, 1);
    main->addWidget(c.statusLabel);
    main->addLayout(bottom);
    // The grid keeps a height of at least twelve text lines.
    c.resultGrid->setMinimumHeight(metrics.height() * 12);
    resize(960, 640);
}

void ScannerDialog::connectControls() {
    Controls& c = controls_;
    // Each handler takes the user's entry, lets the session decide, and shows the result.
    const auto handle = [this](auto action) {
        return [this, action](auto&&... args) {
            takePickers();
            action(args...);
            showForm();
        };
    };
    connect(c.deviceList, &QListWidget::currentRowChanged, this, handle([this](int line) { session_.meterSelected(line); }));
    connect(c.channelList, &QComboBox::currentIndexChanged, this, handle([this](int i) { session_.channelSelected(i); }));
    connect(c.functionList, &QComboBox::currentIndexChanged, this, handle([this](int i) { session_.functionSelected(i); }));
    connect(c.modeList, &QComboBox::currentIndexChanged, this, handle([this](int i) { session_.modeSelected(i); }));
    // Line edits report textEdited, which Qt emits only for the user's typing, so setText in
    // showForm does not come back here.
    connect(c.shuntEdit, &QLineEdit::textEdited, this,
            handle([this](const QString& t) { session_.shuntEdited(t.toStdString()); }));
    connect(c.offsetEdit, &QLineEdit::textEdited, this,
            handle([this](const QString& t) { session_.offsetEdited(t.toStdString()); }));
    connect(c.timerEdit, &QLineEdit::textEdited, this,
            handle([this](const QString& t) { session_.timerEdited(t.toStdString()); }));
    connect(c.scanCountEdit, &QLineEdit::textEdited, this,
            handle([this](const QString& t) { session_.scanCountEdited(t.toStdString()); }));
    // Not wrapped: the spin box text is only stored, without reading the pickers or showing the
    // form, and showForm blocks this signal when it writes the value.
    connect(c.scanNumberEdit, &QSpinBox::textChanged, this,
            [this](const QString& t) { session_.scanNumberEdited(t.toStdString()); });
    connect(c.atTimeCheck, &QCheckBox::clicked, this, handle([this](bool on) { session_.atTimeClicked(on); }));
    connect(c.stopTimeCheck, &QCheckBox::clicked, this, handle([this](bool on) { session_.stopTimeClicked(on); }));
    connect(c.intervalCheck, &QCheckBox::clicked, this, handle([this](bool on) { session_.intervalClicked(on); }));
    connect(c.stopAfterCheck, &QCheckBox::clicked, this, handle([this](bool on) { session_.stopAfterClicked(on); }));
    // The clicked flag is ignored.
    connect(c.startButton, &QPushButton::clicked, this, handle([this](bool) { session_.startReading(); }));
    // refresh reads the pickers and shows the form itself.
    connect(c.refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    // Without a handler, or when the handler returns false, nothing changes; after a successful
    // export the button stays disabled until the session enables it again.
    connect(c.exportButton, &QPushButton::clicked, this, [this] {
        if (!exportHandler_ || !exportHandler_(session_.grid())) return;
        session_.form().exportButton.enabled = false;
        showForm();
    });
    // Not wrapped in handle, so the pickers are not read before the run stops.
    connect(c.stopButton, &QPushButton::clicked, this, [this] {
        session_.stopRun();
        showForm();
    });
    // Stop clicked while the card is waited for acts as soon as the wait ends.
    ui::MarkAsStopRequest(c.stopButton);
    // reject ends in done, which closes the session and the links.
    connect(c.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Exit clicked while a meter is waited for closes as soon as the wait ends.
    ui::MarkAsStopRequest(c.exitButton);
}

// Whether Export is enabled depends on the handler, so the form is shown again.
void ScannerDialog::setExportHandler(std::function<bool(const ScanGrid&)> handler) {
    exportHandler_ = std::move(handler);
    showForm();
}

void ScannerDialog::showEvent(QShowEvent* event) {
    // A window coming back from the task bar is no new run.
    if (!event->spontaneous()) openRun();
    QDialog::showEvent(event);
}

// The wait cursor covers the whole search and the card read; the meters from knownMeters_ replace
// discovery when that callback is set.
void ScannerDialog::openRun() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    link_.OpenManagers();
    if (knownMeters_) link_.UseKnownMeters(knownMeters_());
    else link_.DiscoverMeters();
    session_.open(link_.deviceLabels(), notAnsweringLines());
    QGuiApplication::restoreOverrideCursor();
    showForm();
}

// One line for each resource that did not answer, labelled with the translated words; showForm
// disables these lines.
std::vector<std::string> ScannerDialog::notAnsweringLines() const {
    std::vector<std::string> lines;
    const std::string words = GetText("1032", "not answering");
    for (const std::string& resource : link_.silentResources()) lines.push_back(NotAnsweringLabel(resource, words));
    return lines;
}

void ScannerDialog::refresh() {
    // A search is refused while a run or one of its waits is going, which matches the disabled
    // Refresh button.
    if (session_.runGoing()) return;
    takePickers();
    link_.OpenManagers();
    // The meter list, the selection and the card's channels stay until a
    // search has gone through.
    if (link_.SearchAgain()) session_.relist(link_.deviceLabels(), notAnsweringLines());
    showForm();
}

// Every way out, Exit included, passes here: the session stops its timers and any scan before the
// links close.
void ScannerDialog::done(int result) {
    session_.close();
    link_.CloseAll();
    QDialog::done(result);
}

// Ticks take the same path as the user's entries.
void ScannerDialog::timerFired(ScanTimer id) {
    takePickers();
    session_.timerFired(id);
    showForm();
}

// The pickers hold plain values that no rule reacts to; the session reads them when it needs them.
void ScannerDialog::takePickers() {
    ScanForm& form = session_.form();
    const Controls& c = controls_;
    form.atTimePicker.value = c.atTimePicker->dateTime();
    form.stopTimePicker.value = c.stopTimePicker->dateTime();
    form.intervalPicker.value = c.intervalPicker->time();
}

// Writes every part of the form into the widgets; it runs after each event, so widgets that
// already match are left untouched where the helpers can tell.
void ScannerDialog::showForm() {
    Controls& c = controls_;
    const ScanForm& form = session_.form();
    setWindowTitle(ToQ(form.caption));
    ShowLabel(c.deviceListLabel, form.deviceListLabel);
    ShowEntries(c.deviceList, form.devices);
    // Lines past the meters are made unselectable after every rebuild, because items added again
    // get default flags.
    for (int i = form.selectableDevices; i < c.deviceList->count(); ++i)
        c.deviceList->item(i)->setFlags(Qt::NoItemFlags);
    ShowLabel(c.refreshButton, form.refreshButton);
    // Refresh is disabled during a run, whatever the form says.
    c.refreshButton->setEnabled(!session_.runGoing());
    c.settingGroup->setTitle(ToQ(form.settingGroup.text));
    c.settingGroup->setEnabled(form.settingGroup.enabled);
    ShowLabel(c.channelLabel, form.channelLabel);
    ShowEntries(c.channelList, form.channels);
    ShowLabel(c.functionLabel, form.functionLabel);
    ShowEntries(c.functionList, form.functions);
    ShowLabel(c.shuntLabel, form.shuntLabel);
    ShowEdit(c.shuntEdit, form.shuntEdit);
    ShowLabel(c.offsetLabel, form.offsetLabel);
    ShowEdit(c.offsetEdit, form.offsetEdit);
    ShowLabel(c.offsetUnitLabel, form.offsetUnitLabel);
    ShowLabel(c.formulaLabel, form.formulaLabel);
    ShowLabel(c.scanCountLabel, form.scanCountLabel);
    ShowEdit(c.scanCountEdit, form.scanCountEdit);
    ShowLabel(c.timerLabel, form.timerLabel);
    ShowEdit(c.timerEdit, form.timerEdit);
    ShowEntries(c.modeList, form.mode);
    ShowCheck(c.atTimeCheck, form.atTime);
    ShowCheck(c.stopTimeCheck, form.stopTime);
    ShowCheck(c.intervalCheck, form.interval);
    ShowCheck(c.stopAfterCheck, form.stopAfter);
    {
        // The pickers are written under signal blockers; their values came from takePickers, so a
        // picker the session did not change keeps its value.
        const QSignalBlocker b1(c.atTimePicker), b2(c.stopTimePicker), b3(c.intervalPicker);
        c.atTimePicker->setDateTime(form.atTimePicker.value);
        c.stopTimePicker->setDateTime(form.stopTimePicker.value);
        c.intervalPicker->setTime(form.intervalPicker.value);
    }
    ShowControl(c.atTimePicker, form.atTimePicker);
    ShowControl(c.stopTimePicker, form.stopTimePicker);
    ShowControl(c.intervalPicker, form.intervalPicker);
    {
        const QSignalBlocker block(c.scanNumberEdit);
        // setValue runs only when the text differs; a text that is no number converts to 0, which
        // the spin box clamps to 1.
        if (c.scanNumberEdit->text() != ToQ(form.scanNumberEdit.text))
            c.scanNumberEdit->setValue(QString::fromStdString(form.scanNumberEdit.text).toInt());
    }
    ShowControl(c.scanNumberEdit, form.scanNumberEdit);
    ShowLabel(c.startButton, form.startButton);
    ShowLabel(c.statusLabel, form.statusLabel);
    ShowLabel(c.stopButton, form.stopButton);
    ShowLabel(c.exportButton, form.exportButton);
    // Export is enabled only when the session allows it and a handler is set.
    c.exportButton->setEnabled(form.exportButton.enabled && exportHandler_ != nullptr);
    ShowLabel(c.exitButton, form.exitButton);

    const ScanGrid& grid = session_.grid();
    // The grid is shown again only when its revision changed; widths come in twips, so 1500 twips
    // give a column of 100 pixels.
    if (grid.revision() != gridModel_->shownRevision()) {
        gridModel_->show(&grid);
        for (int column = 0; column < grid.columns(); ++column)
            c.resultGrid->setColumnWidth(column, grid.columnWidth(column) / kTwipsPerPixel);
    }
}

} // namespace desk::scanner
