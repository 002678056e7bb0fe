/*
 * Shows a ConsoleSession's form and turns user actions into session calls. Each button, list
 * choice or edit calls the session, then showForm copies the whole form back into the widgets. The
 * session reports its waits through setBusy, which sets the wait cursor and emits waiting. A
 * non-spontaneous show opens the session, and done and the destructor close its link. SendField
 * stacks the send edit over the history list, so the list shows as a drop-down arrow beside the
 * edit.
 */
#include "desk/tools/ConsoleDialog.h"

#include "platform/ui/WidgetHelpers.h"
#include "platform/ui/WindowWait.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace desk::tools {

namespace {

using ui::Named;
QString ToQ(const std::string& text) { return ui::ToQString(text); }

// Holds the send edit over the history list: the list is as wide as the
// field and the edit leaves only the list's drop-down arrow uncovered.
class SendField : public QWidget {
public:
    // Both children move into the field, and the edit is raised so it stays drawn over the list,
    // which lies beneath it at full width.
    SendField(QLineEdit* edit, QComboBox* list, QWidget* parent) : QWidget(parent), edit_(edit), list_(list) {
        edit_->setParent(this);
        list_->setParent(this);
        edit_->raise();
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {edit_->sizeHint().width() + arrowWidth(), std::max(edit_->sizeHint().height(), list_->sizeHint().height())};
    }
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // showForm posts a LayoutRequest after it changes the history list's visibility, so the edit's
    // width is worked out here as well as on resize and show.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) place();
        return QWidget::event(e);
    }

private:
    // The arrow strip is the style's scroll bar extent plus 6 pixels; with an extent of 16 it is
    // 22 pixels wide.
    int arrowWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6; }
    void place() {
        const int h = height();
        list_->setGeometry(0, 0, width(), h);
        // With the history hidden the edit covers the whole field and leaves no empty arrow strip;
        // visibility is judged relative to the field, so this holds before the window is shown.
        const int editWidth = list_->isVisibleTo(this) ? width() - arrowWidth() : width();
        edit_->setGeometry(0, 0, editWidth, h);
        edit_->raise();
    }
    QLineEdit* edit_;
    QComboBox* list_;
};

} // namespace

ConsoleDialog::ConsoleDialog(ui::Prompter& prompter, QWidget* parent, LinkOptions linkOptions)
    : QDialog(parent), session_(prompter, std::move(linkOptions)) {
    setObjectName("ConsoleDialog");
    build();
    // Set after build so the session can report waits in any later call, including the discovery
    // in open().
    session_.setBusyListener([this](bool busy) { setBusy(busy); });
}

ConsoleDialog::~ConsoleDialog() { session_.close(); }

