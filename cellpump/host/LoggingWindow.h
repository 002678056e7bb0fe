#pragma once
// The host's small window: the meter picker, the run's options and START,
// PAUSE and STOP, whose states follow the add-in's buttons.
#include "cellpump/Environment.h"
#include "cellpump/host/LogSession.h"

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

namespace cellpump::host {

class LoggingWindow : public QDialog {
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

private:
    void onStart();
    void onPause();
    void onStop();
    void refresh();
    void finishRun();

    sheet::Application& spreadsheet_;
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
    QLineEdit* outEdit = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* stopButton = nullptr;
    QLabel* statusLabel = nullptr;
    QTimer* refreshTimer = nullptr;
};

} // namespace cellpump::host
