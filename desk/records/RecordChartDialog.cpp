/*
 * Charts one column of a stored record onto a fixed-size picture. exec() resets the dialog through
 * openRun and lists the records of the chosen folder. Choosing a record opens it, counts its
 * readings and learns its positions. Draw paints the chosen span onto kept_, which builds up
 * drawings until Clear or closing. shown_ is kept_ plus the slider's marker, rebuilt from kept_ on
 * each slider move, and is what the plot shows. Colour and image name come from picker functions
 * passed in, so either can be replaced.
 */
#include "desk/records/RecordChartDialog.h"

#include "desk/app/LanguageText.h"
#include "desk/app/MeasurementTables.h"
#include "desk/app/NumberText.h"
#include "desk/records/RecordFolder.h"
#include "desk/records/RecordLabels.h"
#include "desk/records/RecordNames.h"
#include "desk/records/RecordSchema.h"
#include "desk/records/SaveFolder.h"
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

namespace desk {

namespace {

using ui::WaitCursor;

QString qt(const std::string& text) { return ui::ToQString(text); }
// Looks up a translated text by its id, with the English given as the fallback.
QString text(std::string_view id, std::string_view english) { return qt(GetText(id, english)); }

using ui::PromptIcon;

} // namespace

std::optional<QColor> RecordChartDialog::StandardColourPicker(QWidget* parent) {
    // Opens on black; cancelling gives an invalid colour, which becomes nullopt and leaves the
    // current colour unchanged.
    const QColor chosen = QColorDialog::getColor(Qt::black, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<QString> RecordChartDialog::StandardImageNamePicker(QWidget* parent) {
    // The save dialog opens in the remembered save folder, and an empty name means the user
    // cancelled.
    const QString chosen = QFileDialog::getSaveFileName(parent, QString(), SaveDialogStartFolder(), "PNG Files(*.png)");
    if (chosen.isEmpty()) return std::nullopt;
    RememberSaveFolder(chosen);
    // The extension check ignores case: "plot.PNG" is kept as it is, and "plot" becomes
    // "plot.png".
    return chosen.endsWith(".png", Qt::CaseInsensitive) ? chosen : chosen + ".png";
}

RecordChartDialog::RecordChartDialog(ui::Prompter& prompter, QWidget* parent, ColourPicker colourPicker,
                                     SaveNamePicker imagePicker)
    : QDialog(parent), prompter_(prompter), colourPicker_(std::move(colourPicker)),
      imagePicker_(std::move(imagePicker)) {
    setObjectName("RecordChartDialog");
    // Widgets must exist before layout, connections and texts use them, and kept_ must hold a
    // background before showPlot draws it.
    buildControls();
    buildLayout();
    connectControls();
    applyTexts();
    kept_ = ChartBackground();
    shown_ = kept_;
    showPlot();
    showColour();
}

void RecordChartDialog::buildControls() {
    Controls& c = controls_;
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
    // List rows follow the DivisionTable rows, so a chosen row indexes the table directly in
    // chooseDivision.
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
    // The slider has a single position until a drawing sets its range.
    c.slider->setRange(0, 0);
    c.slider->setFixedWidth(kPlotWidth);
    c.progress = ui::Named<QProgressBar>(this, "progress");
    c.progress->setFixedWidth(kPlotWidth);
    c.dateLabel = ui::Named<QLabel>(this, "dateLabel");
    c.valueLabel = ui::Named<QLabel>(this, "valueLabel");
    c.numberLabel = ui::Named<QLabel>(this, "numberLabel");
    c.exitButton = ui::Named<QPushButton>(this, "exitButton");
    // With auto-default and default off, no button becomes the dialog's default for Enter, which
    // keyPressEvent handles instead.
    for (QPushButton* b : {c.colourButton, c.drawButton, c.secondDrawButton, c.clearButton, c.saveImageButton,
                           c.exitButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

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
    // activated fires only on a user choice, so setCurrentIndex in code does not call chooseRecord
    // again.
    connect(c.recordList, &QComboBox::activated, this, [this](int i) { chooseRecord(i); });
    connect(c.divisionList, &QComboBox::activated, this, [this](int row) { chooseDivision(row); });
    connect(c.colourButton, &QPushButton::clicked, this, [this] { changeColour(); });
    // Choosing "all" disables the range edits; choosing a range enables them.
    connect(c.allRadio, &QRadioButton::toggled, this, [this](bool all) {
        controls_.fromEdit->setEnabled(!all);
        controls_.toEdit->setEnabled(!all);
    });
    connect(c.drawButton, &QPushButton::clicked, this, [this] { draw(ReadingColumn::Value); });
    connect(c.secondDrawButton, &QPushButton::clicked, this, [this] { draw(ReadingColumn::SecondValue); });
    connect(c.clearButton, &QPushButton::clicked, this, [this] { clear(); });
    connect(c.saveImageButton, &QPushButton::clicked, this, [this] { saveImage(); });
    connect(c.slider, &QSlider::valueChanged, this, [this](int p) { moveSlider(p); });
    // Exit goes through the overridden reject, which also resets the picture.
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
    c.secondDrawButton->setText("2ND" + text("151", "Draw"));
    c.clearButton->setText(text("152", "Clear"));
    c.saveImageButton->setText(QString::fromStdString(GetText("157", "Save Image\u2026")));
    c.exitButton->setText(text("09", "Exit"));
}

void RecordChartDialog::listRecords() {
    Controls& c = controls_;
    // The blocker keeps clear() and the refill from emitting list signals.
    const QSignalBlocker block(c.recordList);
    c.recordList->clear();
    if (!folder_.empty()) {
        const RecordListing listing = ListStartedRecords(folder_);
        for (const auto& r : listing.records) c.recordList->addItem(qt(r.label));
        // Each problem found while listing is shown as a warning; the records that were found are
        // still listed.
        for (const std::string& p : listing.problems) prompter_.tell(p, {}, PromptIcon::Warning);
    }
    // No record is selected at first, and the placeholder text says whether any were found.
    c.recordList->setCurrentIndex(-1);
    c.recordList->setPlaceholderText(c.recordList->count() > 0 ? text("1013", "Please select a record.")
                                                               : text("1024", "No records were found."));
}

void RecordChartDialog::openRun() {
    Controls& c = controls_;
    applyTexts();
    // Both Draw buttons stay off until a record is chosen.
    c.secondDrawButton->setEnabled(false);
    c.drawButton->setEnabled(false);
    c.clearButton->setEnabled(true);
    auto folder = RecordFolder(prompter_, record_caption::kChartOpening);
    // With no folder, folder_ is empty and the list is left empty.
    folder_ = folder ? *folder : std::string();
    listRecords();
    recordNumber_ = 0;
    readingCount_ = 0;
    c.countValue->setText(QString());
    c.allRadio->setChecked(true);
    c.fromEdit->setEnabled(false);
    c.toEdit->setEnabled(false);
    c.fromEdit->clear();
    c.toEdit->clear();
    for (QLabel* l : {c.dateLabel, c.valueLabel, c.numberLabel}) l->clear();
    c.divisionList->setCurrentIndex(kDefaultDivisionRow);
    // factor_ is set here as well, because setCurrentIndex does not emit activated and so does not
    // call chooseDivision.
    factor_ = DivisionTable[kDefaultDivisionRow].factor;
    colour_ = kChartLineColour;
    drawn_ = false;
    kept_ = ChartBackground();
    shown_ = kept_;
    {
        // Blocked so that resetting the range does not call moveSlider.
        const QSignalBlocker block(c.slider);
        c.slider->setRange(0, 0);
    }
    c.progress->hide();
    showPlot();
    showColour();
}

int RecordChartDialog::exec() {
    // Each opening starts fresh, with folder, record, range, colour and picture all reset.
    openRun();
    return QDialog::exec();
}

void RecordChartDialog::showPlot() { controls_.plot->setPixmap(QPixmap::fromImage(shown_)); }

void RecordChartDialog::showColour() {
    QPixmap square(controls_.colourSquare->size());
    square.fill(colour_);
    controls_.colourSquare->setPixmap(square);
}

void RecordChartDialog::chooseRecord(int index) {
    Controls& c = controls_;
    // When RecordFolder gives no folder, the choice is ignored and the earlier state stays.
    auto folder = RecordFolder(prompter_, record_caption::kChartDrawing);
    if (!folder) return;
    folder_ = *folder;
    // The record number is parsed from the list entry's text; an entry without a number changes
    // nothing.
    const auto number = ParseRecordNumber(c.recordList->itemText(index).toStdString());
    if (!number) return;
    if (c.recordList->currentIndex() != index) {
        const QSignalBlocker block(c.recordList);
        c.recordList->setCurrentIndex(index);
    }
    WaitCursor wait;
    recordNumber_ = *number;
    const std::string path = RecordFilePath(folder_, *number);
    // When the file is missing, Draw is still enabled, but the count and 2ND Draw stay as they
    // were; draw() then returns without drawing.
    if (RecordExists(path)) {
        db::Connection record;
        if (RecordOutcome opened = OpenRecordForReading(record, path); !opened.ok()) {
            prompter_.tell(opened.error, {}, PromptIcon::Error);
            return;
        }
        auto counts = CountReadingsAndRows(record);
        // Positions are learned only when counting succeeded; otherwise the counting error is
        // reported.
        RecordOutcome learned = counts.ok() ? positions_.Learn(record, counts.value.rows) : RecordOutcome{counts.error};
        if (!learned.ok()) {
            prompter_.tell("Record " + std::to_string(*number) + ": " + learned.error, {}, PromptIcon::Error);
            return;
        }
        readingCount_ = counts.value.readings;
        c.countValue->setText(QString::number(readingCount_));
        // 2ND Draw is enabled only after the record opened and its positions were learned.
        c.secondDrawButton->setEnabled(true);
    }
    c.drawButton->setEnabled(true);
}

void RecordChartDialog::chooseDivision(int row) {
    // The factor comes straight from the chosen table row; the list is synced without emitting
    // signals again.
    factor_ = DivisionTable[row].factor;
    if (controls_.divisionList->currentIndex() != row) {
        const QSignalBlocker block(controls_.divisionList);
        controls_.divisionList->setCurrentIndex(row);
    }
}

void RecordChartDialog::changeColour() {
    // Without a picker, the call only repaints the square and the plot.
    if (colourPicker_) {
        if (auto chosen = colourPicker_(this)) colour_ = *chosen;
    }
    showColour();
    showPlot();
}

void RecordChartDialog::draw(ReadingColumn column) {
    Controls& c = controls_;
    WaitCursor wait;
    c.clearButton->setEnabled(false);
    c.progress->show();
    // Finish runs on every return below, so Clear is enabled again and the progress bar hidden
    // even when drawing stops early.
    struct Finish {
        Controls& c;
        ~Finish() {
            c.clearButton->setEnabled(true);
            c.progress->hide();
        }
    } finish{c};

    auto folder = RecordFolder(prompter_, record_caption::kChartDrawing);
    if (!folder) return;
    folder_ = *folder;
    drawn_ = false;
    // By default the span covers all readings: 500 readings give 0–499, not as a range.
    ChartSpan span{0, readingCount_ - 1, false};
    if (c.rangeRadio->isChecked()) {
        // The range edits are checked only when "Drawing data from" is chosen; CheckChartRange
        // fills in the span.
        switch (CheckChartRange(c.fromEdit->text().toStdString(), c.toEdit->text().toStdString(), readingCount_,
                                &span)) {
        case ChartRangeProblem::None:
            break;
        case ChartRangeProblem::NotValid:
            prompter_.tell("The value is error ! Please re-enter.", {}, PromptIcon::Error);
            return;
        case ChartRangeProblem::OverRange:
            prompter_.tell(GetText("1027", "Over-range! Please re-enter."), "ERROR", PromptIcon::Error);
            return;
        }
    }
    const std::string path = RecordFilePath(folder_, recordNumber_);
    // With no record chosen, or its file gone, the call returns without a message.
    if (recordNumber_ == 0 || !RecordExists(path)) return;
    if (readingCount_ == 0) {
        prompter_.tell(GetText("1020", "No data in file"), {}, PromptIcon::Warning);
        return;
    }
    db::Connection record;
    if (RecordOutcome opened = OpenRecordForReading(record, path); !opened.ok()) {
        prompter_.tell(opened.error, {}, PromptIcon::Error);
        return;
    }
    {
        const QSignalBlocker block(c.slider);
        // The slider gets one position per step of the span, starting at 0, without calling
        // moveSlider.
        c.slider->setRange(0, static_cast<int>(span.span));
        c.slider->setValue(0);
    }
    // The progress maximum is span + 1, capped at INT32_MAX.
    c.progress->setRange(0, static_cast<int>(std::min<std::int64_t>(span.span + 1, INT32_MAX)));
    c.progress->setValue(0);
    ChartDrawHooks hooks;
    // Progress updates every 10000 readings for a range and every 20000 for a whole record.
    hooks.progressEvery = span.range ? 10000 : 20000;
    hooks.progress = [&c](std::int64_t done) {
        c.progress->setValue(static_cast<int>(std::min<std::int64_t>(done, INT32_MAX)));
        // Paints the progress; input waits until the drawing is done.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Drawing goes onto a copy of kept_, so a failed draw leaves the plot untouched and later
    // draws overlay earlier ones.
    QImage picture = kept_;
    // A span of 0 draws nothing but still counts as drawn.
    if (span.span > 0) {
        const ChartDrawReport report =
            DrawRecordChart(record, positions_, span, factor_, {ChartSeries{column, colour_}}, picture, hooks);
        if (report.end == ChartDrawReport::End::Failed) {
            prompter_.tell("Record " + std::to_string(recordNumber_) + ": " + report.error, {}, PromptIcon::Error);
            return;
        }
    }
    kept_ = picture;
    shown_ = kept_;
    // The span, column and factor are kept so that slider markers use the drawing's settings, not
    // the current controls.
    drawnSpan_ = span;
    drawnColumn_ = column;
    drawnFactor_ = factor_;
    drawn_ = true;
    showPlot();
}

void RecordChartDialog::clear() {
    // Only the picture is reset; the slider range stays, and moveSlider does nothing while drawn_
    // is false.
    kept_ = ChartBackground();
    shown_ = kept_;
    drawn_ = false;
    showPlot();
}

void RecordChartDialog::saveImage() {
    if (!imagePicker_) return;
    const std::optional<QString> chosen = imagePicker_(this);
    if (!chosen) return;
    // Saves kept_, so the slider's marker is not in the image.
    if (!kept_.save(*chosen, "PNG"))
        prompter_.tell("Cannot write the picture " + chosen->toStdString() + ".", "Error", PromptIcon::Error);
}

void RecordChartDialog::moveSlider(int position) {
    // Before the first drawing, and after Clear, slider moves do nothing.
    if (!drawn_) return;
    // Restarting from kept_ leaves only one marker on the plot.
    shown_ = kept_;
    const std::string path = RecordFilePath(folder_, recordNumber_);
    db::Connection record;
    // When the record cannot be opened, the plot shows without a marker and the labels keep their
    // old texts.
    if (recordNumber_ != 0 && RecordExists(path) && OpenRecordForReading(record, path).ok()) {
        // The record chosen now is read, as the slider always did; the span
        // and the start are those of the drawing.
        auto marker = ReadChartMarker(record, positions_, drawnSpan_, drawnColumn_, drawnFactor_, position);
        if (marker.ok() && marker.value) {
            controls_.numberLabel->setText(qt(marker.value->number));
            controls_.valueLabel->setText(qt(marker.value->value));
            controls_.dateLabel->setText(qt(marker.value->date));
            DrawChartMarker(shown_, marker.value->box);
        }
    }
    showPlot();
}

void RecordChartDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter tidies the range edits and never closes the dialog.
    Controls& c = controls_;
    auto rewrite = [](QLineEdit* edit) {
        const double v = TextToNumber(edit->text().toStdString());
        // Truncated and clamped to the int range: "12.7" becomes 12, and "1e12" becomes
        // 2147483647.
        const double clamped = std::clamp(std::trunc(v), -2147483648.0, 2147483647.0);
        edit->setText(QString::number(static_cast<long long>(clamped)));
    };
    if (c.fromEdit->hasFocus()) {
        rewrite(c.fromEdit);
        // Enter in the "from" edit moves on to the "to" edit.
        c.toEdit->setFocus();
    } else if (c.toEdit->hasFocus()) {
        rewrite(c.toEdit);
    }
    // Accepted here and not passed to QDialog, so Enter never closes the dialog.
    event->accept();
}

void RecordChartDialog::reject() {
    // The next opening starts from an empty plot.
    kept_ = ChartBackground();
    shown_ = kept_;
    drawn_ = false;
    showPlot();
    QDialog::reject();
}

} // namespace desk
