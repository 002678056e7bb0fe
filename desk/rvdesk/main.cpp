// RV-DESK: the desktop program of the bench meters.
#include "desk/app/LanguageFileCheck.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <cstring>

int main(int argc, char** argv) {
    bool simulate = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--simulate") == 0) simulate = true;

    QApplication app(argc, argv);
    QApplication::setApplicationName("rvdesk");

    std::string simError;
    if (!sim::installBenchFromEnvironment(simulate, &simError)) {
        QMessageBox::critical(nullptr, "RV-DESK", QString::fromStdString(simError));
        return 2;
    }

    QMainWindow panel;
    panel.setWindowTitle("RV-7310/7320_AP");
    panel.resize(800, 600);
    ui::MessageBoxPrompter prompter(&panel);
    desk::CheckLanguageFile(prompter);
    panel.show();
    return app.exec();
}