void ConsoleDialog::build() {
    ui_.instrumentList = Named<QComboBox>(this, "instrumentList");
    ui_.refreshButton = Named<QPushButton>(this, "refreshButton");
    ui_.sendLabel = Named<QLabel>(this, "sendLabel");
    ui_.sendEdit = Named<QLineEdit>(this, "sendEdit");
    ui_.historyList = Named<QComboBox>(this, "historyList");
    // All twenty remembered commands fit in the popup without scrolling.
    ui_.historyList->setMaxVisibleItems(static_cast<int>(ConsoleSession::kHistoryLength));
    // The field takes over the edit and the history list; only the field itself goes into the
    // layout below.
    auto* sendField = new SendField(ui_.sendEdit, ui_.historyList, this);
    ui_.queryButton = Named<QPushButton>(this, "queryButton");
    ui_.writeButton = Named<QPushButton>(this, "writeButton");
    ui_.readButton = Named<QPushButton>(this, "readButton");
    ui_.receivedLabel = Named<QLabel>(this, "receivedLabel");
    ui_.receivedEdit = Named<QPlainTextEdit>(this, "receivedEdit");
    ui_.receivedEdit->setReadOnly(true);
    ui_.receivedEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui_.receivedEdit->setMinimumHeight(140);
    ui_.exitButton = Named<QPushButton>(this, "exitButton");
    // Enter closes the dialog; no button takes it as a click.
    for (QPushButton* b : {ui_.queryButton, ui_.writeButton, ui_.readButton, ui_.exitButton, ui_.refreshButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    auto* instruments = new QHBoxLayout;
    instruments->addWidget(ui_.instrumentList, 1);
    instruments->addWidget(ui_.refreshButton);
    layout->addLayout(instruments);
    auto* sendRow = new QGridLayout;
    sendRow->addWidget(ui_.sendLabel, 0, 0);
    sendRow->addWidget(sendField, 1, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ui_.queryButton);
    buttons->addWidget(ui_.writeButton);
    buttons->addWidget(ui_.readButton);
    sendRow->addLayout(buttons, 1, 1);
    sendRow->setColumnStretch(0, 1);
    layout->addLayout(sendRow);
    layout->addWidget(ui_.receivedLabel);
    layout->addWidget(ui_.receivedEdit, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ui_.exitButton);
    layout->addLayout(bottom);
    resize(560, 340);

    // activated fires only on a user's choice, not when showForm sets the index, so the session is
    // never told about its own selection.
    connect(ui_.instrumentList, &QComboBox::activated, this, [this](int i) {
        session_.selectInstrument(i);
        showForm();
    });
    connect(ui_.refreshButton, &QPushButton::clicked, this, [this] {
        session_.refresh();
        showForm();
    });
    connect(ui_.historyList, &QComboBox::activated, this, [this](int i) {
        session_.chooseHistory(i);
        showForm();
    });
    // textEdited ignores programmatic setText, so showForm's updates are not echoed back into the
    // session.
    connect(ui_.sendEdit, &QLineEdit::textEdited, this, [this](const QString& t) { session_.setSendText(t.toStdString()); });
    connect(ui_.queryButton, &QPushButton::clicked, this, [this] {
        session_.query();
        showForm();
    });
    connect(ui_.writeButton, &QPushButton::clicked, this, [this] {
        session_.write();
        showForm();
    });
    connect(ui_.readButton, &QPushButton::clicked, this, [this] {
        session_.read();
        showForm();
    });
    connect(ui_.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Exit clicked while a reply is waited for closes as soon as the wait ends.
    ui::MarkAsStopRequest(ui_.exitButton);
}

void ConsoleDialog::showEvent(QShowEvent* event) {
    // A fresh start on each opening, not when the window is merely restored.
    if (!event->spontaneous()) {
        session_.open();
        showForm();
    }
    QDialog::showEvent(event);
}

void ConsoleDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // accept ends in done, which closes the link just as Exit and Esc do.
        accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Esc rejects
}

void ConsoleDialog::done(int result) {
    // Both accept and reject arrive here, so every way of closing releases the link before the
    // dialog hides.
    session_.close();
    QDialog::done(result);
}

void ConsoleDialog::setBusy(bool busy) {
    if (busy) {
        // The session's scoped calls pair each true with a false, which keeps the override cursor
        // stack balanced.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Let the cursor and the pressed button show before the wait begins.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        QApplication::restoreOverrideCursor();
    }
    emit waiting(busy);
}

void ConsoleDialog::showForm() {
    const ConsoleForm& f = session_.form();
    setWindowTitle(ToQ(f.caption));
    {
        // Signals are blocked while the list is rebuilt and reindexed; it is rebuilt only when its
        // lines differ from those shown.
        const QSignalBlocker block(ui_.instrumentList);
        QStringList lines;
        for (const auto& line : f.instruments) lines << ToQ(line);
        QStringList shown;
        for (int i = 0; i < ui_.instrumentList->count(); ++i) shown << ui_.instrumentList->itemText(i);
        if (lines != shown) {
            ui_.instrumentList->clear();
            ui_.instrumentList->addItems(lines);
        }
        ui_.instrumentList->setCurrentIndex(f.instrumentSelection);
    }
    ui_.sendLabel->setText(ToQ(f.sendLabel));
    ui_.receivedLabel->setText(ToQ(f.receivedLabel));
    ui_.queryButton->setText(ToQ(f.queryText));
    ui_.writeButton->setText(ToQ(f.writeText));
    ui_.readButton->setText(ToQ(f.readText));
    ui_.exitButton->setText(ToQ(f.exitText));
    ui_.refreshButton->setText(ToQ(f.refreshText));
    // With no instrument, the send and received edits and the three exchange buttons are disabled;
    // Refresh and Exit stay usable.
    for (QWidget* w : {static_cast<QWidget*>(ui_.sendEdit), static_cast<QWidget*>(ui_.receivedEdit),
                       static_cast<QWidget*>(ui_.queryButton), static_cast<QWidget*>(ui_.writeButton),
                       static_cast<QWidget*>(ui_.readButton)})
        w->setEnabled(f.controlsEnabled);
    // Setting the text only when it differs keeps the caret and undo history while the user types,
    // since setText would reset them.
    if (ui_.sendEdit->text() != ToQ(f.sendText)) ui_.sendEdit->setText(ToQ(f.sendText));
    if (ui_.receivedEdit->toPlainText() != ToQ(f.receivedText)) ui_.receivedEdit->setPlainText(ToQ(f.receivedText));
    {
        const QSignalBlocker block(ui_.historyList);
        QStringList entries;
        for (const auto& e : f.history) entries << ToQ(e);
        QStringList shown;
        for (int i = 0; i < ui_.historyList->count(); ++i) shown << ui_.historyList->itemText(i);
        if (entries != shown) {
            ui_.historyList->clear();
            ui_.historyList->addItems(entries);
        }
        ui_.historyList->setCurrentIndex(f.historySelection);
        ui_.historyList->setVisible(f.historyVisible);
        // The posted LayoutRequest makes SendField place the edit again after the history list's
        // visibility changed, widening or narrowing it by the arrow strip.
        ui_.sendEdit->parentWidget()->updateGeometry();
        QCoreApplication::postEvent(ui_.sendEdit->parentWidget(), new QEvent(QEvent::LayoutRequest));
    }
    if (f.focusSendEdit) {
        ui_.sendEdit->setFocus();
        // Cleared through the writable form, so focus moves once per Query or Write and not on
        // every later showing of the form.
        session_.form().focusSendEdit = false;
    }
}

} // namespace desk::tools
