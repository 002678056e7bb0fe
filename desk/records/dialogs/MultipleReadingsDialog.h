#pragma once
// The multiple-readings dialog ("Multiple Readings"): a counted burst of
// readings from one meter into one record slot. The run pumps the window's
// events between readings, so the dialog stays responsive and Run Stop is
// taken during a run; the dialog cannot be closed while it runs.
#include "desk/records/dialogs/MultipleReadingsLogic.h"
#include "platform/ui/Prompter.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace desk {

class MultipleReadingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MultipleReadingsDialog(ui::Prompter& prompter, QWidget* parent = nullptr,
                                    LinkOptions options = MultipleReadingsLogic::DefaultOptions());

    int exec() override;
    // What exec() does before the modal loop.
    void openRun();

    MultipleReadingsLogic& logic() { return logic_; }

    // Run Start, Run Stop and Refresh, as the buttons do.
    void runStart();
    void runStop();
    void refresh();

    struct Controls {
        QListWidget* meterList = nullptr;
        QPushButton* refreshButton = nullptr;   // searches every bus again
        QLabel* countLabel = nullptr;
        QLineEdit* countEdit = nullptr;
        QLabel* slotLabel = nullptr;
        QComboBox* slotList = nullptr;
        QPushButton* startButton = nullptr;
        QPushButton* stopButton = nullptr;
        QPushButton* exitButton = nullptr;
        QProgressBar* progress = nullptr;
    };
    const Controls& controls() const { return controls_; }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showState();

    MultipleReadingsLogic logic_;
    Controls controls_;
};

} // namespace desk
