/*
 * Builds the record viewer's widgets, lays them out and wires each one to a handler. Each handler
 * runs a RecordViewerLogic call under a wait cursor and then calls showState, which copies the
 * logic's state back into the widgets. The grid is fed through a RecordGridModel owned by the
 * dialog. Exports pick a file through an injected picker, keep the current directory across that
 * choice, and show a delayed, cancellable progress window once the logic reports its first
 * progress. Enter in the range edits is handled here, so it steps between them and searches
 * instead of closing the dialog.
 */
#include "desk/records/dialogs/RecordViewerDialog.h"

#include "desk/app/LanguageText.h"
#include "desk/records/dialogs/RecordGridModel.h"
#include "desk/records/dialogs/SaveFolder.h"
#include "platform/ui/WidgetHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace desk {

namespace {

using ui::WaitCursor;

// Shorthands: qt converts a std::string for a widget, and text fetches a caption by passing its id
// and English wording to GetText.
QString qt(const std::string& text) { return ui::ToQString(text); }
QString text(std::string_view id, std::string_view english) { return qt(GetText(id, english)); }

// Twips of the old grid's column widths, in pixels at 96 dots per inch.
constexpr int pixels(int twips) { return twips * 96 / 1440; }

} // namespace

// Offers CSV files only and turns off Qt's overwrite question, because ExportChosen may add an
// extension and then asks about the name it really writes. An empty result means Cancel and gives
// nullopt; otherwise the chosen path is passed to RememberSaveFolder before it is returned.
std::optional<QString> RecordViewerDialog::StandardSaveNamePicker(QWidget* parent) {
    const QString chosen = QFileDialog::getSaveFileName(parent, text("142", "Output to CSV"), SaveDialogStartFolder(),
                                                        "CSV Files(*.CSV)", nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return std::nullopt;
    RememberSaveFolder(chosen);
    return chosen;
}

// Same flow as the CSV picker, for .xlsx workbooks; ExportChosenToWorkbook asks its own replace
// question for the same reason.
std::optional<QString> RecordViewerDialog::StandardWorkbookNamePicker(QWidget* parent) {
    const QString chosen = QFileDialog::getSaveFileName(parent, text("143", "Output to Excel"), SaveDialogStartFolder(),
                                                        "Excel Workbooks(*.xlsx)", nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return std::nullopt;
    RememberSaveFolder(chosen);
    return chosen;
}

// The pickers are stored so that tests can pass their own. The build steps run in this order
// because the layout and the connections use the widget pointers that buildControls fills in.
RecordViewerDialog::RecordViewerDialog(ui::Prompter& prompter, QWidget* parent, SaveNamePicker picker,
                                       SaveNamePicker workbookPicker)
    : QDialog(parent), logic_(prompter), picker_(std::move(picker)), workbookPicker_(std::move(workbookPicker)) {
    setObjectName("RecordViewerDialog");
    buildControls();
    buildLayout();
    connectControls();
    applyTexts();
}

RecordViewerDialog::~RecordViewerDialog() = default;

void RecordViewerDialog::buildControls() {
    Controls& c = controls_;
    c.recordListLabel = ui::Named<QLabel>(this, "recordListLabel");
    c.recordList = ui::Named<QListWidget>(this, "recordList");
    c.recordList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is made wide enough for a sample label with a two-digit record number and a full
    // start stamp, plus 24 pixels.
    c.recordList->setMinimumWidth(QFontMetrics(c.recordList->font())
                                      .horizontalAdvance("Record 10            ( 24 / 05 / 17 -- 14 : 03 : 09 )") + 24);
    c.refreshButton = ui::Named<QPushButton>(this, "refreshButton");
    c.deleteButton = ui::Named<QPushButton>(this, "deleteButton");
    c.csvButton = ui::Named<QPushButton>(this, "csvButton");
    c.xlsxButton = ui::Named<QPushButton>(this, "xlsxButton");
    c.contentsGroup = ui::Named<QGroupBox>(this, "contentsGroup");
    c.grid = ui::Named<QTableView>(c.contentsGroup, "grid");
    // The model is parented to the dialog, so Qt deletes it with the dialog; model_ only borrows
    // it.
    model_ = new RecordGridModel(this);
    c.grid->setModel(model_);
    // The grid is read-only: no selection and no editing.
    c.grid->setSelectionMode(QAbstractItemView::NoSelection);
    c.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.grid->verticalHeader()->setDefaultSectionSize(20);
    // pixels(550) is 550 * 96 / 1440 = 36 pixels after integer division.
    c.grid->verticalHeader()->setMinimumWidth(pixels(550));
    c.grid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With the same truncation, 1800 twips become 120 pixels and 1300 twips become 86.
    c.grid->horizontalHeader()->resizeSection(0, pixels(1800));
    c.grid->horizontalHeader()->resizeSection(1, pixels(1800));
    c.grid->horizontalHeader()->resizeSection(2, pixels(1300));
    c.grid->horizontalHeader()->setStretchLastSection(true);
    // 550 + 1800 + 1800 + 1300 = 5450 twips, which is 363 pixels, plus 30, so the grid is at least
    // 393 pixels wide.
    c.grid->setMinimumWidth(pixels(550 + 1800 + 1800 + 1300) + 30);
    c.countLabel = ui::Named<QLabel>(c.contentsGroup, "countLabel");
    c.countValue = ui::Named<QLabel>(c.contentsGroup, "countValue");
    c.maxLabel = ui::Named<QLabel>(c.contentsGroup, "maxLabel");
    c.maxValue = ui::Named<QLabel>(c.contentsGroup, "maxValue");
    c.minLabel = ui::Named<QLabel>(c.contentsGroup, "minLabel");
    c.minValue = ui::Named<QLabel>(c.contentsGroup, "minValue");
    c.avgLabel = ui::Named<QLabel>(c.contentsGroup, "avgLabel");
    c.avgValue = ui::Named<QLabel>(c.contentsGroup, "avgValue");
    // The four figures can be selected and copied with the mouse.
    for (QLabel* v : {c.countValue, c.maxValue, c.minValue, c.avgValue}) {
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setMinimumWidth(110);
    }
    c.filterGroup = ui::Named<QGroupBox>(this, "filterGroup");
    c.greaterLabel = ui::Named<QLabel>(c.filterGroup, "greaterLabel");
    c.greaterEdit = ui::Named<QLineEdit>(c.filterGroup, "greaterEdit");
    c.lessLabel = ui::Named<QLabel>(c.filterGroup, "lessLabel");
    c.lessEdit = ui::Named<QLineEdit>(c.filterGroup, "lessEdit");
    c.pageLabel = ui::Named<QLabel>(c.filterGroup, "pageLabel");
    c.pageList = ui::Named<QComboBox>(c.filterGroup, "pageList");
    c.pageList->setMinimumContentsLength(18);
    c.searchButton = ui::Named<QPushButton>(c.filterGroup, "searchButton");
    c.exitButton = ui::Named<QPushButton>(this, "exitButton");
    // Enter never presses a button: the dialog decides what it does.
    for (QPushButton* b : {c.refreshButton, c.deleteButton, c.csvButton, c.xlsxButton, c.searchButton, c.exitButton}) {
        // Both flags are cleared, because QDialog otherwise makes a focused auto-default button
        // the default one.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void RecordViewerDialog::buildLayout() {
    Controls& c = controls_;
    auto* left = new QVBoxLayout;
    left->addWidget(c.recordListLabel);
    // Stretch factor 1 gives the list all spare height in the left column.
    left->addWidget(c.recordList, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(c.refreshButton);
    listButtons->addWidget(c.deleteButton);
    left->addLayout(listButtons);
    auto* exportButtons = new QHBoxLayout;
    exportButtons->addWidget(c.csvButton);
    exportButtons->addWidget(c.xlsxButton);
    left->addLayout(exportButtons);

    auto* filter = new QGridLayout(c.filterGroup);
    filter->addWidget(c.greaterLabel, 0, 0);
    filter->addWidget(c.greaterEdit, 0, 1);
    filter->addWidget(c.lessLabel, 1, 0);
    filter->addWidget(c.lessEdit, 1, 1);
    filter->addWidget(c.searchButton, 2, 1);
    // The page label and the page list each span both columns below the search button.
    filter->addWidget(c.pageLabel, 3, 0, 1, 2);
    filter->addWidget(c.pageList, 4, 0, 1, 2);
    left->addWidget(c.filterGroup);
    left->addWidget(c.exitButton);

    auto* contents = new QVBoxLayout(c.contentsGroup);
    contents->addWidget(c.grid, 1);
    auto* statistics = new QGridLayout;
    statistics->addWidget(c.countLabel, 0, 0);
    statistics->addWidget(c.countValue, 0, 1);
    statistics->addWidget(c.maxLabel, 0, 2);
    statistics->addWidget(c.maxValue, 0, 3);
    statistics->addWidget(c.minLabel, 1, 0);
    statistics->addWidget(c.minValue, 1, 1);
    statistics->addWidget(c.avgLabel, 1, 2);
    statistics->addWidget(c.avgValue, 1, 3);
    contents->addLayout(statistics);

    auto* top = new QHBoxLayout(this);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    // The left column is capped at 420 pixels; the contents group takes all extra width through
    // its stretch factor.
    leftBox->setMaximumWidth(420);
    top->addWidget(leftBox);
    top->addWidget(c.contentsGroup, 1);
    resize(1010, 560);
}

void RecordViewerDialog::connectControls() {
    Controls& c = controls_;
    // currentRowChanged gives -1 when the list is cleared or loses its current row; that value is
    // ignored, so only a real choice reaches the logic.
    connect(c.recordList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) chooseRecord(row);
    });
    // activated fires only on a user's choice, not when showState calls setCurrentIndex.
    connect(c.pageList, &QComboBox::activated, this, [this](int page) { choosePage(page); });
    connect(c.refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(c.deleteButton, &QPushButton::clicked, this, [this] { deleteRecord(); });
    connect(c.csvButton, &QPushButton::clicked, this, [this] { outputToCsv(); });
    connect(c.xlsxButton, &QPushButton::clicked, this, [this] { outputToWorkbook(); });
    connect(c.searchButton, &QPushButton::clicked, this, [this] { search(); });
    // Exit rejects the dialog, the same as the close box.
    connect(c.exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Every caption is fetched again here, and openRun calls this on each showing, so the captions
// follow whatever GetText returns at that time.
void RecordViewerDialog::applyTexts() {
    Controls& c = controls_;
    setWindowTitle(text("11", "View Record"));
    c.recordListLabel->setText(text("130", "Record List"));
    c.refreshButton->setText(text("131", "Refresh"));
    c.deleteButton->setText(text("132", "Delete Record"));
    c.csvButton->setText(text("142", "Output to CSV"));
    c.xlsxButton->setText(text("143", "Output to Excel"));
    c.contentsGroup->setTitle(text("133", "Record Contents"));
    c.countLabel->setText(text("150", "Data Quantity\xEF\xBC\x9A"));
    c.maxLabel->setText(text("134", "MAX\xEF\xBC\x9A"));
    c.minLabel->setText(text("135", "MIN\xEF\xBC\x9A"));
    c.avgLabel->setText(text("136", "AVG\xEF\xBC\x9A"));
    c.filterGroup->setTitle(text("137", "Filter"));
    c.greaterLabel->setText(text("138", "Greater than"));
    c.lessLabel->setText(text("139", "Less than"));
    c.pageLabel->setText(text("140", "Range browsing"));
    c.searchButton->setText(text("141", "Search"));
    c.exitButton->setText(text("95", "Exit"));
}

// The range edits are emptied and the logic reopened, so each showing starts from a fresh record
// list with nothing chosen.
void RecordViewerDialog::openRun() {
    applyTexts();
    controls_.greaterEdit->clear();
    controls_.lessEdit->clear();
    {
        // The wait cursor lasts only while Open runs; the block closes before showState.
        WaitCursor wait;
        logic_.Open();
    }
    showState();
}

int RecordViewerDialog::exec() {
    // openRun comes first so the dialog is filled before the modal loop shows it.
    openRun();
    return QDialog::exec();
}

// Copies the whole logic state into the widgets after every handler. The list's and the page box's
// signals are blocked while they are set, so setting the current row or page does not call
// chooseRecord or choosePage again.
void RecordViewerDialog::showState() {
    Controls& c = controls_;
    const RecordViewerState& s = logic_.state();
    {
        const QSignalBlocker block(c.recordList);
        QStringList labels;
        for (const auto& r : s.records) labels << qt(r.label);
        QStringList shown;
        for (int i = 0; i < c.recordList->count(); ++i) shown << c.recordList->item(i)->text();
        // The list is rebuilt only when its labels differ, so an unchanged list keeps its scroll
        // position.
        if (shown != labels) {
            c.recordList->clear();
            c.recordList->addItems(labels);
        }
        // A selectedRecord of -1 sets no current row, and clearSelection also drops any item still
        // highlighted from before.
        c.recordList->setCurrentRow(s.selectedRecord);
        if (s.selectedRecord < 0) c.recordList->clearSelection();
    }
    c.deleteButton->setEnabled(s.deleteEnabled);
    c.csvButton->setEnabled(s.exportEnabled);
    c.xlsxButton->setEnabled(s.exportEnabled);
    c.searchButton->setEnabled(s.searchEnabled);
    c.greaterEdit->setEnabled(s.filterEditsEnabled);
    c.lessEdit->setEnabled(s.filterEditsEnabled);
    c.countValue->setText(qt(s.statistics.count));
    c.maxValue->setText(qt(s.statistics.maximum));
    c.minValue->setText(qt(s.statistics.minimum));
    c.avgValue->setText(qt(s.statistics.average));
    {
        const QSignalBlocker block(c.pageList);
        QStringList pages;
        for (const auto& p : s.pages) pages << qt(p);
        QStringList shown;
        for (int i = 0; i < c.pageList->count(); ++i) shown << c.pageList->itemText(i);
        if (shown != pages) {
            c.pageList->clear();
            c.pageList->addItems(pages);
        }
        c.pageList->setCurrentIndex(s.selectedPage);
    }
    // The grid gets a copy of the readings, and the view goes back to the top because the rows may
    // come from another page, search or record.
    model_->setReadings(s.grid);
    c.grid->scrollToTop();
}

void RecordViewerDialog::refresh() {
    {
        WaitCursor wait;
        logic_.Refresh();
    }
    showState();
}

void RecordViewerDialog::chooseRecord(int row) {
    {
        WaitCursor wait;
        logic_.ChooseRecord(row);
    }
    showState();
}

void RecordViewerDialog::choosePage(int page) {
    {
        WaitCursor wait;
        logic_.ChoosePage(page);
    }
    showState();
}

void RecordViewerDialog::search() {
    // The logic returns tidied texts for the two edits, or nothing when it refused the bounds;
    // only a returned pair is written back, so refused input stays as typed.
    std::optional<std::pair<std::string, std::string>> rewritten;
    {
        WaitCursor wait;
        rewritten = logic_.Search(controls_.greaterEdit->text().toStdString(), controls_.lessEdit->text().toStdString());
    }
    if (rewritten) {
        controls_.greaterEdit->setText(qt(rewritten->first));
        controls_.lessEdit->setText(qt(rewritten->second));
    }
    showState();
}

void RecordViewerDialog::deleteRecord() {
    // No wait cursor is used here, because DeleteChosen asks a yes/no question first.
    logic_.DeleteChosen();
    showState();
}

namespace {

// Choosing a file may change the current directory; the record folder the
// viewer works in is entered again afterwards.
class CurrentDirectoryKept {
public:
    // A failing current_path leaves path_ empty, and the destructor then changes nothing.
    CurrentDirectoryKept() {
        std::error_code ec;
        path_ = std::filesystem::current_path(ec);
    }
    ~CurrentDirectoryKept() {
        // Errors while restoring are ignored so that the destructor does not throw.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::current_path(path_, ignored);
    }
    CurrentDirectoryKept(const CurrentDirectoryKept&) = delete;
    CurrentDirectoryKept& operator=(const CurrentDirectoryKept&) = delete;

private:
    std::filesystem::path path_;
};

// A progress dialog that shows after half a second; `update` gives false once
// the user cancelled.
class ExportProgress {
public:
    // The dialog is window-modal and appears only if the work lasts past 500 ms; progress is
    // counted in tenths of a percent, from 0 to 1000.
    ExportProgress(QWidget* parent, const char* name, const QString& label) : dialog_(parent) {
        dialog_.setObjectName(name);
        dialog_.setLabelText(label);
        dialog_.setCancelButtonText(text("1031", "Cancel"));  // Qt's own caption stays English
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(500);
        dialog_.setRange(0, 1000);
    }
    // reset hides the dialog before it is destroyed.
    ~ExportProgress() { dialog_.reset(); }
    bool update(std::int64_t done, std::int64_t total) {
        // For example, 250 of 1000 rows gives 250. A total of 0 counts as finished at 1000, and
        // any overrun is capped at 1000.
        dialog_.setValue(total > 0 ? static_cast<int>(std::min<std::int64_t>(done * 1000 / total, 1000)) : 1000);
        // Processing events here lets the window appear and its Cancel button be pressed while the
        // export runs on this thread.
        QApplication::processEvents();
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

} // namespace

void RecordViewerDialog::outputToCsv() {
    // Nothing happens unless a record is chosen.
    if (!logic_.chosenNumber()) return;
    // Declared first, so it is destroyed last and the directory is restored after both the picker
    // and the whole export.
    const CurrentDirectoryKept kept;
    // A missing picker counts as Cancel.
    const std::optional<QString> chosen = picker_ ? picker_(this) : std::nullopt;
    if (!chosen) return;
    // The progress window comes with the first rows written, after any
    // question about replacing the file.
    std::optional<ExportProgress> progress;
    CsvExportHooks hooks;
    // The hook creates the window on its first call and then passes on update's answer; false
    // tells the export to stop.
    hooks.progress = [this, &progress](std::int64_t done, std::int64_t total) {
        if (!progress) progress.emplace(this, "csvProgress", text("142", "Output to CSV"));
        return progress->update(done, total);
    };
    // Declared after the progress window, so the wait cursor is released before that window is
    // destroyed.
    WaitCursor wait;
    logic_.ExportChosen(chosen->toStdString(), hooks);
}

void RecordViewerDialog::outputToWorkbook() {
    // Same steps as outputToCsv, with the workbook picker and the workbook export.
    if (!logic_.chosenNumber()) return;
    const CurrentDirectoryKept kept;
    const std::optional<QString> chosen = workbookPicker_ ? workbookPicker_(this) : std::nullopt;
    if (!chosen) return;
    std::optional<ExportProgress> progress;
    WorkbookExportHooks hooks;
    hooks.progress = [this, &progress](std::int64_t done, std::int64_t total) {
        if (!progress) progress.emplace(this, "xlsxProgress", text("143", "Output to Excel"));
        return progress->update(done, total);
    };
    WaitCursor wait;
    logic_.ExportChosenToWorkbook(chosen->toStdString(), hooks);
}

void RecordViewerDialog::keyPressEvent(QKeyEvent* event) {
    // Any other key, Escape included, keeps QDialog's own handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter moves from "Greater than" to "Less than" and searches from there;
    // it never closes the dialog.
    if (controls_.greaterEdit->hasFocus()) {
        // The text is replaced with what RewriteSearchText makes of it before focus moves to the
        // other edit.
        controls_.greaterEdit->setText(qt(RewriteSearchText(controls_.greaterEdit->text().toStdString())));
        controls_.lessEdit->setFocus();
    } else if (controls_.lessEdit->hasFocus()) {
        search();
    }
    // The event is accepted without reaching QDialog, so Enter never closes the dialog or presses
    // a button, wherever the focus is.
    event->accept();
}

} // namespace desk
