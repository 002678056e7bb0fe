#pragma once
// The command console ("Command Control"): pick any instrument on the buses,
// type a command, and Query, Write or Read. Each opening lists the
// instruments over the dialog's own link, Refresh searches the buses again;
// every way of leaving (Exit, Esc, the close box, Enter) closes that link. Widgets are named as the members
// of `Controls`.
#include "desk/tools/ConsoleSession.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace desk::tools {

class ConsoleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConsoleDialog(ui::Prompter& prompter, QWidget* parent = nullptr,
                           LinkOptions linkOptions = ConsoleLinkOptions());
    ~ConsoleDialog() override;

    ConsoleSession& session() { return session_; }

    struct Controls {
        QComboBox* instrumentList = nullptr;
        QPushButton* refreshButton = nullptr;   // searches every bus again
        QLabel* sendLabel = nullptr;
        QLineEdit* sendEdit = nullptr;
        QComboBox* historyList = nullptr;  // behind the send edit; only its arrow shows
        QPushButton* queryButton = nullptr;
        QPushButton* writeButton = nullptr;
        QPushButton* readButton = nullptr;
        QLabel* receivedLabel = nullptr;
        QPlainTextEdit* receivedEdit = nullptr;
        QPushButton* exitButton = nullptr;
    };
    const Controls& controls() const { return ui_; }

    void done(int result) override;

signals:
    // Emitted as an exchange starts (true) and ends (false), after the wait
    // cursor went on or off.
    void waiting(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void showForm();
    void setBusy(bool busy);

    ConsoleSession session_;
    Controls ui_;
};

} // namespace desk::tools
