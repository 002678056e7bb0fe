#include "cellpump/host/LoggingWindow.h"

#include "meterlist/DmmPickCtl.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "platform/ui/WidgetHelpers.h"
#include "platform/ui/WindowWait.h"
#include "platform/visa/WaitInterrupt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace cellpump::host {
namespace {

// START, PAUSE and STOP are the add-in bar's controls 7 to 9.
bool BarControlEnabled(sheet::Application& spreadsheet, int control) {
    try {
        return spreadsheet.CommandBars().Item("QUILM RV-Sheet").Controls().Item(control).Enabled();
    } catch (const sheet::AutomationError&) {
        return false;
    }
}

} // namespace

LoggingWindow::LoggingWindow(sheet::Application& spreadsheet, const Environment& environment, QWidget* parent)
    : QDialog(parent), spreadsheet_(spreadsheet), wait_(std::make_unique<ui::WindowWait>()),
      environment_(environment) {
    // The wait's Cancel (and closing the window) ends a meter's wait at once.
    visa::enableWaitInterrupts();
    environment_.runExchange = [this](const std::string& waitingFor, const std::function<void()>& exchange) {
        // Name the meter of the run when there is one, with the readings so
        // far: on a slow meter this text stays up for the whole run.
        const QString text = session_ && !waitingFor_.isEmpty() && waitingFor.rfind("Searching", 0) != 0
                                 ? QStringLiteral("Waiting for %1\u2026 \u2014 %2 readings")
                                       .arg(waitingFor_)
                                       .arg(session_->Readings())
                                 : QString::fromStdString(waitingFor);
        runCancellable(text, exchange);
    };
    // Called on the search's thread as it asks each resource.
    environment_.onProbe = [this](const std::string& resource) {
        wait_->setWaitingFor(SearchText(resource, searching_ ? searching_->m_DevCount : 0));
    };
    setWindowTitle(QStringLiteral("QUILM RV-Sheet"));
    auto* layout = new QVBoxLayout(this);
    // The picker asks for the width its rows need; the window widens with it.
    picker = ui::Named<meterlist::DmmPickCtl>(this, "picker");
    layout->addWidget(picker);
    findButton = ui::Named<QPushButton>(this, "findButton");
    findButton->setText(QStringLiteral("Find Meters"));
    layout->addWidget(findButton, 0, Qt::AlignLeft);

    auto* form = new QFormLayout;
    intervalBox = ui::Named<QSpinBox>(this, "intervalBox");
    intervalBox->setRange(10, 86400000);
    intervalBox->setValue(1000);
    intervalBox->setSuffix(QStringLiteral(" ms"));
    form->addRow(QStringLiteral("Interval"), intervalBox);
    stopRuleBox = ui::Named<QComboBox>(this, "stopRuleBox");
    stopRuleBox->addItems({QStringLiteral("On request"), QStringLiteral("After a number of readings"),
                           QStringLiteral("At a time")});
    form->addRow(QStringLiteral("Stop"), stopRuleBox);
    countBox = ui::Named<QSpinBox>(this, "countBox");
    countBox->setRange(1, 1048575);
    countBox->setValue(100);
    form->addRow(QStringLiteral("Readings"), countBox);
    untilEdit = ui::Named<QTimeEdit>(this, "untilEdit");
    untilEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    form->addRow(QStringLiteral("Stop time"), untilEdit);
    chartBox = ui::Named<QComboBox>(this, "chartBox");
    chartBox->addItems({QStringLiteral("No chart"), QStringLiteral("All readings"), QStringLiteral("Strip chart")});
    form->addRow(QStringLiteral("Chart"), chartBox);
    pointsBox = ui::Named<QSpinBox>(this, "pointsBox");
    pointsBox->setRange(1, 29998);
    pointsBox->setValue(50);
    form->addRow(QStringLiteral("Strip window"), pointsBox);
    inSheetBox = ui::Named<QCheckBox>(this, "inSheetBox");
    inSheetBox->setText(QStringLiteral("Chart in the worksheet"));
    form->addRow(QString(), inSheetBox);
    startRuleBox = ui::Named<QComboBox>(this, "startRuleBox");
    startRuleBox->addItems({QStringLiteral("At once"), QStringLiteral("At a time"),
                            QStringLiteral("On an external trigger")});
    form->addRow(QStringLiteral("Start"), startRuleBox);
    atEdit = ui::Named<QTimeEdit>(this, "atEdit");
    atEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    form->addRow(QStringLiteral("Start time"), atEdit);
    outEdit = ui::Named<QLineEdit>(this, "outEdit");
    outEdit->setMinimumWidth(320);
    browseButton = ui::Named<QPushButton>(this, "browseButton");
    browseButton->setText(QStringLiteral("Browse\u2026"));
    auto* outRow = new QHBoxLayout;
    outRow->addWidget(outEdit, 1);
    outRow->addWidget(browseButton);
    form->addRow(QStringLiteral("Workbook"), outRow);
    proposeWorkbookName();
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    startButton = ui::Named<QPushButton>(this, "startButton");
    startButton->setText(QStringLiteral("START"));
    pauseButton = ui::Named<QPushButton>(this, "pauseButton");
    pauseButton->setText(QStringLiteral("PAUSE"));
    stopButton = ui::Named<QPushButton>(this, "stopButton");
    stopButton->setText(QStringLiteral("STOP"));
    for (auto* button : {startButton, pauseButton, stopButton}) buttons->addWidget(button);
    // A reading that waits on a slow meter drops other clicks; these are kept
    // and carried out as soon as the exchange in progress ends.
    ui::MarkAsStopRequest(pauseButton);
    ui::MarkAsStopRequest(stopButton);
    layout->addLayout(buttons);
    statusLabel = ui::Named<QLabel>(this, "statusLabel");
    layout->addWidget(statusLabel);

    connect(findButton, &QPushButton::clicked, this, [this] { FindMeters(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { onBrowse(); });
    connect(startButton, &QPushButton::clicked, this, [this] { onStart(); });
    connect(pauseButton, &QPushButton::clicked, this, [this] { onPause(); });
    connect(stopButton, &QPushButton::clicked, this, [this] { onStop(); });
    for (QComboBox* rule : {stopRuleBox, chartBox, startRuleBox})
        connect(rule, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(200);
    connect(refreshTimer, &QTimer::timeout, this, [this] { refresh(); });
    refreshTimer->start();
    refresh();
}

LoggingWindow::~LoggingWindow() {
    if (session_ && !session_->Finished()) {
        session_->Stop();
        std::string ignored;
        session_->Save(&ignored);
    }
}

void LoggingWindow::ShowProblems(const std::vector<std::string>& problems) {
    std::string text;
    for (const auto& problem : problems) text += (text.empty() ? "" : "\r\n") + problem;
    problems_ = QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    showIdleStatus(problems_);
    if (environment_.prompter)
        environment_.prompter->tell(text, "QUILM RV-Sheet", ui::PromptIcon::Warning);
}

QString LoggingWindow::SearchText(const std::string& resource, int found) {
    const QString count = found == 0   ? QStringLiteral("no meter found yet")
                          : found == 1 ? QStringLiteral("1 meter found")
                                       : QStringLiteral("%1 meters found").arg(found);
    return QStringLiteral("Searching %1\u2026 (%2)").arg(QString::fromStdString(resource), count);
}

void LoggingWindow::runCancellable(const QString& text, const std::function<void()>& call) {
    // A silent resource holds each probe of a search, and a silent meter
    // each reading, for its whole time-out: the user may end such a wait.
    // The cancelled call fails as a lost exchange does; later ones wait again.
    visa::runCancellableWait([&](const std::function<void()>& cancel) { wait_->run(text, call, cancel); });
}

void LoggingWindow::FindMeters() {
    cellpump::Application server(environment_);
    // A silent meter holds each probe for its time-out: the window keeps
    // painting and names the resource it asks meanwhile.
    searching_ = &server;
    runCancellable(QStringLiteral("Searching for meters\u2026"), [&server] { server.FindDevice(); });
    searching_ = nullptr;
    const QString marked = picker->markAddress();
    picker->ListClear();
    for (short i = 0; i < server.m_DevCount; ++i) {
        server.GetIDN(i);
        try {
            picker->IDN(QString::fromStdString(server.m_IDNbuff).trimmed(), QString::fromStdString(server.m_IDNAddr));
        } catch (const meterlist::PickerError&) {
            // The row stays, without its columns, as the picker shows a reply it cannot split.
        }
    }
    picker->setMarkAddress(marked);
    picker->selmark();
    // With no meter marked, the first one is selected: Connect acts on a row
    // the user sees.
    if (server.m_DevCount > 0 && picker->markAddress().isEmpty()) picker->selectRow(1);
    const QString found = server.m_DevCount == 0 ? QStringLiteral("No RV-7310 or RV-7320 found")
                          : server.m_DevCount == 1
                              ? QStringLiteral("1 meter found")
                              : QStringLiteral("%1 meters found").arg(server.m_DevCount);
    showIdleStatus(problems_.isEmpty() ? found : problems_ + QLatin1Char('\n') + found);
    connectHint_ = true;
    refresh();
}

LogOptions LoggingWindow::Options() const {
    LogOptions options;
    options.resource = picker->markAddress().toStdString();
    options.interval = intervalBox->value();
    if (stopRuleBox->currentIndex() == 1) options.count = countBox->value();
    if (stopRuleBox->currentIndex() == 2) options.until = untilEdit->time().toString(QStringLiteral("HH:mm:ss")).toStdString();
    options.chartMode = static_cast<short>(chartBox->currentIndex());
    options.points = pointsBox->value();
    options.inSheet = inSheetBox->isChecked();
    if (startRuleBox->currentIndex() == 1) options.at = atEdit->time().toString(QStringLiteral("HH:mm:ss")).toStdString();
    options.trigger = startRuleBox->currentIndex() == 2;
    options.out = outEdit->text().toStdString();
    return options;
}

void LoggingWindow::onStart() {
    if (session_ && session_->Paused()) {
        session_->Resume();
        refresh();
        return;
    }
    LogOptions options = Options();
    // A run killed before it wrote this workbook left its readings in a
    // journal beside it: they come back into it before anything else, and
    // the next run gets a new name.
    if (const RecoveryResult recovered = RecoverInterruptedRun(spreadsheet_, options.out, options.out);
        recovered.found && (!recovered.written || recovered.readings > 0)) {
        const std::string text = recovered.Message();
        statusLabel->setText(QString::fromStdString(text));
        if (environment_.prompter)
            environment_.prompter->tell(text, "QUILM RV-Sheet",
                                        recovered.written ? ui::PromptIcon::Information : ui::PromptIcon::Warning);
        if (recovered.written) proposeWorkbookName();
        return;
    }
    // Nothing replaces a workbook without the user's word.
    if (!options.out.empty() && QFileInfo::exists(outEdit->text())) {
        const auto answer = environment_.prompter
                                ? environment_.prompter->askWithDefault(
                                      options.out + " exists already.\r\nReplace it with the readings of this run?",
                                      "QUILM RV-Sheet", ui::PromptIcon::Question, ui::PromptButtons::YesNo,
                                      ui::PromptAnswer::No)
                                : ui::PromptAnswer::No;
        if (answer != ui::PromptAnswer::Yes) return;
        options.replace = true;
    }
    waitingFor_ = QString::fromStdString(options.resource);
    session_ = std::make_unique<LogSession>(spreadsheet_, environment_);
    std::string problem;
    searching_ = &session_->Server();
    const bool started = session_->Start(options, &problem);
    searching_ = nullptr;
    if (!started) {
        session_.reset();
        if (environment_.prompter) environment_.prompter->tell(problem, "QUILM RV-Sheet", ui::PromptIcon::Warning);
    }
    refresh();
}

void LoggingWindow::onPause() {
    if (session_) session_->Pause();
    refresh();
}

void LoggingWindow::onStop() {
    if (session_) session_->Stop();
    refresh();
}

void LoggingWindow::finishRun() {
    std::string problem;
    const bool saved = session_->Save(&problem);
    const long long readings = session_->Readings();
    std::string kept, why;
    if (!saved) kept = session_->SaveElsewhere(&why);
    session_.reset();
    const QString out = outEdit->text();
    if (saved) {
        showIdleStatus(QStringLiteral("%1 readings saved to %2").arg(readings).arg(out));
        proposeWorkbookName();
        return;
    }
    const std::string text = "The workbook " + out.toStdString() + " was not written:\r\n" + problem + "\r\n" +
                             (kept.empty() ? "The readings could not be saved anywhere: " + why
                                           : std::to_string(readings) + " readings were saved instead to " + kept);
    if (environment_.prompter) environment_.prompter->tell(text, "QUILM RV-Sheet", ui::PromptIcon::Error);
    showIdleStatus(kept.empty() ? QStringLiteral("The workbook was not written")
                                : QStringLiteral("Readings saved to %1").arg(QString::fromStdString(kept)));
}

void LoggingWindow::proposeWorkbookName() {
    const QString folder = outEdit->text().isEmpty() ? QDir::homePath() : QFileInfo(outEdit->text()).absolutePath();
    const QString stamp = QString::fromStdString(FileNameStamp(environment_.clock));
    QString path = QDir(folder).filePath(QStringLiteral("rv-logging-%1.xlsx").arg(stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("rv-logging-%1-%2.xlsx").arg(stamp).arg(n));
    outEdit->setText(path);
}

void LoggingWindow::onBrowse() {
    // The question about an existing file comes at START, from this window.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Workbook"), outEdit->text(),
                                                        QStringLiteral("Workbooks (*.xlsx)"), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return;
    outEdit->setText(chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? chosen
                                                                                    : chosen + QStringLiteral(".xlsx"));
}

void LoggingWindow::showWaitStatus(const QString& text) {
    if (!text.isEmpty()) {
        statusLabel->setText(text);
        return;
    }
    statusLabel->setText(idleText());
    refresh();
}

void LoggingWindow::showIdleStatus(const QString& text) {
    idleStatus_ = text;
    connectHint_ = false;
    if (!wait_->cueShown() && !session_) statusLabel->setText(idleText());
}

QString LoggingWindow::idleText() const {
    // After a search, until a meter is marked: what START waits for.
    if (connectHint_ && picker->markAddress().isEmpty() && !picker->state().rows().empty())
        return idleStatus_ + QStringLiteral(": select one and press Connect");
    return idleStatus_;
}

void LoggingWindow::refresh() {
    // Never from inside a call into the server (a message box's nested
    // event loop): Finished() waits until the call has returned.
    if (session_ && session_->Finished()) finishRun();
    const bool running = session_ != nullptr;
    const bool meterMarked = !picker->markAddress().isEmpty();
    // Idle: START needs a marked meter; during a run the add-in's buttons say.
    startButton->setEnabled(running ? BarControlEnabled(spreadsheet_, 7) : meterMarked);
    pauseButton->setEnabled(running && BarControlEnabled(spreadsheet_, 8));
    stopButton->setEnabled(running && BarControlEnabled(spreadsheet_, 9));
    for (QWidget* option : std::initializer_list<QWidget*>{findButton, intervalBox, stopRuleBox, countBox, untilEdit,
                                                           chartBox, pointsBox, inSheetBox, startRuleBox, atEdit,
                                                           outEdit, browseButton})
        option->setEnabled(!running);
    // An empty list offers nothing to connect; the status line says no meter was found.
    picker->setEnabled(!running && !picker->state().rows().empty());
    // Each option is open only while its rule applies.
    countBox->setEnabled(!running && stopRuleBox->currentIndex() == 1);
    untilEdit->setEnabled(!running && stopRuleBox->currentIndex() == 2);
    pointsBox->setEnabled(!running && chartBox->currentIndex() == 2);
    inSheetBox->setEnabled(!running && chartBox->currentIndex() != 0);
    atEdit->setEnabled(!running && startRuleBox->currentIndex() == 1);
    if (!running && !wait_->cueShown()) statusLabel->setText(idleText());
    if (running && !wait_->cueShown())
        statusLabel->setText(QStringLiteral("%1 \u2014 %2 readings")
                                 .arg(session_->Paused() ? QStringLiteral("Paused")
                                                         : QString::fromStdString(spreadsheet_.StatusBar()))
                                 .arg(session_->Readings()));
}

} // namespace cellpump::host
