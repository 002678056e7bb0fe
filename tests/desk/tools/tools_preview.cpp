// Opens the console, the About dialog or the panel on a simulated bench in a
// prepared state and saves a picture of it, for looking at the layout. Not a
// test, never installed.
//   tools_preview console|about|about-language|panel-chinese|panel-simplified <file.png>
#include "desk/app/LanguageText.h"
#include "desk/panel/MeterBus.h"
#include "desk/panel/PanelDialog.h"
#include "desk/tools/AboutDialog.h"
#include "desk/tools/ConsoleDialog.h"
#include "desk/tools/PlugToolDialogs.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "sim/visa/SimBackend.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Pending events are processed first, so layout and painting have settled before grab() copies the
// widget. The function returns false when the picture cannot be written, for example to an
// unwritable path or with an unknown extension.
bool save(QWidget& w, const char* file) {
    QCoreApplication::processEvents();
    return w.grab().save(file);
}

// The panel beside its opened Setting menu, in one picture.
bool savePanelWithMenu(desk::panel::PanelDialog& panel, QMenu* menu, const char* file) {
    // A popup menu is its own top-level window, so the panel's grab() never includes it. The menu
    // is opened, grabbed separately and painted beside the panel.
    menu->popup(panel.mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
    const QPixmap window = panel.grab();
    const QPixmap list = menu->grab();
    // The canvas is the two widths plus a 10-pixel gap, and as tall as the taller picture. Filling
    // it white keeps the gap and the shorter side from showing undefined pixels.
    QPixmap both(window.width() + list.width() + 10, std::max(window.height(), list.height()));
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawPixmap(0, 0, window);
    p.drawPixmap(window.width() + 10, 0, list);
    p.end();
    menu->hide();
    return both.save(file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Numeric formatting is forced back to the C locale after QApplication is made, so decimal
    // points stay dots whatever the environment sets.
    std::setlocale(LC_NUMERIC, "C");
    // The exit codes are 2 for bad usage or an unknown scenario, 1 when the picture cannot be
    // saved, and 0 on success.
    if (argc != 3) {
        std::fprintf(stderr, "usage: tools_preview console|about|about-language|panel-chinese|panel-simplified file.png\n");
        return 2;
    }
    const std::string scenario = argv[1];
    const char* file = argv[2];
    sim::installSimulatedBench("RV-7320,usb=SIM20001,scanner=20;RV-7310,usb=SIM10001;SG-100,usb=SIM30001;RV-7310,gpib=7");
    ui::MessageBoxPrompter prompter;
    desk::SetLanguageName("English(U.S)");

    if (scenario == "console") {
        desk::tools::ConsoleDialog console(prompter);
        console.show();
        // The first click queries the command set at opening. The command is then put in both the
        // edit and the session before the second click, so the picture shows two exchanges and
        // both places agree on the command.
        console.controls().queryButton->click();
        console.controls().sendEdit->setText("MEAS:VOLT:DC?");
        console.session().setSendText("MEAS:VOLT:DC?");
        console.controls().queryButton->click();
        return save(console, file) ? 0 : 1;
    }
    if (scenario == "about" || scenario == "about-language") {
        desk::tools::AboutDialog about(nullptr, [](const QUrl&) { return true; });
        about.show();
        if (scenario == "about-language") about.controls().tabs->setCurrentIndex(1);
        return save(about, file) ? 0 : 1;
    }
    if (scenario == "panel-chinese" || scenario == "panel-simplified") {
        // The index of the language list row to choose: 1 for panel-chinese, 2 for
        // panel-simplified.
        const int line = scenario == "panel-chinese" ? 1 : 2;
        desk::panel::LinkBus bus;
        desk::panel::PanelDialog panel(bus, prompter);
        desk::tools::ConsoleDialog console(prompter, &panel);
        desk::tools::PlugToolDialogs(panel, console);
        panel.initialise();
        panel.show();
        // The user's way: About, the Language tab, a Chinese line, OK.
        QTimer::singleShot(0, [&] {
            auto* about = panel.findChild<desk::tools::AboutDialog*>();
            about->controls().tabs->setCurrentIndex(1);
            about->controls().languageList->setCurrentIndex(line);
            // setCurrentIndex does not emit activated, since Qt emits that only on user
            // interaction, so the signal is raised by hand as a user's choice would.
            emit about->controls().languageList->activated(line);
            about->controls().okButton->click();
        });
        panel.findChild<QAction*>("aboutAction")->trigger();
        return savePanelWithMenu(panel, panel.findChild<QMenu*>("settingMenu"), file) ? 0 : 1;
    }
    std::fprintf(stderr, "tools_preview: unknown scenario %s\n", scenario.c_str());
    return 2;
}
