// The smallest Qt Widgets program worth comparing RV-DESK's start-up with: a
// main window holding a label, shown. Stamped by the same probe as rvdesk.
#include "desk/rvdesk/StartupStamp.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("A minimal window"));
    desk::StartupStamp stamp(window);
    window.show();
    stamp.arm();
    return app.exec();
}
