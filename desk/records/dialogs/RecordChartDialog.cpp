/*
 * Builds the "Chart Record" dialog's widgets, lays them out and wires each signal to a handler.
 * Each handler forwards the event to RecordChartLogic and then copies the logic's state back into
 * the widgets, mostly through showState. exec() first runs openRun, which reloads the texts, lets
 * the logic open the record folder and list the records, empties the range edits and hides the
 * progress bar. Colours and image names come from injectable pickers, with Qt dialogs as the
 * standard ones. Widgets set from code have their signals blocked, so the handlers never feed the
 * logic's own values back into it.
 */
#include "desk/records/dialogs/RecordChartDialog.h"

#include "desk/app/LanguageText.h"
#include "desk/app/MeasurementTables.h"
#include "desk/app/NumberText.h"
#include "desk/records/dialogs/SaveFolder.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"
#include "platform/ui/WidgetHelpers.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace desk {

namespace {

using ui::WaitCursor;

QString qt(const std::string& text) { return ui::ToQString(text); }
// Looks up the text for an id, with the English as the fallback, and converts it for Qt.
QString text(std::string_view id, std::string_view english) { return qt(GetText(id, english)); }

} // namespace

// The picker opens on black; a cancelled dialog gives an invalid colour, which becomes nullopt so
// the logic keeps its colour.
std::optional<QColor> RecordChartDialog::StandardColourPicker(QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(Qt::black, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<QString> RecordChartDialog::StandardImageNamePicker(QWidget* parent) {
    // Replacing a file is asked about once the ".png" is added.
    const QString chosen =
        QFileDialog::getSaveFileName(parent, text("157", "Save Image\u2026"), SaveDialogStartFolder(),
                                     "PNG Files(*.png)", nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog gives an empty name; the folder is remembered only for a real choice, so
    // the next dialog starts there.
    if (chosen.isEmpty()) return std::nullopt;
    RememberSaveFolder(chosen);
    return chosen;
}

// Controls are built before they are laid out and connected, and texts and state come last,
// because showState writes into every widget. logic_ is constructed first, so its background
// picture is ready for the first showState.
RecordChartDialog::RecordChartDialog(ui::Prompter& prompter, QWidget* parent, ColourPicker colourPicker,
                                     SaveNamePicker imagePicker)
    : QDialog(parent), logic_(prompter), colourPicker_(std::move(colourPicker)),
      imagePicker_(std::move(imagePicker)) {
    setObjectName("RecordChartDialog");
    buildControls();
    buildLayout();
    connectControls();
    applyTexts();
    showState();
}

void RecordChartDialog::buildControls() {
    Controls& c = controls_;
    // Setting widgets are created with the group as parent, the rest with the dialog, matching the
    // layouts they go into.
    c.settingGroup = ui::Named<QGroupBox>(this, "settingGroup");
    QWidget* g = c.settingGroup;
    c.recordList = ui::Named<QComboBox>(g, "recordList");
    c.recordList->setMinimumContentsLength(34);
    c.countLabel = ui::Named<QLabel>(g, "countLabel");
    c.countValue = ui::Named<QLabel>(g, "countValue");
    c.colourLabel = ui::Named<QLabel>(g, "colourLabel");
    c.colourSquare = ui::Named<QLabel>(g, "colourSquare");
    c.colourSquare->setFixedSize(24, 18);
    c.colourButton = ui::Named<QPushButton>(g, "colourButton");
    c.divisionLabel = ui::Named<QLabel>(g, "divisionLabel");
    c.divisionList = ui::Named<QComboBox>(g, "divisionList");
    // Rows 0 through kLastDivisionRow are added in order, so a list index is the same as a
    // DivisionTable row and as state.divisionRow.
    for (int row = 0; row <= kLastDivisionRow; ++row)
        c.divisionList->addItem(QString::fromUtf8(DivisionTable[row].label.data(),
                                                  static_cast<qsizetype>(DivisionTable[row].label.size())));
    c.allRadio = ui::Named<QRadioButton>(g, "allRadio");
    c.rangeRadio = ui::Named<QRadioButton>(g, "rangeRadio");
    c.fromEdit = ui::Named<QLineEdit>(g, "fromEdit");
    c.toLabel = ui::Named<QLabel>(g, "toLabel");
    c.toEdit = ui::Named<QLineEdit>(g, "toEdit");
    c.afterLabel = ui::Named<QLabel>(g, "afterLabel");
    for (QLineEdit* e : {c.fromEdit, c.toEdit}) e->setMaximumWidth(90);
    c.drawButton = ui::Named<QPushButton>(this, "drawButton");
    c.secondDrawButton = ui::Named<QPushButton>(this, "secondDrawButton");
    c.clearButton = ui::Named<QPushButton>(this, "clearButton");
    c.saveImageButton = ui::Named<QPushButton>(this, "saveImageButton");
    c.plot = ui::Named<QLabel>(this, "plot");
    c.plot->setFixedSize(kPlotWidth, kPlotHeight);
    c.slider = ui::Named<QSlider>(this, "slider");
    c.slider->setOrientation(Qt::Horizontal);
    c.slider->setTickPosition(QSlider::NoTicks);
    // Empty range until a drawing gives the logic a slider maximum.
    c.slider->setRange(0, 0);
    c.slider->setFixedWidth(kPlotWidth);
    c.progress = ui::Named<QProgressBar>(this, "progress");
    c.progress->setFixedWidth(kPlotWidth);
    c.dateLabel = ui::Named<QLabel>(this, "dateLabel");
    c.valueLabel = ui::Named<QLabel>(this, "valueLabel");
    c.numberLabel = ui::Named<QLabel>(this, "numberLabel");
    c.exitButton = ui::Named<QPushButton>(this, "exitButton");
    for (QPushButton* b : {c.colourButton, c.drawButton, c.secondDrawButton, c.clearButton, c.saveImageButton,
                           c.exitButton}) {
        // With no default or auto-default button, Return never clicks a button; keyPressEvent
        // handles it instead.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// Settings grid, Draw and Clear rows, marker labels and Exit go in the left column; the plot, its
// slider and the progress bar go in the right.
void RecordChartDialog::buildLayout() {
    Controls& c = controls_;
    auto* setting = new QGridLayout(c.settingGroup);
    setting->addWidget(c.recordList, 0, 0, 1, 4);
    setting->addWidget(c.countLabel, 1, 0);
    setting->addWidget(c.countValue, 1, 1, 1, 3);
    setting->addWidget(c.colourLabel, 2, 0);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(c.colourSquare);
    colourRow->addWidget(c.colourButton);
    colourRow->addStretch();
    setting->addLayout(colourRow, 2, 1, 1, 3);
    setting->addWidget(c.divisionLabel, 3, 0);
    setting->addWidget(c.divisionList, 3, 1, 1, 3);
    setting->addWidget(c.allRadio, 4, 0, 1, 4);
    setting->addWidget(c.rangeRadio, 5, 0, 1, 4);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(c.fromEdit);
    rangeRow->addWidget(c.toLabel);
    rangeRow->addWidget(c.toEdit);
    rangeRow->addWidget(c.afterLabel);
    rangeRow->addStretch();
    setting->addLayout(rangeRow, 6, 0, 1, 4);

    auto* left = new QVBoxLayout;
    left->addWidget(c.settingGroup);
    auto* drawRow = new QHBoxLayout;
    drawRow->addWidget(c.drawButton);
    drawRow->addWidget(c.secondDrawButton);
    left->addLayout(drawRow);
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(c.clearButton);
    clearRow->addWidget(c.saveImageButton);
    left->addLayout(clearRow);
    auto* marker = new QGridLayout;
    marker->addWidget(c.numberLabel, 0, 0);
    marker->addWidget(c.valueLabel, 1, 0);
    marker->addWidget(c.dateLabel, 2, 0);
    // Room for the marked reading from the start, so that the window does not
    // grow and move its Exit button when the first mark is set.
    for (QLabel* line : {c.numberLabel, c.valueLabel, c.dateLabel}) line->setMinimumHeight(line->fontMetrics().height());
    left->addLayout(marker);
    left->addStretch();
    left->addWidget(c.exitButton);

    auto* right = new QVBoxLayout;
    right->addWidget(c.plot);
    right->addWidget(c.slider);
    right->addWidget(c.progress);
    right->addStretch();

    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);
}

void RecordChartDialog::connectControls() {
    Controls& c = controls_;
    // activated fires only on user choice, so indexes set from code do not re-enter chooseRecord
    // or chooseDivision.
    connect(c.recordList, &QComboBox::activated, this, [this](int i) { chooseRecord(i); });
    connect(c.divisionList, &QComboBox::activated, this, [this](int row) { chooseDivision(row); });
    connect(c.colourButton, &QPushButton::clicked, this, [this] { changeColour(); });
    // Only allRadio is connected. The two radios are exclusive, so checking rangeRadio also
    // toggles allRadio off, and that arrives here as Range.
    connect(c.allRadio, &QRadioButton::toggled, this, [this](bool all) {
        logic_.ChooseMode(all ? ChartMode::All : ChartMode::Range);
        controls_.fromEdit->setEnabled(!all);
        controls_.toEdit->setEnabled(!all);
    });
    connect(c.drawButton, &QPushButton::clicked, this, [this] { draw(ReadingColumn::Value); });
    connect(c.secondDrawButton, &QPushButton::clicked, this, [this] { draw(ReadingColumn::SecondValue); });
    connect(c.clearButton, &QPushButton::clicked, this, [this] { clear(); });
    connect(c.saveImageButton, &QPushButton::clicked, this, [this] { saveImage(); });
    connect(c.slider, &QSlider::valueChanged, this, [this](int p) { moveSlider(p); });
    // Exit goes through reject(), which clears the plot before closing.
    connect(c.exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void RecordChartDialog::applyTexts() {
    Controls& c = controls_;
    setWindowTitle(text("12", "Chart Record"));
    c.settingGroup->setTitle(text("85", "Setting"));
    c.countLabel->setText(text("150", "Data Quantity\xEF\xBC\x9A"));
    c.colourLabel->setText(text("123", "Color Print"));
    c.colourButton->setText(text("124", "Change Color"));
    c.divisionLabel->setText(text("51", "Division"));
    c.allRadio->setText(text("153", "Drawing with all"));
    c.rangeRadio->setText(text("154", "Drawing data from"));
    c.toLabel->setText(text("155", "to"));
    c.afterLabel->setText(text("156", ""));
    c.drawButton->setText(text("151", "Draw"));
    // The second-values button reuses the Draw text with "2ND" in front.
    c.secondDrawButton->setText("2ND" + text("151", "Draw"));
    c.clearButton->setText(text("152", "Clear"));
    c.saveImageButton->setText(QString::fromStdString(GetText("157", "Save Image\u2026")));
    c.exitButton->setText(text("09", "Exit"));
}

// Rebuilds the list with its signals blocked and leaves nothing selected. The placeholder then
// shows the logic's prompt: "No records were found." or "Please select a record."
void RecordChartDialog::showRecords() {
    const RecordChartState& state = logic_.state();
    QComboBox* list = controls_.recordList;
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& label : state.records) list->addItem(qt(label));
    list->setCurrentIndex(-1);
    list->setPlaceholderText(qt(state.recordPrompt));
}

// Copies the logic's state into the controls; the slider and the lists are
// set without telling their own handlers.
void RecordChartDialog::showState() {
    Controls& c = controls_;
    const RecordChartState& state = logic_.state();
    c.countValue->setText(qt(state.countText));
    c.drawButton->setEnabled(state.drawEnabled);
    c.secondDrawButton->setEnabled(state.secondDrawEnabled);
    {
        const QSignalBlocker blockAll(c.allRadio), blockRange(c.rangeRadio);
        (state.mode == ChartMode::All ? c.allRadio : c.rangeRadio)->setChecked(true);
    }
    c.fromEdit->setEnabled(state.mode == ChartMode::Range);
    c.toEdit->setEnabled(state.mode == ChartMode::Range);
    // The division is written only when it differs, and with signals blocked.
    if (c.divisionList->currentIndex() != state.divisionRow) {
        const QSignalBlocker block(c.divisionList);
        c.divisionList->setCurrentIndex(state.divisionRow);
    }
    {
        const QSignalBlocker block(c.slider);
        // QSlider takes int while the state holds 64-bit values, so both the maximum and the
        // position are capped at INT32_MAX.
        c.slider->setRange(0, static_cast<int>(std::min<std::int64_t>(state.sliderMaximum, INT32_MAX)));
        c.slider->setValue(static_cast<int>(std::min<std::int64_t>(state.sliderPosition, INT32_MAX)));
    }
    c.numberLabel->setText(qt(state.marker.number));
    c.valueLabel->setText(qt(state.marker.value));
    c.dateLabel->setText(qt(state.marker.date));
    // Colour square and plot are repainted on every state copy.
    showColour();
    showPlot();
}

// logic_.Open() resets the logic's state, so it must run before showRecords and showState read
// that state. The range edits are emptied on every opening.
void RecordChartDialog::openRun() {
    Controls& c = controls_;
    applyTexts();
    c.clearButton->setEnabled(true);
    logic_.Open();
    showRecords();
    c.fromEdit->clear();
    c.toEdit->clear();
    c.progress->hide();
    showState();
}

// Every opening re-reads the folder and the records through openRun before the modal loop starts.
int RecordChartDialog::exec() {
    openRun();
    return QDialog::exec();
}

// The plot shows the logic's current image, which is the kept drawings plus any marker.
void RecordChartDialog::showPlot() { controls_.plot->setPixmap(QPixmap::fromImage(logic_.state().shown)); }

void RecordChartDialog::showColour() {
    QPixmap square(controls_.colourSquare->size());
    square.fill(logic_.state().colour);
    controls_.colourSquare->setPixmap(square);
}

// Tests call this with an index directly, so the combo is moved to match, with signals blocked to
// avoid a second call. The item's label is passed on, and the logic reads the record number from
// it.
void RecordChartDialog::chooseRecord(int index) {
    QComboBox* list = controls_.recordList;
    if (list->currentIndex() != index) {
        const QSignalBlocker block(list);
        list->setCurrentIndex(index);
    }
    // A wait cursor is shown while the record is opened and its readings are counted.
    WaitCursor wait;
    logic_.ChooseRecord(list->itemText(index).toStdString());
    showState();
}

void RecordChartDialog::chooseDivision(int row) {
    logic_.ChooseDivision(row);
    showState();
}

void RecordChartDialog::changeColour() {
    if (colourPicker_) {
        // With no picker, or a cancelled one, the colour stays as it was.
        if (auto chosen = colourPicker_(this)) logic_.ChooseColour(*chosen);
    }
    showColour();
    showPlot();
}

// Clear is disabled while drawing. The hooks capture the controls by reference and are used only
// during the Draw call. begin gets the number of readings to draw, and advance gets how many are
// done, both capped at INT32_MAX for the bar.
void RecordChartDialog::draw(ReadingColumn column) {
    Controls& c = controls_;
    WaitCursor wait;
    c.clearButton->setEnabled(false);
    c.progress->show();
    ChartProgressHooks progress;
    progress.begin = [&c](std::int64_t maximum) {
        c.progress->setRange(0, static_cast<int>(std::min<std::int64_t>(maximum, INT32_MAX)));
        c.progress->setValue(0);
    };
    progress.advance = [&c](std::int64_t done) {
        c.progress->setValue(static_cast<int>(std::min<std::int64_t>(done, INT32_MAX)));
        // Paints the progress; input waits until the drawing is done.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The range edits' raw text goes to the logic, which checks it only in Range mode.
    logic_.Draw(column, c.fromEdit->text().toStdString(), c.toEdit->text().toStdString(), progress);
    c.clearButton->setEnabled(true);
    c.progress->hide();
    // showState picks up the new slider range and the marker the logic set at reading 0.
    showState();
}

// Only the plot is refreshed; the slider and marker labels keep their values. The logic is no
// longer drawn, so later slider moves mark nothing.
void RecordChartDialog::clear() {
    logic_.Clear();
    showPlot();
}

void RecordChartDialog::saveImage() {
    if (!imagePicker_) return;
    // Nothing happens without a picker or when the picker is cancelled.
    if (const std::optional<QString> chosen = imagePicker_(this)) logic_.SaveImage(chosen->toStdString());
}

// showState sets the slider with its signals blocked, so this does not loop back into moveSlider.
void RecordChartDialog::moveSlider(int position) {
    logic_.MoveSlider(position);
    showState();
}

void RecordChartDialog::keyPressEvent(QKeyEvent* event) {
    // Other keys, Escape among them, keep QDialog's handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter tidies the range edits and never closes the dialog.
    Controls& c = controls_;
    // The edit's text is replaced by the logic's tidied whole number, for example 12.7 becomes
    // "12" and unreadable text becomes "0". Leaving the from edit moves focus to the to edit.
    auto tidy = [](QLineEdit* edit) { edit->setText(qt(RecordChartLogic::TidyRangeText(edit->text().toStdString()))); };
    if (c.fromEdit->hasFocus()) {
        tidy(c.fromEdit);
        c.toEdit->setFocus();
    } else if (c.toEdit->hasFocus()) {
        tidy(c.toEdit);
    }
    event->accept();
}

// Runs for the Exit button as well as for Escape and closing the window.
void RecordChartDialog::reject() {
    // The next opening starts from an empty plot.
    logic_.Clear();
    showPlot();
    QDialog::reject();
}

} // namespace desk
