// The smallest Qt Widgets program worth comparing RV-DESK's start-up with: a
// main window holding a label, shown. Stamped by the same probe as rvdesk.
// With --size WxH the window is made that large, so the comparison can paint
// as many pixels as the program it is compared with.
#include "desk/rvdesk/StartupStamp.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("A minimal window"));
    int width = 0, height = 0;
    if (argc == 3 && std::strcmp(argv[1], "--size") == 0 && std::sscanf(argv[2], "%dx%d", &width, &height) == 2)
        window.resize(width, height);
    desk::StartupStamp stamp(window);
    window.show();
    stamp.arm();
    return app.exec();
}
