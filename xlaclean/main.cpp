// xlaclean: removes the spreadsheet add-in's command bar and uninstalls the
// add-in workbook, then ends by itself.
#include "platform/ui/MessageBoxPrompter.h"
#include "xlaclean/RemoverCommandLine.h"
#include "xlaclean/RemoverWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Arguments are looked at before anything else, so --help or a mistyped
    // option never removes the add-in.
    if (const auto status = xlaclean::HandleArguments(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                                      std::cerr))
        return *status;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!(platform && *platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("xlaclean: Could not initialize the window system: no display (DISPLAY or "
                   "WAYLAND_DISPLAY is not set).\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    ui::MessageBoxPrompter prompter;
    xlaclean::RemoverWindow window(prompter);
    window.exec();
    return 0;
}
