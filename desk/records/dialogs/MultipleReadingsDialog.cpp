/*
 * Builds the multiple-readings window around a MultipleReadingsLogic that holds all state and does
 * the work. The window forwards clicks and edits to the logic, then redraws from logic_.state() in
 * showState. exec first runs openRun, which sets the texts and lets the logic find meters and
 * slots. During Run Start the logic calls back into the window between readings, so events, Run
 * Stop among them, are handled while runStart has not yet returned.
 */
#include "desk/records/dialogs/MultipleReadingsDialog.h"

#include "desk/app/LanguageText.h"
#include "platform/ui/WidgetHelpers.h"
#include "platform/ui/WindowWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace desk {

namespace {

QString qt(const std::string& text) { return ui::ToQString(text); }
// Fetches the language text for an id, given its English form, through GetText.
QString text(std::string_view id, std::string_view english) { return qt(GetText(id, english)); }

} // namespace

MultipleReadingsDialog::MultipleReadingsDialog(ui::Prompter& prompter, QWidget* parent, LinkOptions options)
    : QDialog(parent), logic_(prompter, std::move(options)) {
    setObjectName("MultipleReadingsDialog");
    Controls& c = controls_;
    c.meterList = ui::Named<QListWidget>(this, "meterList");
    c.refreshButton = ui::Named<QPushButton>(this, "refreshButton");
    c.countLabel = ui::Named<QLabel>(this, "countLabel");
    c.countEdit = ui::Named<QLineEdit>(this, "countEdit");
    // Typing is kept to whole numbers from 0 to 99999; CountEdited checks the logic's own range
    // again.
    c.countEdit->setValidator(new QIntValidator(0, 99999, c.countEdit));
    c.slotLabel = ui::Named<QLabel>(this, "slotLabel");
    c.slotList = ui::Named<QComboBox>(this, "slotList");
    c.slotList->setMinimumContentsLength(36);
    c.startButton = ui::Named<QPushButton>(this, "startButton");
    c.stopButton = ui::Named<QPushButton>(this, "stopButton");
    c.exitButton = ui::Named<QPushButton>(this, "exitButton");
    c.progress = ui::Named<QProgressBar>(this, "progress");
    // Auto-default is off, so Return in the count field presses no button.
    for (QPushButton* b : {c.startButton, c.stopButton, c.exitButton, c.refreshButton}) b->setAutoDefault(false);
    // Clicked while a reading is waited for, they act as soon as it ends.
    ui::MarkAsStopRequest(c.stopButton);
    ui::MarkAsStopRequest(c.exitButton);

    auto* form = new QGridLayout;
    form->addWidget(c.countLabel, 0, 0);
    form->addWidget(c.countEdit, 0, 1);
    form->addWidget(c.slotLabel, 1, 0);
    form->addWidget(c.slotList, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c.startButton);
    buttons->addWidget(c.stopButton);
    buttons->addStretch();
    buttons->addWidget(c.exitButton);
    auto* meters = new QHBoxLayout;
    meters->addWidget(c.meterList, 1);
    meters->addWidget(c.refreshButton, 0, Qt::AlignTop);
    auto* top = new QVBoxLayout(this);
    top->addLayout(meters);
    top->addLayout(form);
    top->addWidget(c.progress);
    top->addLayout(buttons);
    c.meterList->setMinimumHeight(90);
    resize(480, 300);

    connect(c.startButton, &QPushButton::clicked, this, [this] { runStart(); });
    connect(c.stopButton, &QPushButton::clicked, this, [this] { runStop(); });
    connect(c.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(c.refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    // showState redraws from the logic's selection, so a refused row is put back: with one meter
    // and one silent instrument listed, clicking row 1 leaves row 0 current.
    connect(c.meterList, &QListWidget::currentRowChanged, this, [this](int row) {
        logic_.SelectMeter(row);
        // A line that is no meter does not take the selection.
        if (row != logic_.state().selectedMeter) showState();
    });
    connect(c.slotList, &QComboBox::activated, this, [this](int i) { logic_.SelectSlot(i); });
    // textEdited fires only for the user's typing, so the setText below does not call this again;
    // "007" is shown as "7", and a rejected entry goes back to the last good count.
    connect(c.countEdit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString shown = qt(logic_.CountEdited(typed.toStdString()));
        if (shown != controls_.countEdit->text()) controls_.countEdit->setText(shown);
    });
}

void MultipleReadingsDialog::openRun() {
    Controls& c = controls_;
    setWindowTitle(text("21", "Multiple Readings"));
    c.countLabel->setText(text("170", "Number of Readings"));
    c.slotLabel->setText(text("130", "Record List"));
    c.startButton->setText(text("22", "Run Start"));
    c.stopButton->setText(text("23", "Run Stop"));
    c.exitButton->setText(text("95", "Exit"));
    c.refreshButton->setText(text("05", "Refresh"));
    c.countEdit->setText("1");
    // The wait cursor covers logic_.Open, which opens the managers, finds the meters and lists the
    // slots.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    logic_.Open();
    QApplication::restoreOverrideCursor();
    c.progress->setValue(0);
    showState();
}

int MultipleReadingsDialog::exec() {
    openRun();
    return QDialog::exec();
}

void MultipleReadingsDialog::showState() {
    Controls& c = controls_;
    const MultipleReadingsState& s = logic_.state();
    {
        const QSignalBlocker block(c.meterList);
        // The list is cleared and refilled only when its texts differ from the state's.
        bool same = c.meterList->count() == static_cast<int>(s.meters.size());
        for (int i = 0; same && i < c.meterList->count(); ++i)
            same = c.meterList->item(i)->text() == qt(s.meters[static_cast<std::size_t>(i)]);
        if (!same) {
            c.meterList->clear();
            for (std::size_t i = 0; i < s.meters.size(); ++i) {
                auto* item = new QListWidgetItem(qt(s.meters[i]), c.meterList);
                // Rows from meterCount on are the no-device line or silent instruments; with no
                // meter, meterCount is 0 and even the first row is disabled.
                if (static_cast<int>(i) >= s.meterCount)
                    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            }
        }
        // The blocker keeps this from reaching SelectMeter; -1 leaves no current row.
        c.meterList->setCurrentRow(s.selectedMeter);
    }
    {
        const QSignalBlocker block(c.slotList);
        c.slotList->clear();
        for (const auto& label : s.slotLabels) c.slotList->addItem(qt(label));
        c.slotList->setCurrentIndex(s.selectedSlot);
        c.slotList->setEnabled(s.slotsEnabled && !s.running);
    }
    c.startButton->setEnabled(s.startEnabled);
    c.stopButton->setEnabled(s.stopEnabled);
    c.exitButton->setEnabled(s.exitEnabled);
    c.refreshButton->setEnabled(s.refreshEnabled);
    c.countEdit->setEnabled(!s.running);
    c.meterList->setEnabled(!s.running);
    // The maximum is at least 1, since a range of 0 to 0 makes the bar a busy indicator.
    c.progress->setRange(0, static_cast<int>(std::max<std::int64_t>(s.target, 1)));
    c.progress->setValue(static_cast<int>(s.taken));
}

void MultipleReadingsDialog::runStart() {
    Controls& c = controls_;
    // The slot shown in the combo box is handed to the logic first, so the run writes the slot the
    // user sees.
    logic_.SelectSlot(c.slotList->currentIndex());
    c.progress->setValue(0);
    bool started = false;
    // The first pump call redraws once with the running state, disabling the controls; later ones
    // only process events. The last callback moves the bar after each stored reading.
    logic_.Run(
        c.countEdit->text().toStdString(),
        [this, &started] {
            if (!started) {
                started = true;
                showState();
            }
            // Between readings the window handles what is waiting: paints,
            // and Run Stop in particular.
            QApplication::processEvents(QEventLoop::AllEvents);
        },
        [this] { controls_.progress->setValue(static_cast<int>(logic_.state().taken)); });
    // Run has returned, refused, stopped or finished, so the restored buttons and the fresh slot
    // list are drawn.
    showState();
}

void MultipleReadingsDialog::refresh() {
    if (logic_.Refresh()) showState();
}

void MultipleReadingsDialog::runStop() {
    logic_.Stop();
    // Disabled at once, since the logic's stopEnabled is drawn only by the next showState.
    controls_.stopButton->setEnabled(false);
}

void MultipleReadingsDialog::done(int result) {
    // A run must end first; closing while it reads would pull the meter's
    // session away under it.
    if (!logic_.Close()) return;
    // When no run is going, logic_.Close has already closed the link's sessions.
    QDialog::done(result);
}

void MultipleReadingsDialog::closeEvent(QCloseEvent* event) {
    if (logic_.state().running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MultipleReadingsDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed during a run, since QDialog would turn it into reject.
    if (logic_.state().running && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace desk
