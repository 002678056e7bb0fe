#pragma once
// The host's small window: the meter picker, the run's options and START,
// PAUSE and STOP, whose states follow the add-in's buttons.
#include "cellpump/Application.h"
#include "cellpump/Environment.h"
#include "cellpump/host/LogSession.h"
#include "platform/ui/WaitStatusDisplay.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTimer;

namespace meterlist {
class DmmPickCtl;
}
namespace sheet {
class Application;
}
namespace ui {
class WindowWait;
}

namespace cellpump::host {

// Every exchange with a meter (the search, START's questions, each reading)
// runs behind the project's paint-only wait: the window keeps painting and its
// status line names the meter waited for.
class LoggingWindow : public QDialog, public ui::WaitStatusDisplay {
    Q_OBJECT

public:
    LoggingWindow(sheet::Application& spreadsheet, const Environment& environment, QWidget* parent = nullptr);
    ~LoggingWindow() override;

    void FindMeters();
    // Shows what went wrong before the window opened: in its status line
    // and in a message box.
    void ShowProblems(const std::vector<std::string>& problems);
    // The options the controls describe.
    LogOptions Options() const;

    void showWaitStatus(const QString& text) override;

    // What a search shows while it asks `resource`, with the meters it found so far.
    static QString SearchText(const std::string& resource, int found);

private:
    // Runs an exchange or a search under the window's wait, with Cancel.
    void runCancellable(const QString& text, const std::function<void()>& call);
    void onStart();
    void onPause();
    void onStop();
    void refresh();
    void finishRun();
    void onBrowse();
    // A new workbook name for the next run, dated so no run replaces another.
    void proposeWorkbookName();
    // The status line's text outside waits and runs.
    void showIdleStatus(const QString& text);
    QString idleText() const;

    sheet::Application& spreadsheet_;
    std::unique_ptr<ui::WindowWait> wait_;
    QString waitingFor_;
    QString idleStatus_;
    QString problems_;
    bool connectHint_ = false;
    // The server whose search is in progress; read on the search's thread.
    const cellpump::Application* searching_ = nullptr;
    Environment environment_;
    std::unique_ptr<LogSession> session_;

    meterlist::DmmPickCtl* picker = nullptr;
    QPushButton* findButton = nullptr;
    QSpinBox* intervalBox = nullptr;
    QComboBox* stopRuleBox = nullptr;
    QSpinBox* countBox = nullptr;
    QTimeEdit* untilEdit = nullptr;
    QComboBox* chartBox = nullptr;
    QSpinBox* pointsBox = nullptr;
    QCheckBox* inSheetBox = nullptr;
    QComboBox* startRuleBox = nullptr;
    QTimeEdit* atEdit = nullptr;
    QLineEdit* outEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* stopButton = nullptr;
    QLabel* statusLabel = nullptr;
    QTimer* refreshTimer = nullptr;
};

} // namespace cellpump::host
